// LevelReader: a geometry plug-in (type 0) whose importer accepts level files, named "*.map", and loads each
// into a new terrain map (ZMap::Create reads the terrain file, its companion and the map script). The file
// handed to Load stays the caller's, whatever the outcome; a refused terrain file gives E_FAIL and no object.
#include "ZWinTypes.h"
#include "core/ZFile.h"
#include "core/ZGeometryIO.h"
#include "core/ZPlugin.h"
#include "core/ZSingleClassPlugin.h"
#include "world/ZMap.h"

#include <cctype>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t LevelReaderClassID = 0x4C564C52; // "RLVL"
constexpr uint32_t LevelReaderVersion = 0x10000;    // 1.0

bool EndsWithMap(const char* name)
{
    static constexpr char Extension[] = ".map";
    const size_t length = std::strlen(name);
    const size_t extension = sizeof Extension - 1;
    if (length <= extension)
        return false;
    for (size_t i = 0; i < extension; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[length - extension + i]);
        if (std::tolower(c) != Extension[i])
            return false;
    }
    return true;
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
