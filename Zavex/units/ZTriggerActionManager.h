#pragma once
// ZTriggerActionManager: the object manager of trigger actions, ZTriggerAction (class id 27, "tga").
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZTriggerAction;

class ZAVEX_API ZTriggerActionManager final : public ZTypedObjectManager<ZTriggerAction>,
                                              public ZSingleton<ZTriggerActionManager>
{
public:
    ZTriggerActionManager();
    ~ZTriggerActionManager() override;
};

template <> ZAVEX_API ZTriggerActionManager* ZSingleton<ZTriggerActionManager>::Instance;
