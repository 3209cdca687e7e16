#pragma once
// ZGUIEditBoxBase: what the six edit boxes (ZGUIEditBox<N>, control type 3) share. An edit box wraps a
// text box of the same kind (its child, placed at the description's SecRect in the edit box's coordinates)
// and lets the player type into it: a click on the text starts editing and takes the focus, a press moves
// the caret, a drag selects, the arrow, Home, End and Delete keys and Backspace edit, Enter or Escape (or
// the focus going elsewhere) end editing. It reports nothing while typing; the text stays in the text box.
// Main thread only.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

#include <cstdint>

class ZGUITextBoxBase;

class ZAVEX_API ZGUIEditBoxBase : public ZGUIControl
{
public:
    // Key codes of the key message (high 16 bits of parameter 2).
    static constexpr uint32_t KeyHome = 199;
    static constexpr uint32_t KeyLeft = 203;
    static constexpr uint32_t KeyRight = 205;
    static constexpr uint32_t KeyEnd = 207;
    static constexpr uint32_t KeyDelete = 211;

    explicit ZGUIEditBoxBase(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIEditBoxBase() override;
    /* 21 */ void Draw(long x, long y) override;
    // Presses, clicks and drags of its text box (positions in the edit box's coordinates).
    /* 23 */ bool ChildNotification(ZMessage message, ZGUIControl* child) override;
    // Nothing: the text box watches no value.
    /* 24 */ void Update(float& elapsed) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    ZGUITextBoxBase* GetTextBox() const { return m_TextBox; }
    // A typed character; false when nothing was inserted or deleted.
    bool OnChar(char c);
    bool IsEditing() const { return m_Editing; }
    long GetCaret() const { return m_Caret; }
    long GetSelectionEnd() const { return m_SelectionEnd; }

protected:
    // The description of the text box: SecRect, the third picture as its first, this edit box as parent.
    ZGUI_CONTROL_DESC TextBoxDescription(const ZGUI_CONTROL_DESC& description);
    // Adopts the text box the instance made.
    void AttachTextBox(ZGUITextBoxBase* box);

    bool m_Editing;
    int32_t m_Caret;
    int32_t m_SelectionEnd;
    ZGUITextBoxBase* m_TextBox; // a child
    bool m_OwnsTextBox;         // held here when the children list refused it
};
