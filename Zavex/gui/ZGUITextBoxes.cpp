// Text boxes and edit boxes: measuring, the watched values, the caret and selection, typing and deleting.
#include "core/ZFloatToInt.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIEditBox.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIFont.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUITextBox.h"
#include "gui/ZGUITextBoxBase.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

using ZGUIGeometry::DrawPart;
using ZGUIGeometry::Moved;
using ZGUIGeometry::PositionX;
using ZGUIGeometry::PositionY;

namespace {
// Edges that touch count as inside, so a text exactly as wide as its box still fits.
bool Contains(const ZRect& outer, const ZRect& inner)
{
    return inner.MinX >= outer.MinX && inner.MaxX <= outer.MaxX && inner.MinY >= outer.MinY && inner.MaxY <= outer.MaxY;
}

} // namespace

// ---- ZGUITextBoxBase

ZGUITextBoxBase::ZGUITextBoxBase(const ZGUI_CONTROL_DESC& description)
    : ZGUIStaticControl(description)
    , m_AutoSize(false)
    , m_Text("Player")
    , m_ExternText(nullptr)
    , m_ShowBackground(false)
    , m_CaretPicture(description.RecTexture[1])
    , m_Extents(description.BoundRect)
    , m_CaretRect(description.BoundRect)
    , m_Format(ZGUIFont::AlignCenter)
    , m_ShowCaret(false)
    , m_ShowsNumber(false)
{
    // The font must be made before the measuring below, which uses m_Font. The sheet's sizes are
    // scaled to the screen first, height by the y scale and width by the x scale.
    if (ZGUIFont* font = ZGUI::GetFont())
        m_Font = font->CreateFont(RoundToInt(static_cast<float>(description.FontHeight) * ZGUI::GetScaleY()),
                                  RoundToInt(static_cast<float>(description.FontWidth) * ZGUI::GetScaleX()),
                                  description.Long2nd);
    Measure(m_Text.c_str(), m_Extents);
}

ZGUITextBoxBase::~ZGUITextBoxBase() = default;

// The callers fill extents with a rectangle before the call, and the measurement replaces it.
// Without a font object the default measure stands in, so sizes exist even then.
void ZGUITextBoxBase::Measure(const char* text, ZRect& extents) const
{
    if (ZGUIFont* font = ZGUI::GetFont())
        font->MeasureText(m_Font, text, extents);
    else
        ZGUIFont::MeasureDefault(text, extents);
}

// The text is stored in every case, null as an empty text. False only tells that it reaches beyond
// a box that may not grow.
bool ZGUITextBoxBase::SetText(const char* text)
{
    m_Text = text ? text : "";
    Measure(m_Text.c_str(), m_Extents);
    if (Contains(m_Rect, m_Extents))
        return true;
    if (!m_AutoSize)
        return false;
    Grow(m_Extents);
    return true;
}

// With the title shown, a title "Speed" and the number "12" give "Speed = 12"; otherwise the
// number stands alone.
void ZGUITextBoxBase::SetNumberText(const char* number)
{
    std::string text = m_ShowTitle ? std::string(m_Title) + " = " + number : std::string(number);
    SetText(text.c_str());
}

// Measures afresh from the control's own rectangle. The bottom edge is then set back to the
// control's, so that CharIndexAt accepts a pointer below the letters but still inside the box.
void ZGUITextBoxBase::UpdateExtents()
{
    m_Extents = m_Rect;
    Measure(m_Text.c_str(), m_Extents);
    m_Extents.MaxY = m_Rect.MaxY;
}

// Moves only the right and bottom edges, and only outwards. A rectangle with another top left
// corner is ignored, since taking its far edges would not give the size of this text.
void ZGUITextBoxBase::Grow(const ZRect& r)
{
    if (r.MinX != m_Rect.MinX || r.MinY != m_Rect.MinY)
        return;
    m_Rect.MaxX = std::max(m_Rect.MaxX, r.MaxX);
    m_Rect.MaxY = std::max(m_Rect.MaxY, r.MaxY);
}

// The order matters: background, caret or selection, child controls, then the text, so the letters
// stay readable on top of a selection.
void ZGUITextBoxBase::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const ZRect r = Moved(m_Rect, x, y);
    if (m_ShowBackground)
        DrawPart(GetTexture(), r, m_CurrentTextureRect);
    if (m_ShowCaret)
        DrawPart(GetTexture(), Moved(m_CaretRect, x, y), m_CaretPicture);
    DrawChildControls(r.MinX, r.MinY);
    if (ZGUIFont* font = ZGUI::GetFont())
        font->DrawText(m_Font, GetShownText(), r, m_Format, m_TextColour);
}

