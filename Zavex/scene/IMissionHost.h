#pragma once
// IMissionHost: what the scene manager and the map script ask and tell the game about the mission being
// played: whether it is played, its clock and the clock's step, the battle-mode timer that drives the music,
// the special options and the weather a map script switches on, the difficulty and skill a goal asks for,
// and the player the game is played for. The render folder's IGameHost keeps what the folders below the
// scene read (display settings, viewport, menu flag, weather flags, special-option readings).
//
// The facade implements it and installs it when the library loads (ZSetMissionHost). ZGetMissionHost never
// returns null: without a host it answers with this base class, whose every answer is "nothing" (a stopped
// clock, not playing, no player; requests fail with E_FAIL or do nothing). Main thread only.
#include "ZExport.h"
#include "render/ZLevelOptions.h"

class ZPlayer;

class ZAVEX_API IMissionHost
{
public:
    virtual ~IMissionHost();

    // Whether a mission is being played (the scene's update runs the mission only then).
    virtual bool IsPlaying() const;
    // The mission clock, advanced (or reset with a negative step) by UpdateGame.
    virtual float GetTimeElapsed() const;
    virtual long UpdateGame(float dt);
    // Seconds into battle mode (or left of its tail); 0 outside it. May end battle mode.
    virtual float GetBattleModeStart();

    // The map script's switches: a special option made available, the weather by name.
    virtual long EnableSpecialOptions(ZSPECIAL_OPTION option);
    virtual long SetWeather(char* name);
    virtual unsigned long GetCurrentPlayerDifficulty() const;
    virtual int GetSkillLevel() const;

    // The player the game is played for (borrowed), or null.
    virtual ZPlayer* GetActivePlayer() const;
    // Makes the named player (created when missing) the active (side 1) or neutral (side 0) one; a status.
    virtual long ActivatePlayer(const char* name, unsigned long side);
};

// Installs the host (borrowed; null: the default answers again).
ZAVEX_API void ZSetMissionHost(IMissionHost* host);
// The installed host, or the default one. Borrowed.
ZAVEX_API IMissionHost& ZGetMissionHost();
