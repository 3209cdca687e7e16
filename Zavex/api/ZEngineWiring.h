#pragma once
// ZEngineWiring: the facade's start-up hand-over to the folders below it. When the library loads, one
// static ZEngineWiring installs everything a lower folder calls back into a higher one through: the class
// farm's manager rows and active-player source, the bounding box's line drawer, the engine-wide record's
// start-up steps (IEngineStartup, this class), the game host (IGameHost and the scene's IMissionHost), path finding's
// unit questions (IPathUnits), the scene's view of the GUI (ISceneGUI), the scene's own unit services as the units'
// default, the scene the terrain map files itself with and the mesh importers are handed, the message server's routing
// (IMessageRouting), the profiler's font functions and the player destroy hook. Its destructor, at unload, takes them
// all back. Nothing else creates one.
#include "core/IEngineStartup.h"

class ZEngineWiring : public IEngineStartup
{
public:
    ZEngineWiring();
    ~ZEngineWiring() override;
    ZEngineWiring(const ZEngineWiring&) = delete;
    ZEngineWiring& operator=(const ZEngineWiring&) = delete;

    void Start(ZGlobal& global) override;
    void AttachResourceLog(ZLog* log) override;
    void CloseScripts() override;
    void ReleaseSun(ZSun* sun) override;
    void ReleaseRenderDriver(ZRenderDriver* driver) override;
};
