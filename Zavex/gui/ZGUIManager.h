#pragma once
// ZGUIManager: the object manager of GUI sheets, ZGUI (class id 29, "gui"); its objects get object ids.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZGUI;

class ZAVEX_API ZGUIManager final : public ZTypedObjectManager<ZGUI>, public ZSingleton<ZGUIManager>
{
public:
    ZGUIManager();
    ~ZGUIManager() override;
};

template <> ZAVEX_API ZGUIManager* ZSingleton<ZGUIManager>::Instance;
