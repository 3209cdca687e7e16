#pragma once
// ZTriggerManager: the object manager of mission triggers, ZTrigger (class id 16, "tgr"). Triggers are made
// by scripts and kept by name; none is ever loaded from an object file.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZTrigger;

class ZAVEX_API ZTriggerManager final : public ZTypedObjectManager<ZTrigger>, public ZSingleton<ZTriggerManager>
{
public:
    ZTriggerManager();
    ~ZTriggerManager() override;

    // Null: triggers have no object files.
    /* 6 */ ZObject* LoadObject(const char* name) override;
};

template <> ZAVEX_API ZTriggerManager* ZSingleton<ZTriggerManager>::Instance;
