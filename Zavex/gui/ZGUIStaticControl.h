#pragma once
// ZGUIStaticControl: the base of text boxes and picture boxes, controls that show something and take no
// commands of their own. It adds one operation that does nothing and leaves Update to them.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

class ZAVEX_API ZGUIStaticControl : public ZGUIControl
{
public:
    explicit ZGUIStaticControl(const ZGUI_CONTROL_DESC& description)
        : ZGUIControl(description)
    {}
    /* 32 */ virtual void StaticSlot() {}
    using ZGUIControl::operator=;
    using ZGUIControl::Update;
};
