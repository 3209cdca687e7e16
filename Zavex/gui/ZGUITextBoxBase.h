#pragma once
// ZGUITextBoxBase: what the six text boxes (ZGUITextBox<N>, control type 5) share. A text box shows one
// line in a font of its own: its own text ("Player" until set), or an extern text another control writes
// (drawn instead while set), or a watched value that the instance formats (ZGUITextBox.h). It can draw a
// background and a caret or selection (for the edit box around it), measures its text, and grows to fit
// new text when auto-size is on. Positions (extents, caret, CharIndexAt) are in the parent's coordinates,
// like the rectangle. A text box takes no commands: mouse messages go to its parent's ChildNotification.
// Main thread only.
#include "ZExport.h"
#include "gui/ZGUIStaticControl.h"

#include <cstdint>
#include <string>

class ZAVEX_API ZGUITextBoxBase : public ZGUIStaticControl
{
public:
    // The longest text that typing makes.
    static constexpr size_t MaxTypedLength = 64;

    // Makes its font (the description's font height and width scaled by the GUI scale, Long2nd as weight).
    explicit ZGUITextBoxBase(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUITextBoxBase() override;
    // Background, caret, children, then the text.
    /* 21 */ void Draw(long x, long y) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    using ZGUIStaticControl::operator=;
    using ZGUIStaticControl::Update;

    // True when the text fits the rectangle (or auto-size grew the rectangle to fit it).
    bool SetText(const char* text);
    const char* GetText() const { return m_Text.c_str(); }
    long GetLength() const { return static_cast<long>(m_Text.size()); }
    // Borrowed; the owner changes the buffer whenever it likes and keeps it alive while set (null: the own
    // text again).
    void SetExternText(const char* text) { m_ExternText = text; }
    // The text drawn: the extern text when set, else the own.
    const char* GetShownText() const { return m_ExternText ? m_ExternText : m_Text.c_str(); }
    void SetShowBackground(bool show) { m_ShowBackground = show; }
    bool GetShowBackground() const { return m_ShowBackground; }
    // Text drawing flags (ZGUIFont): 5 centred, 4 left-aligned and vertically centred.
    void SetFormat(long format) { m_Format = static_cast<uint32_t>(format); }
    uint32_t GetFormat() const { return m_Format; }
    void SetAutoSize(bool autoSize) { m_AutoSize = autoSize; }
    // The extents become the rectangle with the text measured into it, reaching the rectangle's bottom.
    void UpdateExtents();
    // Widens and heightens the rectangle to take r when r starts at its top-left corner.
    void Grow(const ZRect& r);
    // A caret below -1 hides it; a selection end below -1 shows a caret two pixels wide at the caret,
    // else the selection from the caret to the selection end (-1: after the last character).
    void SetCaret(long caret, long selectionEnd);
    bool IsCaretShown() const { return m_ShowCaret; }
    const ZRect& GetCaretRect() const { return m_CaretRect; }
    const ZRect& GetExtents() const { return m_Extents; }
    // The character boundary nearest to x (0 to the length), or -1 outside the extents.
    long CharIndexAt(long x, long y);
    // The x of boundary i: the extents' left for 0, their right for -1 or the length and beyond.
    long CharX(long index);
    // Typing: false when the position is past the end or the text would not fit the rectangle (-1: at the
    // end). Boxes that show a number take the character without changing their text.
    bool InsertChar(char c, long position);
    // False when the text is empty or the position is past the end; -1 removes the last character.
    bool DeleteChar(long position);
    // Removes the characters between the two boundaries (-1: the end).
    bool DeleteRange(long a, long b);

protected:
    // The text's extents in this box's font, from the rectangle's top-left corner.
    void Measure(const char* text, ZRect& extents) const;
    // The text of a number: "title = number" while the title is shown, else the number; measured.
    void SetNumberText(const char* number);

    bool m_AutoSize;
    std::string m_Text;
    const char* m_ExternText; // borrowed
    bool m_ShowBackground;
    ZRect m_CaretPicture;
    ZRect m_Extents;
    ZRect m_CaretRect;
    uint32_t m_Format;
    bool m_ShowCaret;
    bool m_ShowsNumber; // set by the instances that format a number
};
