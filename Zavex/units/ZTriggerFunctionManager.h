#pragma once
// ZTriggerFunctionManager: the object manager of trigger conditions, ZTriggerFunction (class id 25, "tfn").
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZTriggerFunction;

class ZAVEX_API ZTriggerFunctionManager final : public ZTypedObjectManager<ZTriggerFunction>,
                                                public ZSingleton<ZTriggerFunctionManager>
{
public:
    ZTriggerFunctionManager();
    ~ZTriggerFunctionManager() override;
};

template <> ZAVEX_API ZTriggerFunctionManager* ZSingleton<ZTriggerFunctionManager>::Instance;
