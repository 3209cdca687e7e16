#pragma once
// ZGUICallbackManager: the object manager of GUI callbacks, ZGUICallback (class id 30, "GCF", search-path
// kind 25). Callbacks exist only as registered: a name nobody registered is not looked for as a file, so a
// sheet cannot make the engine run a script by naming a callback.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZGUICallback;

class ZAVEX_API ZGUICallbackManager final : public ZTypedObjectManager<ZGUICallback>,
                                            public ZSingleton<ZGUICallbackManager>
{
public:
    ZGUICallbackManager();
    ~ZGUICallbackManager() override;

    // The registered callback of that name with one reference for the caller; null when none is registered
    // (nothing is loaded).
    /* 4 */ ZObject* GetObject(const char* name) override;
    // Callbacks are never loaded: null.
    /* 6 */ ZObject* LoadObject(const char* name) override;
};

template <> ZAVEX_API ZGUICallbackManager* ZSingleton<ZGUICallbackManager>::Instance;
