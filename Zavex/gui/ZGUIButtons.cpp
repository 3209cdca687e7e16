// Buttons, check boxes and radio buttons: pictures by state, the fade, the click sound and radio groups.
#include "core/ZClassFarm.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIFont.h"
#include "gui/ZGUIRadioButton.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"
#include "sound/ZSound.h"
#include "sound/ZSoundDriver.h"

#include <algorithm>

namespace {
constexpr uint32_t SoundClassID = 24;

bool IsOneOf(uint32_t type, std::initializer_list<uint32_t> types)
{
    for (uint32_t t : types) {
        if (t == type)
            return true;
    }
    return false;
}
} // namespace

// ---- ZGUIButton

ZGUIButton::ZGUIButton(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
    , m_Pictures{description.RecTexture[0], description.RecTexture[1], description.RecTexture[2],
                 description.RecTexture[3]}
    , m_Pressed(false)
    , m_PreviousPicture(m_CurrentTextureRect)
    , m_Fade(0.0f)
{
    // The farm hands over a reference that the control keeps in m_Sound and the base destructor
    // releases. An object of another class is released at once, because PlayClick casts m_Sound to
    // ZSound without a check.
    ZObject* sound = ZClassFarm::GetInstance().GetObjectA(SoundClassID, "click");
    if (sound && sound->GetClassID() == SoundClassID)
        m_Sound = sound;
    else if (sound)
        sound->Release();
}

ZGUIButton::~ZGUIButton() = default;

// The current picture must be saved before it is replaced. The number counts from 1 and is not
// checked: 4 selects m_Pictures[3], and 0 or 5 would read outside the array.
void ZGUIButton::ShowPicture(int n)
{
    m_PreviousPicture = m_CurrentTextureRect;
    m_Fade = 0.0f;
    m_CurrentTextureRect = m_Pictures[n - 1];
}

void ZGUIButton::PlayClick()
{
    if (m_Sound && SoundDriver)
        SoundDriver->PlaySoundA(static_cast<ZSound*>(m_Sound), false);
}

void ZGUIButton::Update(float& elapsed)
{
    // The time keeps growing once the fade is over. That does no harm, since DrawFaded only
    // compares it with FadeTime and the next change of picture sets it back to zero.
    m_Fade += elapsed;
}

void ZGUIButton::DrawFaded(long x, long y, float divisor)
{
    ZRenderDevice* device = ZGUI::GetDrawDevice();
    ZTexture* texture = GetTexture();
    if (!device || !texture)
        return;
    const long left = m_Rect.MinX + x;
    const long top = m_Rect.MinY + y;
    const long right = m_Rect.MaxX + x;
    const long bottom = m_Rect.MaxY + y;
    ZRect current = m_CurrentTextureRect;
    // The divisor sets how fast the new picture rises. With 0.11, a fade time of 0.055 gives an
    // opacity of 0.5; with 0.23 it gives about 0.24. It must not be below FadeTime, or the opacity
    // would pass 1 before the fade ends.
    if (m_Fade >= FadeTime) {
        device->DrawSprite(texture, left, top, right, bottom, &current, true, 1.0f);
        return;
    }
    ZRect previous = m_PreviousPicture;
    device->DrawSprite(texture, left, top, right, bottom, &previous, true, 1.0f);
    device->DrawSprite(texture, left, top, right, bottom, &current, true, m_Fade / divisor);
}

void ZGUIButton::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    DrawFaded(x, y, FadeTime);
    DrawLabel(x, y);
    // The children come last, so they lie over the picture and the label. They get the button's
    // corner as origin because their rectangles are relative to it.
    DrawChildControls(m_Rect.MinX + x, m_Rect.MinY + y);
}

void ZGUIButton::DrawLabel(long x, long y)
{
    // A shown title is the button's label, drawn over its picture.
    if (m_ShowTitle && m_Title[0] && ZGUI::GetFont()) {
        const ZRect r(static_cast<int32_t>(m_Rect.MinX + x), static_cast<int32_t>(m_Rect.MinY + y),
                      static_cast<int32_t>(m_Rect.MaxX + x), static_cast<int32_t>(m_Rect.MaxY + y));
        ZGUI::GetFont()->DrawText(m_Font, m_Title, r, ZGUIFont::AlignCenter, m_TextColour);
    }
}

