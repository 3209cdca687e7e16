#pragma once
// IGameHost: what the scene, the terrain, the minimap, the loading screen and the map script ask of the
// game that runs them: the display settings, the mission clock and battle mode, the menu flag, the special
// options, the weather, the difficulty and the active player. The facade implements it and installs it when
// the library loads (ZSetGameHost); ZGetGameHost never returns null: without a host it answers with this
// base class, whose every answer is "nothing" (zero sizes, a stopped clock, no menu, no options, no player;
// requests fail with E_FAIL or do nothing). Main thread only.
#include "ZExport.h"
#include "render/ZLevelOptions.h"

#include <cstdint>

class ZPlayer;
class ZPluginManager;
class ZViewport;

class ZAVEX_API IGameHost
{
public:
    /* 0 */ virtual ~IGameHost();

    // Display settings.
    /* 1 */ virtual unsigned long GetScreenWidth() const;
    /* 2 */ virtual unsigned long GetScreenHeight() const;
    /* 3 */ virtual unsigned long GetShadowMapSize() const;
    /* 4 */ virtual bool GetShadowMapFiltering() const;
    // The facade's active viewport and plug-in manager (borrowed), or null.
    /* 5 */ virtual ZViewport* GetActiveViewport() const;
    /* 6 */ virtual ZPluginManager* GetPluginManager() const;
    // Redraws the shadow map when the facade has one; a status.
    /* 7 */ virtual long UpdateShadowMap();

    // The game: the mission clock, advanced (or reset with a negative step) by UpdateGame.
    // Whether a mission is being played (the scene's update runs the mission only then).
    /* 8 */ virtual bool IsPlaying() const;
    /* 9 */ virtual bool IsMenuActive() const;
    /* 10 */ virtual float GetTimeElapsed() const;
    /* 11 */ virtual long UpdateGame(float dt);
    // Seconds into battle mode (or left of its tail); 0 outside it. May end battle mode.
    /* 12 */ virtual float GetBattleModeStart();
    /* 13 */ virtual bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining) const;
    /* 14 */ virtual void GetSpecialOptionCoordinates(float* x, float* z) const;
    /* 15 */ virtual long EnableSpecialOptions(ZSPECIAL_OPTION option);
    /* 16 */ virtual long SetWeather(char* name);
    // The weather flags (ZWEATHER) in force.
    /* 17 */ virtual uint32_t GetWeather() const;
    /* 18 */ virtual unsigned long GetCurrentPlayerDifficulty() const;
    /* 19 */ virtual int GetSkillLevel() const;

    // The player the game is played for (borrowed), or null.
    /* 20 */ virtual ZPlayer* GetActivePlayer() const;
    // Makes the named player (created when missing) the active (side 1) or neutral (side 0) one; a status.
    /* 21 */ virtual long ActivatePlayer(const char* name, unsigned long side);
};

// Installs the host (borrowed; null: the default answers again).
ZAVEX_API void ZSetGameHost(IGameHost* host);
// The installed host, or the default one. Borrowed.
ZAVEX_API IGameHost& ZGetGameHost();