bool ZGUITextBoxBase::ProcessMessage(ZMessage message)
{
    // The names of the profile list act as parts of their radio buttons.
    if (m_Parent && m_Parent == static_cast<ZGUIControl*>(ZGUI::pProfileFrame)) {
        // A name and its button share the same index in the two arrays. The size check keeps an
        // index beyond the buttons from being read.
        const auto it = std::find(std::begin(ZGUI::pProfileText), std::end(ZGUI::pProfileText), this);
        const auto i = static_cast<size_t>(std::distance(std::begin(ZGUI::pProfileText), it));
        ZGUIRadioButton* button = i < std::size(ZGUI::ProfileButtons) ? ZGUI::ProfileButtons[i] : nullptr;
        if (button) {
            if (message.Type == ZGUIM_LEFTCLICK) {
                // All buttons are released before the clicked one is pressed, so one at most stays
                // pressed. The first button is told which one of the group that is.
                for (ZGUIRadioButton* other : ZGUI::ProfileButtons) {
                    if (other)
                        other->SetPressed(false);
                }
                if (ZGUI::ProfileButtons[0])
                    ZGUI::ProfileButtons[0]->SetGroupPressed(button);
                button->SetPressed(true);
            }
            // The button gets each message, not just clicks, as if it had been hit itself. Its
            // answer is dropped, and the name still reports to its own parent below.
            button->ProcessMessage(message);
        }
    }
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
    case ZGUIM_LEFTRELEASE:
    case ZGUIM_LEFTCLICK:
    case ZGUIM_LEFTDRAG:
    case ZGUIM_RIGHTPRESS:
    case ZGUIM_RIGHTRELEASE:
    case ZGUIM_RIGHTCLICK:
    case ZGUIM_RIGHTDRAG:
        // These mouse messages count as handled even when there is no parent to tell. Double
        // clicks and drops are not in the list and are answered with false.
        if (m_Parent)
            m_Parent->ChildNotification(message, this);
        return true;
    default:
        return false;
    }
}

// An index names the gap before that character and -1 the end of the text; a caret below -1 hides
// the picture. With CharX at 40 a plain caret spans 39 to 41, and a selection that ends at 70
// spans 39 to 71.
void ZGUITextBoxBase::SetCaret(long caret, long selectionEnd)
{
    if (caret < -1) {
        m_ShowCaret = false;
        return;
    }
    m_ShowCaret = true;
    m_CaretRect.MinX = static_cast<int32_t>(CharX(caret) - 1);
    m_CaretRect.MaxX = selectionEnd >= -1 ? static_cast<int32_t>(CharX(selectionEnd) + 1) : m_CaretRect.MinX + 2;
}

// Refreshes the extents first, so the answer fits a text that was just edited. An inner index is
// found by measuring the characters before it: index 3 of "Player" gives the right edge of "Pla".
long ZGUITextBoxBase::CharX(long index)
{
    UpdateExtents();
    if (index == -1 || index >= GetLength())
        return m_Extents.MaxX;
    if (index <= 0)
        return m_Extents.MinX;
    ZRect prefix = m_Extents;
    Measure(m_Text.substr(0, static_cast<size_t>(index)).c_str(), prefix);
    return prefix.MaxX;
}

// Finds the gap between characters nearest to the pointer. Outside the text it answers -1, which
// the caret code reads as the end. It relies on the extents as last measured and does not refresh
// them.
long ZGUITextBoxBase::CharIndexAt(long x, long y)
{
    if (x < m_Extents.MinX || x > m_Extents.MaxX || y < m_Extents.MinY || y > m_Extents.MaxY)
        return -1;
    const long length = GetLength();
    const long width = m_Extents.MaxX - m_Extents.MinX;
    const auto right = [this](long count) {
        ZRect prefix = m_Extents;
        Measure(m_Text.substr(0, static_cast<size_t>(count)).c_str(), prefix);
        return static_cast<long>(prefix.MaxX);
    };
    // First guess, as if all characters were equally wide: 10 characters from 100 to 200 and x at
    // 137 give 37 * 10 / 100 = 3. An empty width would divide by zero, so it starts at 0.
    long i = width != 0 ? std::clamp((x - m_Extents.MinX) * length / width, 0L, length) : 0;
    long low = i;
    long high = i;
    long last = i;
    // Letters differ in width, so the guess is walked until two neighbouring edges enclose x. If
    // edge 3 is at 130 and edge 4 at 142, x at 137 ends with low 3 and high 4.
    if (right(i) < x) {
        while (i < length && right(i) < x)
            ++i;
        low = std::max(0L, i - 1);
        high = i;
        last = high;
    } else {
        while (i > 0 && right(i) >= x)
            --i;
        low = i;
        high = std::min(length, i + 1);
        last = low;
    }
    if (low == high)
        return low;
    // Both sides are doubled so that no half pixel is lost in a division. With edges 130 and 142
    // and x at 137, 274 is above 272, so the answer is 4. An exact tie keeps the side where the
    // walk stopped.
    const long twiceMiddle = right(low) + right(high);
    if (2 * x < twiceMiddle)
        return low;
    if (2 * x > twiceMiddle)
        return high;
    return last;
}