bool ZGUIButton::ProcessMessage(ZMessage message)
{
    if (m_Disabled)
        return true;
    bool handled = true;
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
        ShowPicture(4);
        PlayClick();
        break;
    case ZGUIM_LEFTRELEASE:
    case ZGUIM_RIGHTRELEASE:
    case ZGUIM_ENTER:
        ShowPicture(2);
        break;
    case ZGUIM_RIGHTPRESS:
        ShowPicture(4);
        break;
    case ZGUIM_LEAVE:
    case ZGUIM_FOCUSLOST:
        ShowPicture(1);
        break;
    default:
        // These messages change no picture and are only reported as handled. A left drop is not
        // among them, so the result is false and ZGUIControl::HandleMessage then calls
        // EndDrag(true).
        handled = IsOneOf(message.Type, {ZGUIM_LEFTCLICK, ZGUIM_LEFTDRAG, ZGUIM_RIGHTCLICK, ZGUIM_POINTERMOVED,
                                         ZGUIM_DRAGENTER, ZGUIM_DRAGLEAVE});
        break;
    }
    // The base call comes last because it runs the bound callback, which then sees the new
    // picture. As a callback may clear the GUI, only the local result is read afterwards; what the
    // base returns is dropped.
    ZGUIControl::ProcessMessage(message);
    return handled;
}

void ZGUIButton::ResetButton()
{
    m_Fade = 0.0f;
    m_CurrentTextureRect = m_Pictures[0];
    m_PreviousPicture = m_Pictures[0];
    ZGUIControl::ResetButton();
}

// ---- ZGUICheckBox

ZGUICheckBox::ZGUICheckBox(const ZGUI_CONTROL_DESC& description)
    : ZGUIButton(description)
{
    // The base constructor left m_Pressed false, so this counts as a change. No callback is bound
    // yet, so none runs. The previous picture is still picture 1, and the first draws fade from it
    // to picture 4.
    SetPressed(true);
}

ZGUICheckBox::~ZGUICheckBox() = default;

bool ZGUICheckBox::SetPressed(bool pressed)
{
    if (pressed == m_Pressed)
        return false;
    m_Pressed = pressed;
    // The picture is set directly and the fade time is left alone; a caller that wants a fade
    // starts it beforehand, as the click does. These are indices, so 3 and 1 mean pictures 4 and
    // 2.
    m_CurrentTextureRect = m_Pictures[pressed ? 3 : 1];
    RunCallback(ZGUIM_STATECHANGED);
    return true;
}

bool ZGUICheckBox::ProcessMessage(ZMessage message)
{
    if (m_Disabled)
        return true;
    bool handled = true;
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
        ShowPicture(4);
        break;
    case ZGUIM_LEFTCLICK:
        // The old picture is saved first because SetPressed overwrites it. If the press showed
        // picture 4 on a checked box, the click fades from picture 4 to picture 2.
        m_PreviousPicture = m_CurrentTextureRect;
        m_Fade = 0.0f;
        SetPressed(!m_Pressed);
        // Set again because the callback run by SetPressed receives the control and may have
        // changed its picture.
        m_CurrentTextureRect = m_Pictures[m_Pressed ? 3 : 1];
        PlayClick();
        break;
    case ZGUIM_ENTER:
        ShowPicture(m_Pressed ? 4 : 2);
        break;
    case ZGUIM_LEAVE:
        ShowPicture(m_Pressed ? 3 : 1);
        break;
    default:
        // The release follows the click and must leave the picture that the click chose, so it is
        // only accepted here. ZGUIButton would show picture 2 for it.
        handled = IsOneOf(message.Type, {ZGUIM_LEFTRELEASE, ZGUIM_RIGHTPRESS, ZGUIM_RIGHTRELEASE, ZGUIM_FOCUSLOST,
                                         ZGUIM_LEFTDRAG, ZGUIM_RIGHTCLICK, ZGUIM_POINTERMOVED});
        break;
    }
    if (m_ID == 0 && m_Parent)
        m_Parent->ChildNotification(message, this);
    // This skips ZGUIButton::ProcessMessage, which would choose a picture by its own rules and
    // play the sound on the press too.
    ZGUIControl::ProcessMessage(message);
    return handled;
}

// ---- ZGUIRadioButton

ZGUIRadioButton::ZGUIRadioButton(const ZGUI_CONTROL_DESC& description)
    : ZGUIButton(description)
    , m_GroupPressed(nullptr)
    , m_Member(description.MessageParent != nullptr)
    , m_HasMembers(false)
{
    // With a message parent the button is a member and starts unpressed on picture 1. Without one
    // it leads a group: it starts pressed on picture 3 and is itself the group's selection.
    if (m_Member) {
        m_CurrentTextureRect = m_Pictures[0];
    } else {
        m_Pressed = true;
        m_GroupPressed = this;
        m_CurrentTextureRect = m_Pictures[2];
    }
    m_PreviousPicture = m_CurrentTextureRect;
}

