// Text boxes and edit boxes driven by injected messages: bound values and their formats, typing, the caret,
// selection, deletion and the end of editing. The rig's text output measures 8 pixels a character, 16 high.
#include "GUISheetRig.h"

#include "gui/ZGUIEditBox.h"
#include "gui/ZGUITextBox.h"

using namespace guitest;

namespace {
// The edit boxes sit at x = 100, and both the click in StartEditing and the offset in Caret depend
// on that. Moving the box in AddEdit means changing those two as well.
class TextBoxes : public SheetRig
{
protected:
    // An edit box of kind n at (100, 100)-(300, 130) whose text box fills (0, 0)-(200, 30) of it.
    ZGUIEditBoxBase* AddEdit(int n, const char* text)
    {
        ZGUI_CONTROL_DESC d = Desc(ZGUI_EDITBOX, "Name", ZRect(100, 100, 300, 130));
        d.Long1st = n;
        // Relative to the control's own corner, so it covers the full 200 by 30 pixels and a click
        // anywhere in the box lands on the text.
        d.SecRect = ZRect(0, 0, 200, 30);
        auto* edit = Add<ZGUIEditBoxBase>(d);
        edit->GetTextBox()->SetText(text);
        return edit;
    }
    // Clicks the edit box's text: editing starts.
    void StartEditing() { ClickAt(110, 115); }
    // The caret rectangle's left and right in screen x.
    std::string Caret(ZGUIEditBoxBase* edit)
    {
        const ZRect& r = edit->GetTextBox()->GetCaretRect();
        return std::to_string(r.MinX + 100) + ".." + std::to_string(r.MaxX + 100);
    }
};
} // namespace

TEST_F(TextBoxes, ATextBoxShowsPlayerUntilSet)
{
    auto* box = Add<ZGUITextBoxBase>(Desc(ZGUI_TEXTBOX, "T", ZRect(10, 10, 110, 30)));
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText(), "Player");
    Draw();
    ASSERT_FALSE(Font.Calls.empty());
    EXPECT_EQ(Font.Calls.back(), "text 0 Player 10,10,110,30 00000000");
    const char* buffer = "Extern";
    box->SetExternText(buffer);
    // Drops the calls of the first Draw, so that the line checked next can only come from the
    // second.
    Font.Calls.clear();
    Draw();
    EXPECT_EQ(Font.Calls.back(), "text 0 Extern 10,10,110,30 00000000");
}

TEST_F(TextBoxes, BoundValuesAreFormattedByKind)
{
    ZGUI_CONTROL_DESC d = Desc(ZGUI_TEXTBOX, "Units", ZRect(0, 0, 300, 20));
    d.Long1st = 3;
    auto* units = Add<ZGUITextBox<3>>(d);
    ASSERT_NE(units, nullptr);
    long count = 42;
    units->ShowTitle(true);
    // Binding formats the value at once. The title was switched on before this, hence the "Units =
    // " prefix.
    units->BindValue(&count);
    EXPECT_STREQ(units->GetText(), "Units = 42");
    count = 43;
    // The text is a stored copy: changing the variable alone does not alter it, and the next Tick
    // reads the value again.
    EXPECT_STREQ(units->GetText(), "Units = 42");
    Tick(0.01f);
    EXPECT_STREQ(units->GetText(), "Units = 43");

    d.Long1st = 5;
    auto* rate = Add<ZGUITextBox<5>>(d);
    float value = 0.5f;
    rate->BindValue(&value);
    EXPECT_STREQ(rate->GetText(), "0.500000");

    d.Long1st = 4;
    // Larger than 2147483647, so formatting it as a signed 32-bit number would give -294967296
    // instead.
    unsigned long big = 4000000000ul;
    auto* unsignedBox = Add<ZGUITextBox<4>>(d);
    unsignedBox->BindValue(&big);
    EXPECT_STREQ(unsignedBox->GetText(), "4000000000");

    d.Long1st = 0;
    auto* named = Add<ZGUITextBox<0>>(d);
    const char* name = "Sergeant";
    // The address of the pointer is bound, not the string, so pointing name at another string
    // shows up after a Tick.
    named->BindValue(&name);
    EXPECT_STREQ(named->GetText(), "Sergeant");
    const char* other = "Corporal";
    name = other;
    Tick(0.01f);
    EXPECT_STREQ(named->GetText(), "Corporal");

    d.Long1st = 6; // no such kind
    EXPECT_EQ(GUI->AddControl(d, 0), 0u);
}

TEST_F(TextBoxes, AutoSizeGrowsTheBoxToTheText)
{
    auto* box = Add<ZGUITextBoxBase>(Desc(ZGUI_TEXTBOX, "T", ZRect(0, 0, 40, 20)));
    EXPECT_FALSE(box->SetText("much too long")); // 104 pixels in a box 40 wide
    EXPECT_EQ(box->GetWidth(), 40);
    // Turning this on comes before the second SetText, which then accepts the 13 characters and
    // widens the box to 13 * 8 = 104.
    box->SetAutoSize(true);
    EXPECT_TRUE(box->SetText("much too long"));
    EXPECT_EQ(box->GetWidth(), 104);
}

