#pragma once
// ZGUISlideFrame (control type 10): a drawer, a frame with its own toggle button that slides it out by the
// description's Long1st pixels and Long2nd layout units over 0.25 s and home again on the next click. All
// drawers share one flag that records whether the last toggle slid out. At home only its button is inside;
// out, it takes clicks and drags on its whole surface.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"

class ZGUIButton;

class ZAVEX_API ZGUISlideFrame : public ZGUIFrame
{
public:
    // The button: SecRect scaled, the drawer's pictures 2 to 5 as its four.
    explicit ZGUISlideFrame(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUISlideFrame() override;
    // A click of its button toggles it.
    /* 23 */ bool ChildNotification(ZMessage message, ZGUIControl* child) override;
    /* 24 */ void Update(float& elapsed) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    /* 30 */ bool IsInside(long x, long y) override;
    using ZGUIFrame::operator=;
    using ZGUIFrame::Update;

    // Out (or home, by the shared flag); the flag flips even when the drawer was still moving.
    bool Toggle();
    ZGUIButton* GetButton() const { return m_Button; }
    static bool IsOut() { return s_Out; }
    static void ResetShared() { s_Out = false; }

private:
    ZGUIButton* m_Button; // a child
    static bool s_Out;
};
