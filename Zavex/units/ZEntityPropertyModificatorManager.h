/*
 * Declares a manager that adds no behaviour of its own: the typed manager base does the work and
 * the singleton base gives global access.
 */
#pragma once
// ZEntityPropertyModificatorManager: the object manager of entity property modificators,
// ZEntityPropertyModificator (class id 32, "zmdf").
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZEntityPropertyModificator;

class ZAVEX_API ZEntityPropertyModificatorManager final : public ZTypedObjectManager<ZEntityPropertyModificator>,
                                                          public ZSingleton<ZEntityPropertyModificatorManager>
{
public:
    ZEntityPropertyModificatorManager();
    ~ZEntityPropertyModificatorManager() override;
};

// Declares the explicit specialisation, so that including code refers to the one definition in the
// source file.
template <> ZAVEX_API ZEntityPropertyModificatorManager* ZSingleton<ZEntityPropertyModificatorManager>::Instance;
