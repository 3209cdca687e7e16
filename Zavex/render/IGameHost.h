#pragma once
// IGameHost: what the folders below the scene read of the game that runs them: the display settings and the
// shadow map (the meshes, the shaders, the view frustum, the terrain and the loading screen), the active
// viewport and plug-in manager (the effects, the mesh importers, the health bars, the minimap view), the
// menu flag, the weather flags and the special options' readings (the minimap, the units). What only the
// scene asks and tells about the mission played is the scene's IMissionHost.
//
// The facade implements it and installs it when the library loads (ZSetGameHost); ZGetGameHost never
// returns null: without a host it answers with this base class, whose every answer is "nothing" (zero
// sizes, no viewport, no menu, no options, no weather; requests fail with E_FAIL). Main thread only.
#include "ZExport.h"
#include "render/ZLevelOptions.h"

#include <cstdint>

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

    // Whether the game's menu is up (every unit is drawn then, and the minimap shows no fog).
    virtual bool IsMenuActive() const;
    // The weather flags (ZWEATHER) in force.
    virtual uint32_t GetWeather() const;
    // Whether the special option runs, with its seconds left; the point it is aimed at.
    virtual bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining) const;
    virtual void GetSpecialOptionCoordinates(float* x, float* z) const;
};

// Installs the host (borrowed; null: the default answers again).
ZAVEX_API void ZSetGameHost(IGameHost* host);
// The installed host, or the default one. Borrowed.
ZAVEX_API IGameHost& ZGetGameHost();
