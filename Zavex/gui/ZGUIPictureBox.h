#pragma once
// ZGUIPictureBox (control type 6): a picture from the sheet's texture; a texture attached as custom data
// (a ZTexture*, borrowed) is drawn in its place. It tells its parent of clicks and drags on it (a progress
// bar's knob, a unit card's pictures).
#include "ZExport.h"
#include "gui/ZGUIStaticControl.h"

class ZAVEX_API ZGUIPictureBox : public ZGUIStaticControl
{
public:
    explicit ZGUIPictureBox(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIPictureBox() override;
    // Updates the children.
    /* 24 */ void Update(float& elapsed) override;
    // Clicks and drags go to the parent's ChildNotification (a drag with its previous position relative to
    // the picture: where it was grabbed); then the callback of the message. No pointer position is kept.
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    using ZGUIStaticControl::operator=;
    using ZGUIStaticControl::Update;
};