bool ZGUITextBoxBase::InsertChar(char c, long position)
{
    if (position > GetLength() || position < -1)
        return false;
    if (m_ShowsNumber)
        return true;
    // The character is tried at the end of the text, wherever it is meant to go, and taken off
    // again if the text would then leave the box.
    m_Text.push_back(c);
    ZRect measured = m_Rect;
    Measure(m_Text.c_str(), measured);
    if (!Contains(m_Rect, measured)) {
        m_Text.pop_back();
        return false;
    }
    // The trial character is removed and put in its real place: "Ab" with x at 1 becomes "Abx",
    // "Ab" and then "Axb". A position equal to the length is still valid.
    if (position >= 0) {
        m_Text.pop_back();
        m_Text.insert(m_Text.begin() + position, c);
        UpdateExtents();
    } else {
        m_Extents = measured;
    }
    return true;
}

// Removes the character at the position; -1 and the length both mean the last one. The test for an
// empty text must come first, because pop_back on an empty string is undefined.
bool ZGUITextBoxBase::DeleteChar(long position)
{
    const long length = GetLength();
    if (length == 0 || position > length || position < -1)
        return false;
    if (position == -1 || position == length)
        m_Text.pop_back();
    else
        m_Text.erase(static_cast<size_t>(position), 1);
    UpdateExtents();
    return true;
}

// The ends may come in either order, and the higher one is not removed itself: with 6 characters,
// -1 and 2 remove indices 2 to 5. Equal ends remove one character. The extents are left alone
// here; the edit box calls SetCaret afterwards, which measures again.
bool ZGUITextBoxBase::DeleteRange(long a, long b)
{
    if (a == b)
        return DeleteChar(a);
    const long length = GetLength();
    if (a == -1)
        a = length;
    else if (b == -1)
        b = length;
    const long from = std::clamp(std::min(a, b), 0L, length);
    const long to = std::clamp(std::max(a, b), 0L, length);
    m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    return true;
}

// ---- ZGUITextBox<N>

template <int N>
ZGUITextBox<N>::ZGUITextBox(const ZGUI_CONTROL_DESC& description)
    : ZGUITextBoxBase(description)
    , m_Bound(nullptr)
    , m_Cached{}
{
    // Set in the body, after the base constructor has cleared it. InsertChar reads it and leaves
    // the text of a number box as it is.
    m_ShowsNumber = N >= 3;
}

template <int N> ZGUITextBox<N>::~ZGUITextBox() = default;

// The branches are chosen at compile time, because the type of m_Cached depends on N and a branch
// for another type need not compile. Kind 2 stores its text without measuring it.
template <int N> void ZGUITextBox<N>::ShowValue()
{
    if constexpr (N <= 1) {
        SetText(m_Cached);
    } else if constexpr (N == 2) {
        m_Text = m_Cached ? m_Cached : "";
    } else {
        // snprintf cuts the text to the buffer, so a huge value cannot overrun it. The %f form has
        // six decimals: 2.5 is shown as 2.500000.
        char number[64];
        if constexpr (N == 3)
            std::snprintf(number, sizeof(number), "%ld", m_Cached);
        else if constexpr (N == 4)
            std::snprintf(number, sizeof(number), "%lu", m_Cached);
        else
            std::snprintf(number, sizeof(number), "%f", static_cast<double>(m_Cached));
        SetNumberText(number);
    }
}

