#pragma once
// ZGlobal: the engine-wide record behind the exported pointer Global. The facade creates it, sets Global,
// calls Init first in its own start-up and deletes the record in its shut-down; engine code, the game
// program and plug-ins read its fields directly, so the record has no virtual table and its seven pointer
// fields keep their order.
//
// Ownership: the record owns the two logs, the sun (one reference) and the render driver; the render device
// belongs to the driver; the active camera and the active render window are borrowed. The facade's driver
// set-up fills the driver, the device and the window; viewport changes set the camera and the window.
//
// Start-up (Init), in this order: the active camera becomes null; the engine log "zavex.log" and the error
// log "errors.log" are written with their banners (the error log also receives the engine's file and script
// errors); sound starts with 32 channels and the listener is put at the origin; the script state starts,
// which runs "Data/Scripts/init.zls" and then "Data/Scripts/addpath.zls" (they declare the search folders,
// so they run before any object is loaded); the managers of classes 20 and 21 are registered with the class
// farm; the game clock is reset; the managers of classes 19, 18, 17, 15, 22, 24, 16, 26, 25, 27, 28, 32 and
// 31 are registered in this order; the sun is created. Nothing stops it: a log that cannot be written, a
// missing or failing script (reported to the error log) or a class whose manager is not in the engine is
// passed over. Each step leaves a line in the engine log (seen only by a log observer: Print writes
// nothing to the file).
//
// Shut-down (the destructor), in this order: the script state is closed; the engine log and then the error
// log write their closing lines and are deleted; the sun is released; the class farm is deleted (with every
// manager still registered and their objects), then the file system; a render driver is shut down and
// deleted. The device, the camera and the window are not deleted here. A record whose Init never ran
// deletes only what it holds and leaves the script state, the class farm and the file system alone: it
// did not start them. Sound is stopped by the facade after the record is gone.
//
// The steps that reach above the core (sound, scripts, managers, sun, driver, resource log) are the
// facade's IEngineStartup, installed when the library loads.
//
// Main thread only.
#include "ZExport.h"

class IEngineStartup;
class ZCamera;
class ZLog;
class ZRenderDevice;
class ZRenderDriver;
class ZRenderWindow;
class ZSun;

class ZAVEX_API ZGlobal
{
public:
    // Every field null.
    ZGlobal();
    ~ZGlobal();
    ZGlobal(const ZGlobal&) = delete;
    ZGlobal& operator=(const ZGlobal&) = delete;

    // Brings up the engine core (see above). Calling it again replaces the logs and the sun.
    void Init();
    // The steps above the core that Init and the destructor run (borrowed; installed by the facade when
    // the library loads). Without one, Init only makes the logs.
    static void SetStartup(IEngineStartup* startup);

    ZLog* EngineLog;             // owned: "zavex.log"
    ZLog* ErrorLog;              // owned: "errors.log"
    ZSun* Sun;                   // owned (one reference): the scene's sun, which the sun morpher animates
    ZRenderDriver* RenderDriver; // owned: the render plug-in's driver
    ZRenderDevice* RenderDevice; // the driver's device (borrowed)
    ZCamera* ActiveCamera;       // borrowed: the camera of the active viewport
    ZRenderWindow* ActiveWindow; // borrowed: the render window of the active viewport

    // Set by the facade's start-up and viewport activation, read by the drawing code.
    static bool EditorMode;
    static bool FullScreenMode;
    static float CurrentAspectC; // width over height of the active render window
};

// The engine-wide record; null before the facade exists and after it is gone.
extern ZAVEX_API ZGlobal* Global;
