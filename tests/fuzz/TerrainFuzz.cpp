// Terrain files and their companions, loaded the way the level reader loads a level: ZMap::Create reads the
// terrain file (level.map), runs its map script (level.mapent) and reads the companion file (level.mapb).
// The input holds the terrain file, the map script and the companion file in that order, parted by the line
// "=ZPART="; a file the input does not reach is absent. A loaded map answers height, tile and ray queries. The map
// script is stopped after a fixed number of instructions, and the engine state it leaves is taken down after each
// input.
#include "api/Zavex.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZScript.h"
#include "core/ZVector3.h"
#include "render/ZCamera.h"
#include "scene/ZSceneManager.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "units/ZEntityManager.h"
#include "units/ZLandMineManager.h"
#include "units/ZPlayerManager.h"
#include "world/ZMap.h"
#include "world/ZRegionManager.h"

#include "fuzz/FuzzFiles.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr char Separator[] = "\n=ZPART=\n";
constexpr size_t SeparatorLength = sizeof Separator - 1;

// Writes part `index` of the input to the path, or removes the file when the input has no such part.
void WritePart(const uint8_t* data, size_t size, int index, const std::string& path)
{
    const uint8_t* begin = data;
    const uint8_t* end = data + size;
    for (int i = 0; i <= index; ++i) {
        const uint8_t* next = std::search(begin, end, Separator, Separator + SeparatorLength);
        if (i == index) {
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                std::abort();
            if (next > begin && std::fwrite(begin, 1, static_cast<size_t>(next - begin), file) != size_t(next - begin))
                std::abort();
            std::fclose(file);
            return;
        }
        if (next == end)
            break;
        begin = next + SeparatorLength;
    }
    std::remove(path.c_str());
}

std::string EngineName(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void TakeDown()
{
    ZSceneManager::GetInstance().Clear();
    ZSceneManager::DeleteInstance();
    ZPlayerManager::GetInstance().RemoveAllPlayers();
    ZPlayerManager::DeleteInstance();
    ZLandMineManager::DeleteInstance();
    ZSunMorpher::DeleteInstance();
    Zavex::DeleteInstance();
    ZEntityManager::DeleteInstance();
    ZRegionManager::DeleteInstance();
    for (ZTexture*& texture : ZMap::Textures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    for (ZTexture*& texture : ZMap::AlphaTextures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    ZCamera::RangeXMin = ZCamera::RangeZMin = 0.0f;
    ZCamera::RangeXMax = ZCamera::RangeZMax = 511.0f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool rooted = ZFileSystem::SetRoot(fuzz::Folder().c_str());
    (void)rooted;
    const std::string terrain = fuzz::Folder() + "/level.map";
    WritePart(data, size, 0, terrain);
    WritePart(data, size, 1, terrain + "ent");
    WritePart(data, size, 2, terrain + "b");
    {
        ZScript script(true);
        script.DoString("_ALERT = function(s) end");
        script.SetInstructionBudget(1000000);
        ZMap::CurrentType = -1;
        ZMap::CurrentTexture = 0;
        ZMap* map = new ZMap();
        ZFileSystem& fileSystem = ZFileSystem::GetInstance();
        ZFile* file = fileSystem.Create();
        file->SetName(EngineName(terrain).c_str());
        const long result = map->Create(&ZSceneManager::GetInstance(), file, nullptr);
        // The terrain file stays the caller's and is closed again, whatever the outcome.
        if (file->IsOpen())
            std::abort();
        fileSystem.Destroy(file);
        if (result == 0) {
            map->Update(0.5f, nullptr);
            const float w = static_cast<float>(map->GetMapWidth());
            const float h = static_cast<float>(map->GetMapHeight());
            for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 1.5f}) {
                map->GetHeight(w * t, h * t);
                bool blocked = false;
                map->GetTile(static_cast<long>(w * t), static_cast<long>(h * t), blocked);
            }
            long tileX = 0, tileY = 0;
            ZVector3 point;
            for (int order : {0, 1})
                map->IntersectRayTile(ZVector3(w / 2, 100.0f, h / 2), ZVector3(0.1f, -1.0f, 0.2f), tileX, tileY, point,
                                      order);
        }
        map->Release();
        TakeDown();
    }
    return 0;
}
