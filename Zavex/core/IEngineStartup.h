#pragma once
// IEngineStartup: the steps of the engine-wide record's start-up and shut-down that reach above the core
// (sound, scripts through the facade, the class farm's managers, the sun, the render driver, the resource
// log). The facade installs one implementation when the library loads (ZGlobal::SetStartup); ZGlobal calls
// it at the points its banner names, so the order of the steps stays ZGlobal's. Main thread only.
class ZGlobal;
class ZLog;
class ZRenderDriver;
class ZSun;

class IEngineStartup
{
public:
    /* 0 */ virtual ~IEngineStartup() = default;

    // Init's steps after the logs exist: sound, the listener, the script state, the managers, the game
    // clock and the sun (stored in global.Sun, replacing and releasing an earlier one).
    /* 1 */ virtual void Start(ZGlobal& global) = 0;
    // Points the render resource log at the engine log (null detaches it).
    /* 2 */ virtual void AttachResourceLog(ZLog* log) = 0;
    // Closes the script state; only for a record whose Init ran.
    /* 3 */ virtual void CloseScripts() = 0;
    // Drops the record's reference to its sun.
    /* 4 */ virtual void ReleaseSun(ZSun* sun) = 0;
    // Shuts the render driver down and deletes it.
    /* 5 */ virtual void ReleaseRenderDriver(ZRenderDriver* driver) = 0;
};
