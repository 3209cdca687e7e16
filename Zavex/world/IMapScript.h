#pragma once
// IMapScript: what the terrain map asks of its level's map script while it loads: the script functions
// registered with the engine's script state, and the run of the script. The script creates units, so it
// lives above this folder (ZMapScript); the facade installs it when the library loads (ZSetMapScript).
// Without an installed script nothing is registered and a run reports that there is no script (2).
// Main thread only.
#include "ZExport.h"

class ZAVEX_API IMapScript
{
public:
    // Reports one progress value pair to the loading screen; context is what Run was given.
    using ProgressSink = void (*)(void* context, long first, long second);

    virtual ~IMapScript() = default;

    // Registers the map-script functions with the engine's script state.
    virtual void RegisterFunctions() = 0;
    // Runs the script (path kind 0, the name used unchanged); progress goes to sink (may be null). The
    // script engine's result: 0, 2 when there is no script state or the script did not open, else its
    // error code.
    virtual long Run(const char* scriptName, ProgressSink sink, void* context) = 0;
};

// Installs the map script (borrowed; null removes it).
ZAVEX_API void ZSetMapScript(IMapScript* script);
// The installed map script, or null. Borrowed.
ZAVEX_API IMapScript* ZGetMapScript();
