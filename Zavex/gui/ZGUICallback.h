#pragma once
// ZGUICallback (class id 30): one named GUI callback, kept by the class farm under its name. It holds the
// handler that a sheet's message map binds by that name. Callbacks are registered in code by the engine and
// the game; there are no callback files.
#include "ZExport.h"
#include "core/ZObject.h"
#include "gui/ZGUITypes.h"
#include "core/ZClassIds.h"

class ZAVEX_API ZGUICallback : public ZObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_GUI_CALLBACK;

    ZGUICallback();
    ZGUICallback& operator=(ZGUICallback& other);
    using ZObject::operator=;
    /* 0 */ ~ZGUICallback() override;

    void SetFunction(ZGUICALLBACK function) { m_Function = function; }
    ZGUICALLBACK GetFunction() const { return m_Function; }

private:
    ZGUICALLBACK m_Function;
};
