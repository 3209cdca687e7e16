#pragma once
// ZGUIFrame (control type 7): a container that groups controls and can slide; the base of the plain,
// sliding and grid frames, the selection box and the unit pool. A frame without children is never inside
// (everything passes through it); drawers sticking out of it still count as inside. Frames keep no pointer
// position and run no callbacks through messages (those bound to 19 and 21 run at binding).
//
// Two frames of the game screens lay out their children each update: the action frame shows its i-th child
// while bit i of its custom data (the available unit commands) is set; the special-option frame stacks the
// buttons of the enabled special options at the right edge of the screen and hides itself when none is.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

#include <cstdint>
#include <vector>

class ZAVEX_API ZGUIFrame : public ZGUIControl
{
public:
    // The slide distance is the low 16 bits of Long1st and Long2nd, as signed numbers.
    explicit ZGUIFrame(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIFrame() override;
    // Lays out the game screens' frames, runs a timed movement while one is under way, updates the children.
    /* 24 */ void Update(float& elapsed) override;
    // A child of type 10 is also listed as a slide child.
    /* 26 */ bool AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description) override;
    /* 27 */ bool RemoveChild(ZGUIControl* control) override;
    // True for drags, enter and leave.
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    /* 30 */ bool IsInside(long x, long y) override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    // Whether special option i (0 to 7) is enabled, for the special-option frame's layout (null: none is).
    using SpecialOptionTest = bool (*)(int option);
    static void SetSpecialOptionTest(SpecialOptionTest test) { s_SpecialOptionEnabled = test; }

protected:
    std::vector<ZGUIControl*> m_SlideChildren; // borrowed: children of type 10
    int16_t m_SlideX;
    int16_t m_SlideY;

private:
    void LayOutSpecialOptions();
    static SpecialOptionTest s_SpecialOptionEnabled;
};
