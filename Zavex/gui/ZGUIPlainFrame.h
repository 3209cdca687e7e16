#pragma once
// ZGUIPlainFrame (control type 17): a frame that only groups its children (no special layout).
#include "ZExport.h"
#include "gui/ZGUIFrame.h"

class ZAVEX_API ZGUIPlainFrame : public ZGUIFrame
{
public:
    explicit ZGUIPlainFrame(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIPlainFrame() override;
    using ZGUIFrame::operator=;
};
