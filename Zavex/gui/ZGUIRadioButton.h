#pragma once
// ZGUIRadioButton (control type 1): a member of a radio group. A group is a leader (a radio button made
// without a message parent) and its members (radio buttons whose message parent is the leader); one of them
// is the group's pressed member. The leader lists its members as children for routing only: it neither
// draws nor deletes them (they belong to their own parents). State changes run the callback bound to 19.
#include "ZExport.h"
#include "gui/ZGUIButton.h"

class ZAVEX_API ZGUIRadioButton : public ZGUIButton
{
public:
    // A member starts released (picture 1); a leader or a lone button starts pressed as its own group's
    // pressed member (picture 3).
    explicit ZGUIRadioButton(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIRadioButton() override;
    // The fade without children; the new picture's opacity rises at a third of the button's speed.
    /* 21 */ void Draw(long x, long y) override;
    // A member's click: the member becomes the group's pressed member, the former one is released.
    /* 23 */ bool ChildNotification(ZMessage message, ZGUIControl* child) override;
    // Only radio buttons join (as members); anything else is refused.
    /* 26 */ bool AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    using ZGUIButton::operator=;

    bool SetPressed(bool pressed);
    bool IsPressed() const { return m_Pressed; }
    // Presses the i-th member (in joining order) and releases the others; the group's pressed member and
    // the leader stay as they are.
    void SelectIndex(unsigned long index);
    ZGUIRadioButton* GetGroupPressed() const { return m_GroupPressed; }
    void SetGroupPressed(ZGUIRadioButton* member) { m_GroupPressed = member; }
    bool IsMember() const { return m_Member; }
    bool HasMembers() const { return m_HasMembers; }

protected:
    ZGUIRadioButton* m_GroupPressed; // borrowed
    bool m_Member;
    bool m_HasMembers;
};
