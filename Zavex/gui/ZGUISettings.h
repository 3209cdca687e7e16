#pragma once
// ZGUISettings: what the GUI reads and writes of the current player profile: its four sound volumes, its
// voice switch and its mission count. The facade supplies the engine's profiles at start-up; tests give their own;
// without one the volumes read 255 and nothing is stored. Main thread only.
#include "ZExport.h"

enum ZGUIVolume : int
{
    ZGUIVOLUME_MASTER = 0,
    ZGUIVOLUME_MUSIC = 1,
    ZGUIVOLUME_SFX2D = 2,
    ZGUIVOLUME_SFX3D = 3,
};

class ZAVEX_API ZGUISettings
{
public:
    /* 0 */ virtual ~ZGUISettings() = default;
    // The current profile's volume of that kind, 0 to 255.
    /* 1 */ virtual int GetVolume(ZGUIVolume kind) = 0;
    /* 2 */ virtual void SetVolume(ZGUIVolume kind, int volume) = 0;
    // The current profile's voice switch and the game's voice input follow it.
    /* 3 */ virtual bool GetVoice() = 0;
    /* 4 */ virtual void SetVoice(bool enabled) = 0;
    // The missions the current profile has reached (the newest is offered first).
    /* 5 */ virtual int GetMissionCount() = 0;
};
