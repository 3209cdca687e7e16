// Map scripts: the input is the script of a small level (a 16 x 16 terrain written here), run by the
// map-script functions while the level loads into the scene, with the entity and region managers registered,
// the players set up, a unit description "Rifleman" and a region "Base" to place by name. The script is
// stopped after a fixed number of instructions; the engine state it leaves is taken down after each input.
// Inputs of even length are also drawn: the level loads on the render stand-in's recording device and a few
// frames are updated and drawn whole through the facade (terrain, minimap, units, decals and the HUD, whose
// GUI sheet holds a minimap view), so that what the script set reaches the drawing code.
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZObject.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUITypes.h"
#include "render/ZCamera.h"
#include "scene/ZSceneManager.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "render/ZViewport.h"
#include "units/ZEntityManager.h"
#include "units/ZLandMineManager.h"
#include "scene/ZMapScript.h"
#include "units/ZPlayerManager.h"
#include "units/ZUnitTypes.h"
#include "world/ZMap.h"
#include "world/ZRegion.h"
#include "world/ZRegionManager.h"

#include "ZRenderPluginDriver.h"
#include "fuzz/FuzzFiles.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr uint32_t Side = 16;

void AppendLE32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data)
{
    out.insert(out.end(), tag, tag + 4);
    AppendLE32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// A terrain file rising along x, with a few blocked tiles.
std::vector<uint8_t> TerrainBytes()
{
    std::vector<uint8_t> size;
    AppendLE32(size, Side);
    AppendLE32(size, Side);
    std::vector<uint8_t> tiles;
    for (uint32_t y = 0; y < Side; ++y) {
        for (uint32_t x = 0; x < Side; ++x) {
            tiles.push_back(static_cast<uint8_t>(x * 4));
            tiles.push_back((x + y) % 7 == 0 ? 0x80 : 0);
        }
    }
    std::vector<uint8_t> out;
    AppendChunk(out, "ZR23", {});
    AppendChunk(out, "FETE", size);
    AppendChunk(out, "TILE", tiles);
    return out;
}

constexpr int DrawnFrames = 3;

// The facade's render record on the stand-in's recording driver (which records nothing), with the game
// viewport and a GUI sheet of one minimap view, made active. The facade deletes the driver when it goes.
ZGUI* SetUpDrawing()
{
    Zavex& facade = Zavex::GetInstance();
    auto* driver = new ZRenderPluginDriver(640, 480, false);
    ZRenderDevice* device = nullptr;
    if (driver->CreateDevice(&device) != 0 || !device)
        std::abort();
    Global->RenderDriver = driver;
    Global->RenderDevice = device;
    ZViewport* viewport = facade.CreateViewPort(ZVIEWPORTTYPE_GAME, 1);
    if (!viewport)
        std::abort();
    viewport->GetCamera()->SetLookAt(ZVector3(8.0f, 0.0f, 8.0f));
    viewport->GetCamera()->SetPosition(ZVector3(8.0f, 40.0f, -12.0f));
    auto* gui = new ZGUI();
    ZGUI_CONTROL_DESC view{};
    view.ControlType = ZGUI_MINIMAPVIEW;
    view.BoundRect = ZRect(500, 340, 628, 468);
    if (gui->AddControl(view, 0) == 0)
        std::abort();
    ZGUI::SetActiveGUI(gui);
    return gui;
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
    ZClassFarm::DeleteInstance();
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
    static const std::string terrain = [] {
        ZFileSystem::SetRoot(fuzz::Folder().c_str());
        const std::vector<uint8_t> bytes = TerrainBytes();
        return fuzz::WriteInput("level.map", bytes.data(), bytes.size());
    }();
    fuzz::WriteInput("level.mapent", data, size);
    {
        ZScript script(true);
        script.DoString("_ALERT = function(s) end");
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManager(ZEntityManager::GetInstancePtr());
        farm.RegisterManager(ZRegionManager::GetInstancePtr());
        ZavexGamePlayerInit();
        ZMap::CurrentType = -1;
        ZMap::CurrentTexture = 0;
        ZObject* rifleman = farm.ForbidenCreateObject(22, ENTID_HUMAN);
        if (!rifleman)
            std::abort();
        rifleman->SetName("Rifleman");
        if (!farm.ForbidenAddObject(rifleman))
            std::abort();
        ZRegion* region = ZRegionManager::GetInstance().CreateRegionByName("Base");
        if (!region || !farm.ForbidenAddObject(region))
            std::abort();

        const bool draw = size % 2 == 0;
        ZGUI* gui = draw ? SetUpDrawing() : nullptr;
        script.SetInstructionBudget(1000000);
        ZMap* map = new ZMap();
        ZMapScript::RegisterFunctions();
        ZFileSystem& fileSystem = ZFileSystem::GetInstance();
        ZFile* file = fileSystem.Create();
        file->SetName(EngineName(terrain).c_str());
        if (map->Create(&ZSceneManager::GetInstance(), file, draw ? Global->RenderDevice : nullptr) != 0)
            std::abort(); // the terrain is sound: only the script varies
        fileSystem.Destroy(file);
        map->Update(0.5f, nullptr);
        for (int frame = 0; draw && frame < DrawnFrames; ++frame) {
            ZSceneManager::GetInstance().Update(1.0f / 30.0f);
            Zavex::GetInstance().Render(false, nullptr);
        }
        map->Release(); // the scene keeps its own reference
        if (gui)
            gui->Release();
        TakeDown();
    }
    return 0;
}
