#pragma once
// ZGUIGameServices: what the game screens ask of the game around them: the current player profile (name,
// mission count, stored volumes, voice switch), the profile list, and the special options that a button
// starts. The facade supplies the engine's own at GUI start-up; tests give their own. Main thread only.
#include "ZExport.h"
#include "render/ZLevelOptions.h"

class ZAVEX_API ZGUIGameServices
{
public:
    /* 0 */ virtual ~ZGUIGameServices() = default;
    /* 1 */ virtual void InitiateSpecialOption(ZSPECIAL_OPTION option) = 0;
    /* 2 */ virtual void DisableSpecialOption(ZSPECIAL_OPTION option) = 0;
    /* 3 */ virtual bool IsVoiceEnabled() = 0;
    // The current profile's name (valid until the next call).
    /* 4 */ virtual const char* GetCurrentPlayerName() = 0;
    /* 5 */ virtual int GetCurrentPlayerMissionCount() = 0;
    // The current profile's stored volumes, 0 to 255.
    /* 6 */ virtual void GetCurrentPlayerVolumes(int& master, int& music, int& sfx2D, int& sfx3D) = 0;
    /* 7 */ virtual int GetPlayersCount() = 0;
    // Profile i's name (valid until the next call).
    /* 8 */ virtual const char* GetPlayerName(int index) = 0;
};
