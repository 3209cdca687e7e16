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
    virtual ~IGameHost();

    // Display settings.
    virtual unsigned long GetScreenWidth() const;
    virtual unsigned long GetScreenHeight() const;
    virtual unsigned long GetShadowMapSize() const;
    virtual bool GetShadowMapFiltering() const;
    // The facade's active viewport and plug-in manager (borrowed), or null.
    virtual ZViewport* GetActiveViewport() const;
    virtual ZPluginManager* GetPluginManager() const;
    // Redraws the shadow map when the facade has one; a status.
    virtual long UpdateShadowMap();

    // The game: the mission clock, advanced (or reset with a negative step) by UpdateGame.
    // Whether a mission is being played (the scene's update runs the mission only then).
    virtual bool IsPlaying() const;
    virtual bool IsMenuActive() const;
    virtual float GetTimeElapsed() const;
    virtual long UpdateGame(float dt);
    // Seconds into battle mode (or left of its tail); 0 outside it. May end battle mode.
    virtual float GetBattleModeStart();
    virtual bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining) const;
    virtual void GetSpecialOptionCoordinates(float* x, float* z) const;
    virtual long EnableSpecialOptions(ZSPECIAL_OPTION option);
    virtual long SetWeather(char* name);
    // The weather flags (ZWEATHER) in force.
    virtual uint32_t GetWeather() const;
    virtual unsigned long GetCurrentPlayerDifficulty() const;
    virtual int GetSkillLevel() const;

    // The player the game is played for (borrowed), or null.
    virtual ZPlayer* GetActivePlayer() const;
    // Makes the named player (created when missing) the active (side 1) or neutral (side 0) one; a status.
    virtual long ActivatePlayer(const char* name, unsigned long side);
};

// Installs the host (borrowed; null: the default answers again).
ZAVEX_API void ZSetGameHost(IGameHost* host);
// The installed host, or the default one. Borrowed.
ZAVEX_API IGameHost& ZGetGameHost();
