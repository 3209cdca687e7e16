#pragma once
// ZMapScript: the functions a level's map script calls, and the run of that script. The map script is a
// Lua text named like the terrain file with "ent" appended (level.map -> level.mapent); it is a list of
// calls such as
//     Z_AddTerrainType("Desert", "Data\\Textures\\desertmask.dds")
//     Z_AddTerrainTexture("Sand", "Data\\Textures\\sand.dds", "tankmove")
//     Z_AddEntity(64, 0, 40, "America", "Rifleman", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 0)
//     Z_AddRegion("Base", 10, 10, 40, 30)
//     Z_AddMissionGoal(1, 2, 100, 0, 10, 10, 40, 30)
//     Z_AddCameraRange(8, 8, 120, 120)
// Each function reads its arguments by position; a required argument of the wrong type makes the call do
// nothing but its progress step, and no function returns a value to the script. Texture paths lose their
// first 14 characters (the "Data\\Textures\\" folder) and are found through the texture search path.
//
// Progress: the functions with a progress step advance the line counter and report counter * 100 / line
// count (not clamped) to the loading screen as (percentage, 0), so the script fills the first half of the
// bar. A script without a line feed counts as one line.
//
// Safe forms: calls that would index past the class-wide terrain tables (more than 16 terrain types, more
// than 8 textures in a type, a texture before the first type), texture paths of 14 characters or fewer,
// patrol points outside the 512 x 512 tile grid, a patrol route or weapon for an entity that is no unit and
// a water surface that cannot be set up are refused with a line in the error log. Camera ranges and
// mission-goal corners are held to the tile grid, 0 to 512 (NaN counts as 0). A region handed to its
// manager is not released a second time. A malformed script is reported by the script engine and the level
// loads without the rest of it.
//
// State: the calls run inside ZMap::Create, after the map is in the scene and its dynamic maps exist; they
// act on the engine's current state and carry the current entity (LastAddedEntity) and the current weapon
// (LastActivatedWeapon) from one call to the next. Main thread only.
#include "ZExport.h"

extern "C" {
#include <lua.h>
}

class ZWeaponEntity;

class ZAVEX_API ZMapScript
{
public:
    // Reports one progress value pair to the loading screen; context is what Run was given.
    using ProgressSink = void (*)(void* context, long first, long second);

    // The weapon that Z_ActivateWeapon selected on the current entity, or null; cleared by Z_AddEntity and
    // at the start of each run. Borrowed: the weapon is a child of the current entity.
    static ZWeaponEntity* LastActivatedWeapon;

    // Registers the map-script functions with the engine's script state, in their fixed order.
    static void RegisterFunctions();
    // Counts the script's line feeds (path kind 0, the name used unchanged); -1 when it does not open.
    static long CountLines(const char* scriptName);
    // Resets the line counter and the percentage, counts the lines and runs the script with the engine's
    // script state; progress goes to sink (may be null). The script engine's result: 0, 2 when there is no
    // script state or the script did not open (reported once, by the file system), else its error code.
    static long Run(const char* scriptName, ProgressSink sink, void* context);

    static long GetLineCount() { return m_LineCount; }
    static long GetLineCounter() { return m_LineCounter; }
    static long GetPercentage() { return m_Percentage; }

    // ---- The script functions (Lua calling convention; each returns 0 results) ------------------------------
    static int Z_AddCameraPosition(lua_State* L);
    static int Z_AddWeather(lua_State* L);
    static int Z_AddSunBehaviour(lua_State* L);
    static int Z_AddTrigger(lua_State* L);
    static int Z_AddMusic(lua_State* L);
    static int Z_AddSpecOpt(lua_State* L);
    static int Z_AddLandMine(lua_State* L);
    static int Z_AddTerrainType(lua_State* L);
    static int Z_AddTerrainTexture(lua_State* L);
    static int Z_AddTerrainMesh(lua_State* L); // also registered as Z_AddTerrainMeshGroup
    static int Z_AddEntity(lua_State* L);
    static int Z_AddRegion(lua_State* L);
    static int Z_ActivateWeapon(lua_State* L);
    static int Z_ModifyProperty(lua_State* L);
    static int Z_AddMissionGoal(lua_State* L);
    static int Z_AddMissionGoalCombiner(lua_State* L);
    static int Z_AddWater(lua_State* L);
    static int Z_AddCameraRange(lua_State* L);
    static int Z_AddReinforcement(lua_State* L);
    static int Z_AddPatrolRoute(lua_State* L);

private:
    // Advances the line counter, then reports the percentage.
    static void ProgressStep();
    // Reports the percentage of the current counter without advancing it.
    static void ReportProgress();

    static long m_LineCount;
    static long m_LineCounter;
    static long m_Percentage;
    static ProgressSink m_Sink;
    static void* m_SinkContext;
};