TEST_F(TextBoxes, TypingMovesTheCaretAndKeysEdit)
{
    ZGUIEditBoxBase* edit = AddEdit(0, "");
    StartEditing();
    EXPECT_TRUE(edit->IsEditing());
    EXPECT_EQ(GUI->GetFocus(), edit);
    EXPECT_TRUE(edit->GetTextBox()->GetShowBackground());
    EXPECT_EQ(edit->GetTextBox()->GetFormat(), 4u);
    Type("abc");
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "abc");
    // -1 means the caret stands at the end of the text, not at a numbered position.
    EXPECT_EQ(edit->GetCaret(), -1);
    // Three characters of 8 pixels end at 100 + 24 = 124, and the caret reaches one pixel to
    // either side.
    EXPECT_EQ(Caret(edit), "123..125"); // after the third character, two pixels wide
    // From the end of "abc" two steps left give position 1, so x goes in after the a and the caret
    // moves on to 2.
    Key(ZGUIEditBoxBase::KeyLeft);
    Key(ZGUIEditBoxBase::KeyLeft);
    Type("x");
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "axbc");
    EXPECT_EQ(edit->GetCaret(), 2);
    Key(ZGUIEditBoxBase::KeyHome);
    // Delete removes the character after the caret, here the a at position 0, whereas backspace
    // removes the one before it.
    Key(ZGUIEditBoxBase::KeyDelete);
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "xbc");
    Type("\b"); // backspace at caret 0 deletes nothing
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "xbc");
    Key(ZGUIEditBoxBase::KeyEnd);
    Type("\b");
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "xb");
    // Already at the end, so the caret stays at -1 and does not run past the text.
    Key(ZGUIEditBoxBase::KeyRight);
    EXPECT_EQ(edit->GetCaret(), -1);
    EXPECT_FALSE(edit->ProcessMessage(ZMessage{ZGUIM_KEYPRESSED, 0, 30u << 16})); // not an editing key

    Type("\r"); // Enter ends editing
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_FALSE(edit->GetTextBox()->GetShowBackground());
    EXPECT_FALSE(edit->GetTextBox()->IsCaretShown());
    // Unlike the background and the caret, the format set for editing is kept when editing ends.
    EXPECT_EQ(edit->GetTextBox()->GetFormat(), 4u);
    Type("z"); // not editing: characters are dropped
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "xb");
}

TEST_F(TextBoxes, ADragSelectsAndTypingReplacesTheSelection)
{
    ZGUIEditBoxBase* edit = AddEdit(0, "hello");
    StartEditing();
    // Taken from the measured extents, so the pointer positions below hold wherever the text
    // starts inside the box.
    const int left = 100 + edit->GetTextBox()->GetExtents().MinX;
    const int y = 115;
    Send(ZGUIM_LEFTPRESS, left + 8, y);     // before the e
    Send(ZGUIM_POINTERMOVED, left + 24, y); // after the first l
    // 8 and 24 pixels are 1 and 3 characters, so the selection runs from 1 to 3 and covers "el".
    EXPECT_EQ(edit->GetCaret(), 1);
    EXPECT_EQ(edit->GetSelectionEnd(), 3);
    // With a selection the caret rectangle spans all of it: 1 * 8 - 1 = 7 to 3 * 8 + 1 = 25.
    EXPECT_EQ(Caret(edit), std::to_string(left + 7) + ".." + std::to_string(left + 25));
    Send(ZGUIM_LEFTRELEASE, left + 24, y);
    // The a takes the place of "el", giving h + a + lo, and the caret ends up behind it at 1 + 1 =
    // 2.
    Type("a");
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "halo");
    EXPECT_EQ(edit->GetCaret(), 2);
}

TEST_F(TextBoxes, TextThatWouldNotFitIsRefused)
{
    ZGUIEditBoxBase* edit = AddEdit(0, "");
    StartEditing();
    std::string typed(30, 'w'); // 25 characters fill the 200-pixel box
    Type(typed.c_str());
    // A 26th character would need 208 pixels, so the last five of the thirty are dropped and the
    // text stays as it was.
    EXPECT_EQ(edit->GetTextBox()->GetLength(), 25);
    EXPECT_FALSE(edit->OnChar('w'));
}

TEST_F(TextBoxes, TypingIntoANumberBoxLeavesItsText)
{
    ZGUIEditBoxBase* edit = AddEdit(3, "12");
    StartEditing();
    Type("9");
    EXPECT_STREQ(edit->GetTextBox()->GetText(), "12");
}

TEST_F(TextBoxes, AClickOutsideEndsEditingAndTypedTextIsDrawn)
{
    ZGUIEditBoxBase* edit = AddEdit(0, "");
    // Gives the click at (410, 410) another control to land on, well clear of the edit box.
    Add(Desc(ZGUI_BUTTON, "Other", ZRect(400, 400, 450, 420)));
    StartEditing();
    Type("Ann");
    Font.Calls.clear();
    Draw();
    ASSERT_FALSE(Font.Calls.empty());
    // The text box's (0, 0)-(200, 30) is drawn shifted by the edit box's corner at (100, 100).
    EXPECT_EQ(Font.Calls.back(), "text 0 Ann 100,100,300,130 00000000");
    ClickAt(410, 410);
    EXPECT_FALSE(edit->IsEditing());
    // Clicking the button takes the focus from the edit box without passing it to the button.
    EXPECT_EQ(GUI->GetFocus(), nullptr);
}
