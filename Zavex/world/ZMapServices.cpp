// The steps of the terrain map's life that other parts of the engine serve: the terrain drawing (block and
// blend buffers, Render), the minimap, the map script (its functions and the run of the level's script), the
// loading screen and the sun. ZMap calls each step at the point where it belongs; until the part that serves
// it is in the engine a step does nothing, leaving the map without render buffers, minimap or script
// contents, which every caller of the map already tolerates (null minimap, no buffers).
#include "world/ZMap.h"

// Drawing: releases every index, block vertex and blend vertex buffer through the engine's render device and
// empties the index and blend lists.
void ZMap::ReleaseRenderBuffers()
{
}

// Drawing: the index lists, block vertex buffers and index buffers, from the terrain file's tiles, with the
// loading screen's progress after each block column and phase.
void ZMap::BuildRenderBuffers(ZRenderDevice*)
{
}

// Drawing: the blend layer where a tile borders tiles of lower texture index.
void ZMap::BuildBlendLayer(ZRenderDevice*)
{
}

// Drawing: the frame's terrain pass; counts the frames and refreshes the minimap every fourth one.
long ZMap::RenderTerrain(ZRenderDevice*)
{
    return 0;
}

// Minimap: created with size 128 on the given device at the start of Create (replacing any earlier one).
void ZMap::CreateMiniMap(ZRenderDevice*)
{
}

// Minimap: deleted with the map.
void ZMap::DestroyMiniMap()
{
}

// Map script: registers the map-script functions with the script engine (once per process).
void ZMap::RegisterScriptFunctions()
{
}

// Map script: counts the script's line feeds for the progress bar, resets its line counter and percentage,
// and runs it (path kind 0, the name used unchanged).
void ZMap::RunMapScript(const char*)
{
}

// Loading screen: loads "GUI/crno.DDS", "GUI/loading.DDS" and "GUI/loading2.DDS".
void ZMap::BeginLoadingScreen()
{
}

// Loading screen: draws and presents the progress bar at (first, second).
void ZMap::ShowLoadingProgress(long, long)
{
}

// Loading screen: releases the three pictures.
void ZMap::EndLoadingScreen()
{
}

// Sun: adds amount to each component of the "CloudsUVShift" of the engine-wide record's sun.
void ZMap::ShiftClouds(float)
{
}
