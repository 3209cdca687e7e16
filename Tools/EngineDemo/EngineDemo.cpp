// EngineDemo [level file] [frames] [--order move]: the engine's life cycle from the command line, headless.
//
// Starts the engine through the flat API in full-screen mode with no window (the render plug-in makes its
// own headless window), loads the level (default: the demo level Data/Levels/main.map under the engine's
// root, two folders above this program), draws the frames (default 10) on the recording device, shuts down
// and prints what was drawn. With --order move every unit of the player "US" is ordered across the map (as the
// GUI's move does: the unit to itself, priority 2) before the frames run, and the units' positions are printed
// before and after. Exit status 0 when the engine started and the level's map was loaded.
#include "ZD3DRecordingDevice.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZSceneManager.h"
#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZPlayer.h"
#include "world/ZMap.h"
#include "world/ZPathManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void PrintUnits(ZSceneManager& scene, const char* when)
{
    for (long p = 0; p < scene.GetNumPlayers(); ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        for (long i = 0; player && i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit)
                continue;
            const ZVector3& at = unit->GetPosition();
            std::printf("%s: %s unit %ld at (%.2f, %.2f)\n", when, player->GetName(), i, at.x, at.z);
        }
    }
}

void OrderMove(ZSceneManager& scene)
{
    for (long p = 0; p < scene.GetNumPlayers(); ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        if (!player || std::strcmp(player->GetName(), "US") != 0)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit)
                continue;
            ZMessage message{12, 0, 2};
            _ZEUnitCommandData record(nullptr, ZVector3(40.5f + 2.0f * static_cast<float>(i), 0.0f, 44.5f));
            ZMessageServer::GetInstance().PostLocalMessage(message, unit, unit, 0.0f, ZMP_LOW, record);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    const std::string level =
        argc > 1 ? std::string(argv[1]) : std::string(ZFileSystem::Root()) + "Data/Levels/main.map";
    int frames = argc > 2 ? std::atoi(argv[2]) : 10;
    if (frames < 0 || frames > 100000)
        frames = 10;
    const bool orderMove = argc > 4 && std::strcmp(argv[3], "--order") == 0 && std::strcmp(argv[4], "move") == 0;

    if (ZavexEngineInit(0, 1, nullptr, false) != 0) {
        std::fprintf(stderr, "EngineDemo: the engine did not start (no render plug-in?)\n");
        ZavexEngineRelease();
        return 1;
    }
    std::printf("engine started: root %s, screen %lux%lu\n", ZFileSystem::Root(), ZavexGetScreenWidth(),
                ZavexGetScreenHeight());
    ZavexEngineLoadLevel(const_cast<char*>(level.c_str()));
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMap* map = scene.GetMap();
    std::printf("level %s: %s\n", level.c_str(), map ? "loaded" : "NOT loaded");
    std::printf("path thread: %s\n", ZPathManager::GetInstance().IsPathThreadRunning() ? "running" : "not running");

    if (orderMove) {
        PrintUnits(scene, "before");
        OrderMove(scene);
    }

    auto* raw = static_cast<ZD3DRecordingDevice*>(ZRenderDevice::Device);
    if (raw) {
        raw->SetRecording(true);
        raw->ClearRecords();
    }
    size_t draws = 0;
    long maxVisible = 0;
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
        if (orderMove) {
            // The game's frame: messages, then the scene (paths handed over, units stepped), 30 per second.
            ZMessageServer::GetInstance().Update(1.0f / 30.0f);
            scene.Update(1.0f / 30.0f);
        }
        if (ZavexEngineRender(true, nullptr) == 0)
            ++drawn;
        if (raw) {
            draws += raw->GetDrawCount();
            raw->ClearRecords();
        }
        if (scene.VisibleNodeCount() > maxVisible)
            maxVisible = scene.VisibleNodeCount();
    }
    if (raw)
        raw->SetRecording(false);

    if (orderMove)
        PrintUnits(scene, "after");
    long units = 0;
    for (long p = 0; p < scene.GetNumPlayers(); ++p)
        units += scene.GetPlayerUnitCount(p);
    std::printf("frames: %d drawn of %d\n", drawn, frames);
    std::printf("draw calls: %zu (%.1f per frame)\n", draws, frames > 0 ? static_cast<double>(draws) / frames : 0.0);
    std::printf("scene: %ld players, %ld units, %ld updatable entities, up to %ld nodes in view\n",
                scene.GetNumPlayers(), units, scene.GetNumUpdEnt(), maxVisible);

    ZavexEngineRelease();
    std::printf("engine shut down\n");
    return map ? 0 : 2;
}
