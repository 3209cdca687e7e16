#pragma once
// ZGUICheckBox (control type 2): a button that keeps a checked state. A click flips it, plays "click" and
// fades to the new picture; every real change runs the callback bound to the state-changed message (19).
// It is made checked. One that a control made for itself (id 0) also reports its messages to its parent.
#include "ZExport.h"
#include "gui/ZGUIButton.h"

class ZAVEX_API ZGUICheckBox : public ZGUIButton
{
public:
    explicit ZGUICheckBox(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUICheckBox() override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    using ZGUIButton::operator=;

    // False when the state is unchanged; otherwise shows picture 4 (checked) or 2 and runs the
    // state-changed callback.
    bool SetPressed(bool pressed);
    bool IsPressed() const { return m_Pressed; }
};