// Keeps the pointer, so the value must live as long as it is bound. Null ends the watching and
// leaves the last text standing.
template <int N> void ZGUITextBox<N>::BindValue(ValueType* value)
{
    m_Bound = value;
    if (!value)
        return;
    m_Cached = *value;
    ShowValue();
}

template <int N> void ZGUITextBox<N>::Update(float&)
{
    // The text is rebuilt only when the value differs from the copy last shown, so formatting and
    // measuring are not repeated on every update.
    if (m_Bound && *m_Bound != m_Cached) {
        m_Cached = *m_Bound;
        ShowValue();
    }
}

// The member templates are defined in this source file, so other files can link only the kinds
// instantiated here. A new N needs its own line.
template class ZGUITextBox<0>;
template class ZGUITextBox<1>;
template class ZGUITextBox<2>;
template class ZGUITextBox<3>;
template class ZGUITextBox<4>;
template class ZGUITextBox<5>;

// ---- ZGUIEditBoxBase

ZGUIEditBoxBase::ZGUIEditBoxBase(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
    , m_Editing(false)
    , m_Caret(-1)
    , m_SelectionEnd(-1)
    , m_TextBox(nullptr)
    , m_OwnsTextBox(false)
{}

ZGUIEditBoxBase::~ZGUIEditBoxBase()
{
    // Only a box that AddChild refused in AttachTextBox is released here.
    if (m_OwnsTextBox && m_TextBox)
        m_TextBox->Release();
}

// The second rectangle becomes the text box's place and the third picture its background. The
// second picture stays where it is, and the text box's constructor takes it as the caret picture.
ZGUI_CONTROL_DESC ZGUIEditBoxBase::TextBoxDescription(const ZGUI_CONTROL_DESC& description)
{
    ZGUI_CONTROL_DESC copy = description;
    copy.BoundRect = description.SecRect;
    copy.RecTexture[0] = description.RecTexture[2];
    copy.Parent = this;
    // The text box reports to its parent, this edit box, by itself.
    copy.MessageParent = nullptr;
    return copy;
}

// The box must not be null. Its background stays off until a click starts the editing.
void ZGUIEditBoxBase::AttachTextBox(ZGUITextBoxBase* box)
{
    m_TextBox = box;
    if (!AddChild(box, nullptr))
        m_OwnsTextBox = true;
    box->SetShowBackground(false);
}

void ZGUIEditBoxBase::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const ZRect r = Moved(m_Rect, x, y);
    DrawPart(GetTexture(), r, m_CurrentTextureRect);
    DrawChildControls(r.MinX, r.MinY);
}

void ZGUIEditBoxBase::Update(float&) {}

// A click starts editing; from then on a press places the caret and a drag moves the selection's
// other end while m_Caret stays as the anchor. Messages from other children are ignored but count
// as handled.
bool ZGUIEditBoxBase::ChildNotification(ZMessage message, ZGUIControl* child)
{
    if (child != m_TextBox || !m_TextBox)
        return true;
    const long x = PositionX(message.Param1);
    const long y = PositionY(message.Param1);
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
        if (m_Editing) {
            // Both ends are set together, which clears an old selection. The -2 asks SetCaret for
            // a plain caret.
            m_Caret = m_SelectionEnd = static_cast<int32_t>(m_TextBox->CharIndexAt(x, y));
            m_TextBox->SetCaret(m_Caret, -2);
        }
        break;
    case ZGUIM_LEFTCLICK:
        if (!m_Editing) {
            m_TextBox->SetShowBackground(true);
            if (m_GUI)
                m_GUI->TakeFocus(this);
            m_TextBox->SetFormat(ZGUIFont::AlignVCenter);
            m_TextBox->SetCaret(-1, -2);
            m_Editing = true;
        }
        break;
    case ZGUIM_LEFTDRAG:
        if (m_Editing) {
            m_SelectionEnd = static_cast<int32_t>(m_TextBox->CharIndexAt(x, y));
            m_TextBox->SetCaret(m_Caret, m_SelectionEnd);
        }
        break;
    default:
        break;
    }
    return true;
}