ZGUIRadioButton::~ZGUIRadioButton()
{
    // Members belong to their own parents; the leader only lists them. Whichever of a group goes first, the
    // others keep no pointer to it.
    for (ZGUIControl* child : m_Children) {
        if (auto* member = dynamic_cast<ZGUIRadioButton*>(child); member && member->m_MessageParent == this)
            member->m_MessageParent = nullptr;
    }
    m_Children.clear();
    if (auto* leader = dynamic_cast<ZGUIRadioButton*>(m_MessageParent)) {
        auto& members = leader->m_Children;
        members.erase(std::remove(members.begin(), members.end(), this), members.end());
        // The group then has no selection until the next click; the code that switches the old
        // selection off tests for null first.
        if (leader->m_GroupPressed == this)
            leader->m_GroupPressed = nullptr;
        if (leader->m_CaptureChild == this)
            leader->m_CaptureChild = nullptr;
    }
}

void ZGUIRadioButton::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    // The slower rise stops at about half and then jumps to full opacity with the others.
    DrawFaded(x, y, 0.23f);
    // Unlike ZGUIButton::Draw, this does not draw m_Children: they are the members of the group,
    // which their own parents draw.
    DrawLabel(x, y);
}

bool ZGUIRadioButton::SetPressed(bool pressed)
{
    if (pressed == m_Pressed)
        return false;
    m_Pressed = pressed;
    // Switched off, it shows picture 1 and not the pointer-over picture 2 as the check box does,
    // since a click that switches it off lands on another button of the group.
    m_CurrentTextureRect = m_Pictures[pressed ? 3 : 0];
    RunCallback(ZGUIM_STATECHANGED);
    return true;
}

bool ZGUIRadioButton::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC*)
{
    auto* member = dynamic_cast<ZGUIRadioButton*>(control);
    if (!member || member == this || member->GetType() != ZGUI_RADIOBUTTON)
        return false;
    // Only the list entry is made. The member keeps its own m_Parent and no reference is taken, in
    // contrast to ZGUIControl::AddChild.
    m_Children.push_back(member);
    m_HasMembers = true;
    member->m_Member = true;
    return true;
}

bool ZGUIRadioButton::ChildNotification(ZMessage message, ZGUIControl* child)
{
    auto* member = dynamic_cast<ZGUIRadioButton*>(child);
    // A member reports here after its own ProcessMessage has already pressed it. What is left is
    // to switch off the old selection and record the new one; a click on the current selection
    // changes nothing.
    if (message.Type != ZGUIM_LEFTCLICK || !member || member == m_GroupPressed)
        return false;
    if (m_GroupPressed)
        m_GroupPressed->SetPressed(false);
    m_GroupPressed = member;
    if (!m_Member)
        RunCallback(ZGUIM_STATECHANGED);
    return true;
}

bool ZGUIRadioButton::ProcessMessage(ZMessage message)
{
    if (m_Disabled)
        return true;
    bool handled = true;
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
        ShowPicture(4);
        break;
    case ZGUIM_LEFTCLICK:
        // A leader has no message parent to report to, so it moves the selection itself. A member
        // leaves that to the leader's ChildNotification.
        if (!m_Member) {
            if (m_GroupPressed && m_GroupPressed != this)
                m_GroupPressed->SetPressed(false);
            m_GroupPressed = this;
        }
        SetPressed(true);
        ShowPicture(m_Pressed ? 4 : 2);
        break;
    case ZGUIM_ENTER:
        ShowPicture(m_Pressed ? 4 : 2);
        break;
    case ZGUIM_LEAVE:
        ShowPicture(m_Pressed ? 3 : 1);
        break;
    default:
        handled = IsOneOf(message.Type, {ZGUIM_LEFTRELEASE, ZGUIM_RIGHTPRESS, ZGUIM_RIGHTRELEASE, ZGUIM_FOCUSLOST,
                                         ZGUIM_LEFTDRAG, ZGUIM_RIGHTCLICK, ZGUIM_POINTERMOVED});
        break;
    }
    // The base ProcessMessage is not needed for the pointer position, which HandleMessage has
    // already stored or cleared.
    RunCallback(message.Type);
    return handled;
}

void ZGUIRadioButton::SelectIndex(unsigned long index)
{
    // The index counts the members from 0 in the order AddChild listed them. One past the end
    // switches every member off. Callbacks run only for members whose state really changes.
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (auto* member = dynamic_cast<ZGUIRadioButton*>(m_Children[i]))
            member->SetPressed(i == index);
    }
}
