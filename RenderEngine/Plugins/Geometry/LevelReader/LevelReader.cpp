// LevelReader: a geometry plug-in (type 0) whose importer accepts level files, named "*.map", and loads each
// into a new terrain map (ZMap::Create reads the terrain file, its companion and the map script). The file
// handed to Load stays the caller's, whatever the outcome; a refused terrain file gives E_FAIL and no object.
#include "ZCaseCompare.h"
#include "ZWinTypes.h"
#include "core/ZFile.h"
#include "core/ZGeometryIO.h"
#include "core/ZPlugin.h"
#include "core/ZSingleClassPlugin.h"
#include "world/ZMap.h"

#include <cstring>
#include <new>

namespace {
constexpr uint32_t LevelReaderClassID = 0x4C564C52; // "RLVL"
constexpr uint32_t LevelReaderVersion = 0x10000;    // 1.0

// The name ends in ".map" (any case) after at least one other character.
bool EndsWithMap(const char* name)
{
    const size_t length = std::strlen(name);
    return length > 4 && ZPlatformCaseCompare(name + length - 4, ".map") == 0;
}

class LevelImporter : public ZGeometryIO
{
public:
    int Detect(const char* fileName) override { return fileName && EndsWithMap(fileName) ? 1 : 0; }

    long Load(ZSceneManager* sceneManager, ZFile* file, ZRenderDevice* device, ZObject** object) override
    {
        if (!file || !object)
            return E_FAIL;
        ZMap* map = new (std::nothrow) ZMap();
        if (!map)
            return E_FAIL;
        if (map->Create(sceneManager, file, device) != 0) {
            map->Release();
            return E_FAIL;
        }
        *object = map;
        return 0;
    }

    // Levels are written by the terrain generator, not by the engine.
    long Save(ZSceneManager*, ZFile*) override { return E_FAIL; }
};
} // namespace

long ZavexPluginFunction(ZPlugin** plugin)
{
    return ZSingleClassPlugin<LevelImporter>::Create(plugin, LevelReaderClassID, LevelReaderVersion, "Level reader");
}