bool ZGUIEditBoxBase::ProcessMessage(ZMessage message)
{
    switch (message.Type) {
    case ZGUIM_LEFTCLICK:
        return true;
    case ZGUIM_CHARACTER:
        // Characters that arrive outside editing are consumed without effect.
        if (m_Editing)
            OnChar(static_cast<char>(message.Param1 & 0xFF));
        return true;
    case ZGUIM_FOCUSLOST:
        if (m_TextBox) {
            m_TextBox->SetShowBackground(false);
            m_TextBox->SetFormat(ZGUIFont::AlignVCenter);
            // A caret of -2 hides the caret picture. The typed text stays.
            m_TextBox->SetCaret(-2, -2);
        }
        m_Editing = false;
        return true;
    case ZGUIM_KEYPRESSED:
        break;
    default:
        return false;
    }
    if (!m_TextBox)
        return false;
    const long length = m_TextBox->GetLength();
    bool result = true;
    // Only the key code is compared, so Home with a modifier held acts like Home alone.
    switch (ZGUIShortcutKey(message.Param2)) {
    case KeyHome:
        m_Caret = m_SelectionEnd = 0;
        break;
    case KeyLeft:
        if (m_Caret != 0) {
            // The end mark -1 becomes a real index: with 6 characters the caret goes to 5. In an
            // empty text the result is -1 again, still the end.
            m_Caret = m_Caret == -1 ? static_cast<int32_t>(length - 1) : m_Caret - 1;
            m_SelectionEnd = m_Caret;
        }
        break;
    case KeyRight:
        // At -1 the caret is already at the end. It may reach the length itself, which CharX also
        // treats as the end.
        if (m_Caret != -1 && m_Caret < length)
            ++m_Caret;
        m_SelectionEnd = m_Caret;
        break;
    case KeyEnd:
        m_Caret = m_SelectionEnd = -1;
        break;
    case KeyDelete:
        if (m_Caret == m_SelectionEnd) {
            result = m_TextBox->DeleteChar(m_Caret);
        } else {
            result = m_TextBox->DeleteRange(m_Caret, m_SelectionEnd);
            // The lower end is where the removed range began. If one end was -1, the range ran to
            // the end of the text, so -1 is right as well.
            m_Caret = std::min(m_Caret, m_SelectionEnd);
        }
        m_SelectionEnd = m_Caret;
        break;
    default:
        return false;
    }
    m_TextBox->SetCaret(m_Caret, m_SelectionEnd);
    return result;
}

// Handles backspace (8), Enter (13) and Escape (27), and inserts any other character. A selection
// is removed first, so typing replaces it.
bool ZGUIEditBoxBase::OnChar(char c)
{
    if (!m_TextBox)
        return false;
    bool result = false;
    if (c == 8) {
        if (m_Caret != 0) {
            if (m_Caret == m_SelectionEnd) {
                // The caret steps back before the deletion: in "Player" with the caret at 3 it
                // goes to 2 and "a" is removed. At -1 it stays, and DeleteChar takes the last
                // character.
                if (m_Caret != -1)
                    --m_Caret;
                result = m_TextBox->DeleteChar(m_Caret);
            } else {
                result = m_TextBox->DeleteRange(m_Caret, m_SelectionEnd);
                m_Caret = std::min(m_Caret, m_SelectionEnd);
            }
        }
        m_SelectionEnd = m_Caret;
    } else if (c == 13 || c == 27) {
        // Enter and Escape both end the editing in the same way as a lost focus, and both keep the
        // text.
        ProcessMessage(ZMessage{ZGUIM_FOCUSLOST, 0, 0});
        return false;
    } else {
        if (m_Caret != m_SelectionEnd) {
            result = m_TextBox->DeleteRange(m_Caret, m_SelectionEnd);
            m_Caret = std::min(m_Caret, m_SelectionEnd);
        }
        // The length is tested after the selection is gone, so replacing characters works in a
        // full box too.
        if (static_cast<size_t>(m_TextBox->GetLength()) < ZGUITextBoxBase::MaxTypedLength) {
            const bool inserted = m_TextBox->InsertChar(c, m_Caret);
            result = inserted || result;
            if (inserted && m_Caret != -1)
                ++m_Caret;
        }
        m_SelectionEnd = m_Caret;
    }
    m_TextBox->SetCaret(m_Caret, m_SelectionEnd);
    // The profile screen offers "create" while a name is typed and a profile place is free.
    if (ZGUIControl* create = ZGUI::ProfileCreate) {
        create->Show(false);
        // A place is free when its button exists but is hidden.
        const bool freePlace = std::any_of(std::begin(ZGUI::ProfileButtons), std::end(ZGUI::ProfileButtons),
                                           [](const ZGUIRadioButton* b) { return b && !b->IsVisible(); });
        if (m_TextBox->GetLength() != 0 && freePlace)
            create->Show(true);
    }
    return result;
}
