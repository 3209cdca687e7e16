#pragma once
// ZGUIPictureBox (control type 6): a picture from the sheet's texture; a texture attached as custom data
// (a ZTexture*, borrowed) is drawn in its place.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

class ZAVEX_API ZGUIPictureBox : public ZGUIControl
{
public:
    explicit ZGUIPictureBox(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIPictureBox() override;
    // Updates the children.
    /* 24 */ void Update(float& elapsed) override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;
};
