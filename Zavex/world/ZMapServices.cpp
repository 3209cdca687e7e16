// The steps of the terrain map's life that other parts of the engine serve: the terrain drawing (block and
// blend buffers, Render), the minimap, the map script (its functions and the run of the level's script), the
// loading screen and the sun. ZMap calls each step at the point where it belongs; until the part that serves
// it is in the engine a step does nothing, leaving the map without render buffers, minimap or script
// contents, which every caller of the map already tolerates (null minimap, no buffers).
#include "world/ZMap.h"
#include "core/ZGlobal.h"
#include "render/ZMaterial.h"
#include "render/ZSun.h"
#include "world/IMapScript.h"
#include "world/ZLoadingScreen.h"
#include "world/ZMiniMap.h"
#include "world/ZTerrainRender.h"

// Drawing: releases every index, block vertex and blend vertex buffer through the engine's render device and
// empties the index and blend lists.
void ZMap::ReleaseRenderBuffers()
{
    ZTerrainRender::Detach(this);
}

// Drawing: the index lists, block vertex buffers and index buffers, from the terrain file's tiles, with the
// loading screen's progress after each block column and phase.
void ZMap::BuildRenderBuffers(ZRenderDevice* device)
{
    ZTerrainRender::Attach(this).BuildBase(device, {m_Tiles, m_Vertices, m_Width, m_Height, Textures},
                                           [this](long first, long second) { ShowLoadingProgress(first, second); });
}

// Drawing: the blend layer where a tile borders tiles of lower texture index.
void ZMap::BuildBlendLayer(ZRenderDevice* device)
{
    ZTerrainRender::Attach(this).BuildBlend(device, {m_Tiles, m_Vertices, m_Width, m_Height, Textures},
                                            [this](long first, long second) { ShowLoadingProgress(first, second); });
}

// Drawing: the frame's terrain pass; counts the frames and refreshes the minimap every fourth one.
long ZMap::RenderTerrain(ZRenderDevice* device)
{
    static const ZTerrainRender unbuilt;
    const ZTerrainRender* terrain = ZTerrainRender::Of(this);
    ZShader* shader = m_Material ? m_Material->GetShader() : nullptr;
    return (terrain ? *terrain : unbuilt).Render(device, shader, m_MiniMap, m_FrameCounter, Textures, AlphaTextures);
}

// Minimap: created with size 128 on the given device at the start of Create (replacing any earlier one).
void ZMap::CreateMiniMap(ZRenderDevice* device)
{
    delete m_MiniMap;
    m_MiniMap = new ZMiniMap(128, device);
}

// Minimap: deleted with the map.
void ZMap::DestroyMiniMap()
{
    delete m_MiniMap;
    m_MiniMap = nullptr;
}

// Map script: registers the map-script functions with the current script state.
void ZMap::RegisterScriptFunctions()
{
    if (IMapScript* script = ZGetMapScript())
        script->RegisterFunctions();
}

// Map script: counts the script's line feeds for the progress bar, resets its line counter and percentage,
// and runs it (path kind 0, the name used unchanged).
void ZMap::RunMapScript(const char* scriptName)
{
    // The script's progress goes to this map's loading screen as (percentage, 0).
    IMapScript* script = ZGetMapScript();
    if (!script)
        return;
    script->Run(
        scriptName,
        [](void* map, long first, long second) { static_cast<ZMap*>(map)->ShowLoadingProgress(first, second); }, this);
}

// Loading screen: loads "GUI/crno.DDS", "GUI/loading.DDS" and "GUI/loading2.DDS".
void ZMap::BeginLoadingScreen()
{
    ZLoadingScreen::LoadPictures();
}

// Loading screen: draws and presents the progress bar at (first, second).
void ZMap::ShowLoadingProgress(long first, long second)
{
    ZLoadingScreen::DrawLoadingProgress(first, second);
}

// Loading screen: releases the three pictures.
void ZMap::EndLoadingScreen()
{
    ZLoadingScreen::ReleasePictures();
}

// Sun: adds amount to each component of the "CloudsUVShift" of the engine-wide record's sun.
void ZMap::ShiftClouds(float amount)
{
    ZSun* sun = Global ? Global->Sun : nullptr;
    if (!sun)
        return;
    ZVector4& shift = *sun->GetCloudsUVShiftPtr();
    shift.x += amount;
    shift.y += amount;
    shift.z += amount;
    shift.w += amount;
}
