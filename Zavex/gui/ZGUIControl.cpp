/*
 * Implements the behaviour common to all controls, which form a tree with rectangles relative to
 * the parent. HandleMessage translates a message into the control's coordinates and passes it to
 * the child under the pointer; where no child takes it, ProcessMessage runs the bound callback.
 * Drawing walks the same tree, each level adding its corner. A callback may clear the whole GUI,
 * so HandleMessage compares ZGUI's clear count after the calls that can run one and leaves at once
 * if it changed. Move only arms a movement, which AnimateMovement then carries out step by step.
 */
#include "gui/ZGUIControl.h"

#include "core/ZClassFarm.h"
#include "core/ZFloatToInt.h"
#include "core/ZLog.h"
#include "core/ZMessagePacket.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIFont.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIScene.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"

#include <algorithm>
#include <cstring>

using ZGUIGeometry::PositionX;
using ZGUIGeometry::PositionY;
using ZGUIGeometry::Relative;

namespace {
// Text that does not fit is cut: a size of 8 keeps seven characters and the terminator. Null
// counts as empty text. The size must be at least 1, or the subtraction would wrap round.
void CopyText(char* to, size_t size, const char* from)
{
    const char* text = from ? from : "";
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(to, text, length);
    to[length] = '\0';
}

void DropReference(ZObject*& object)
{
    if (object) {
        // The pointer is cleared before the release, so code that the release runs finds null and
        // not an object being destroyed.
        ZObject* released = object;
        object = nullptr;
        released->Release();
    }
}

bool IsDragMessage(uint32_t type)
{
    return type == ZGUIM_LEFTDRAG || type == ZGUIM_RIGHTDRAG;
}

bool GUIDragging(const ZGUI* gui)
{
    return gui && const_cast<ZGUI*>(gui)->GetDrag().IsActive();
}
} // namespace

// The description's parent is only remembered; the parent's list is filled by AddChild. The
// movement state starts at 0, from which Move starts nothing: it needs -1 or -2.
ZGUIControl::ZGUIControl(const ZGUI_CONTROL_DESC& description)
    : m_Title{}
    , m_ToolTip{}
    , m_PointerX(-1)
    , m_PointerY(-1)
    , m_ID(0)
    , m_Rect(description.BoundRect)
    , m_TextureName{}
    , m_Texture(nullptr)
    , m_CurrentTextureRect(description.RecTexture[0])
    , m_DisabledTextureRect(description.RecTexture[0])
    , m_Visible(true)
    , m_Disabled(false)
    , m_ShowTitle(false)
    , m_CustomData(nullptr)
    , m_Parent(description.Parent)
    , m_MessageParent(description.MessageParent)
    , m_CaptureChild(nullptr)
    , m_MovesWhenDragged(false)
    , m_Sound(nullptr)
    , m_GUI(description.GUI)
    , m_Callbacks{}
    , m_Font(0)
    , m_TextColour(description.FontColor)
    , m_Dragging(false)
    , m_Selected(false)
    , m_DragOpacity(0.5f)
    , m_Desc(description)
    , m_MovementDuration(0.3f)
    , m_MovementState(0)
    , m_MovementElapsed(0.0f)
    , m_MovementOffsetX(0)
    , m_MovementOffsetY(0)
{
    CopyText(m_Title, sizeof(m_Title), description.Title);
    // Only the name is taken here. UpdateTexture fetches the texture itself, and until then Draw
    // leaves the picture out.
    CopyText(m_TextureName, sizeof(m_TextureName), description.Texture);
}

ZGUIControl::~ZGUIControl()
{
    ZGUI::ForgetControl(this);
    // A radio button's children are the other members of its group, owned by their own parents.
    if (GetType() != ZGUI_RADIOBUTTON) {
        std::vector<ZGUIControl*> children;
        // Both lists are moved into locals before the releases, so code run by a child's
        // destruction cannot change the list being walked.
        children.swap(m_Children);
        for (ZGUIControl* control : children)
            control->Release();
        std::vector<ZGUIControl*> clones;
        clones.swap(m_Clones);
        for (ZGUIControl* control : clones) {
            // A clone that was given a parent is released by that parent as its child. Only a
            // clone still without one is released through this list.
            if (!control->m_Parent)
                control->Release();
        }
    }
    m_Children.clear();
    m_Clones.clear();
    DropReference(m_Texture);
    DropReference(m_Sound);
}

// The packet is changed in place on the way down and put back before returning, so the parent can
// go on with its own coordinates. ProcessMessage gets the untouched copy, with positions relative
// to the parent; children and the message parent get the translated packet.
bool ZGUIControl::HandleMessage(ZMessagePacket* packet)
{
    // A hidden control still hears that the pointer left it: what it was over must not keep that look for
    // when it is shown again.
    if (!packet || (!m_Visible && packet->Message.Type != ZGUIM_LEAVE))
        return false;
    const ZMessage incoming = packet->Message;
    // A changed count means that this control may no longer exist. After that neither its members
    // nor the packet are touched, so those exits skip restore.
    const uint32_t clearCount = ZGUI::GetClearCount();
    const auto cleared = [clearCount] { return ZGUI::GetClearCount() != clearCount; };
    ZMessage& message = packet->Message;
    const auto restore = [&] {
        message.Param1 = incoming.Param1;
        message.Param2 = incoming.Param2;
        message.Type = incoming.Type;
    };
    // For a control at 100, 50 the position 130, 60 becomes 30, 10. A drag carries a second
    // position in Param2, which has to be shifted alike to keep the difference between the two.
    message.Param1 = Relative(incoming.Param1, m_Rect.MinX, m_Rect.MinY);
    if (IsDragMessage(incoming.Type))
        message.Param2 = Relative(incoming.Param2, m_Rect.MinX, m_Rect.MinY);
    const int32_t x = PositionX(message.Param1);
    const int32_t y = PositionY(message.Param1);
    const uint32_t type = incoming.Type;

    // The pointer left this control, so it left the child it was over too, wherever it is now.
    if (type == ZGUIM_LEAVE) {
        m_PointerX = -1;
        m_PointerY = -1;
        if (ZGUIControl* capture = m_CaptureChild) {
            // The capture is dropped before the child is told, and the child hears of the leave
            // before this control does.
            m_CaptureChild = nullptr;
            capture->HandleMessage(packet);
            if (cleared())
                return true;
        }
        const bool handled = ProcessMessage(incoming);
        if (cleared())
            return true;
        if (m_MessageParent) {
            m_MessageParent->ChildNotification(message, this);
            if (cleared())
                return true;
        }
        restore();
        return handled;
    }

    // A click is not passed on to children. Each level makes its child's click from the release
    // that follows, so for a button inside a panel the panel is clicked first, then gets the
    // release and from it clicks the button.
    if (type == ZGUIM_LEFTCLICK || type == ZGUIM_RIGHTCLICK) {
        ProcessMessage(incoming);
        if (cleared())
            return true;
        if (m_MessageParent) {
            m_MessageParent->ChildNotification(message, this);
            if (cleared())
                return true;
        }
        restore();
        return true;
    }

    // This comes before the IsInside test below, so a captured child keeps getting the drag when
    // the pointer has run outside its rectangle.
    if (IsDragMessage(type) && m_CaptureChild) {
        m_CaptureChild->HandleMessage(packet);
        if (cleared())
            return true;
        restore();
        return true;
    }

    if (m_CaptureChild) {
        ZGUIControl* capture = m_CaptureChild;
        if (capture->IsInside(x, y)) {
            // The child gets the click first and the release after it. Only the type has to be set
            // back in between, as the child restores the positions itself.
            if (type == ZGUIM_LEFTRELEASE || type == ZGUIM_RIGHTRELEASE) {
                message.Type = type == ZGUIM_LEFTRELEASE ? ZGUIM_LEFTCLICK : ZGUIM_RIGHTCLICK;
                capture->HandleMessage(packet);
                if (cleared())
                    return true;
                message.Type = type;
            }
            capture->HandleMessage(packet);
            if (cleared())
                return true;
            restore();
            return true;
        }
        // The pointer is outside the captured child, which must hear that before the search below
        // offers the same message to others. One move from button A to button B thus sends A a
        // leave, then B the move and an enter.
        message.Type = GUIDragging(m_GUI) ? ZGUIM_DRAGLEAVE : ZGUIM_LEAVE;
        capture->HandleMessage(packet);
        if (cleared())
            return true;
        message.Type = type;
        m_CaptureChild = nullptr;
    }

    bool handled = false;
    bool childTook = false;
    // Children are drawn from first to last, so the search runs backwards to find the topmost one.
    // Only that child gets the message.
    for (size_t i = m_Children.size(); i-- > 0;) {
        ZGUIControl* child = m_Children[i];
        if (!child->IsVisible() || !child->IsInside(x, y))
            continue;
        childTook = true;
        handled = true;
        // Set before the call, so that a handler which removes the child also clears the capture
        // through RemoveChild.
        m_CaptureChild = child;
        child->HandleMessage(packet);
        if (cleared())
            return true;
        // The child is used again only while it is still the captured one. The enter is sent for a
        // pointer move alone; a press that captures a child brings none.
        if (m_CaptureChild == child && type == ZGUIM_POINTERMOVED) {
            message.Type = GUIDragging(m_GUI) ? ZGUIM_DRAGENTER : ZGUIM_ENTER;
            child->HandleMessage(packet);
            if (cleared())
                return true;
            message.Type = type;
        } else if (m_CaptureChild != child) {
            m_CaptureChild = nullptr;
        }
        break;
    }

    if (!childTook) {
        if (type == ZGUIM_LEFTDRAG && m_MovesWhenDragged && m_GUI) {
            m_GUI->GetDrag().BeginDrag(this, 0);
            // With 35, 12 in Param1 and 30, 10 in Param2 the rectangle moves by 5, 2 and keeps its
            // size. ProcessMessage is not called on this path, so no drag callback runs.
            const int32_t dx = PositionX(message.Param1) - PositionX(message.Param2);
            const int32_t dy = PositionY(message.Param1) - PositionY(message.Param2);
            m_Rect.MinX += dx;
            m_Rect.MaxX += dx;
            m_Rect.MinY += dy;
            m_Rect.MaxY += dy;
            handled = true;
        } else {
            // The control under the pointer knows where the pointer is, whatever its type does with the
            // message: its tool tip shows.
            if (type == ZGUIM_POINTERMOVED || type == ZGUIM_ENTER) {
                m_PointerX = x;
                m_PointerY = y;
            }
            handled = ProcessMessage(incoming);
            if (cleared())
                return true;
            // The drag is ended by the control that processed the drop itself; a parent whose
            // child took the message does not get here. EndDrag receives true when the drop was
            // not handled.
            if ((type == ZGUIM_LEFTDROP || type == ZGUIM_RIGHTDROP) && m_GUI)
                m_GUI->GetDrag().EndDrag(!handled);
        }
    }

    // The message parent hears of the message after the control has dealt with it, also when a
    // child found by the search took it. Messages passed to an already captured child return
    // earlier and are not reported.
    if (m_MessageParent) {
        m_MessageParent->ChildNotification(message, this);
        if (cleared())
            return true;
    }
    restore();
    return handled;
}

void ZGUIControl::Show(bool show)
{
    m_Visible = show;
}

void ZGUIControl::ShowTitle(bool show)
{
    m_ShowTitle = show;
}

void ZGUIControl::SetExternValue(long*, int) {}

void ZGUIControl::SetExternValue(float*, int) {}

bool ZGUIControl::operator<(const ZGUIControl& other) const
{
    return m_ID < other.m_ID;
}

bool ZGUIControl::operator>(const ZGUIControl& other) const
{
    return m_ID > other.m_ID;
}

ZGUIControl* ZGUIControl::GetChild(unsigned long index)
{
    return index < m_Children.size() ? m_Children[index] : nullptr;
}

ZGUIControl* ZGUIControl::GetChild(const char* title)
{
    if (!title)
        return nullptr;
    // Only direct children are searched, and of several with the same title the first one is
    // returned.
    for (ZGUIControl* child : m_Children) {
        if (std::strcmp(child->m_Title, title) == 0)
            return child;
    }
    return nullptr;
}

void ZGUIControl::ResetTexture()
{
    m_CurrentTextureRect = m_Desc.RecTexture[0];
}

ZGUIControl* ZGUIControl::Clone()
{
    if (!m_GUI)
        return nullptr;
    // The copy is made from the stored description, so a title or position changed since then is
    // not carried over. The first clone gets number 0 in its id, the second 1.
    ZGUI_CONTROL_DESC description = m_Desc;
    ZGUIControl* clone = m_GUI->CreateControl(description);
    if (!clone)
        return nullptr;
    clone->SetID(ZGUI::MakeControlID(false, m_Desc.ControlType, static_cast<uint32_t>(m_Clones.size())));
    // The constructor copied the parent from the description. Cleared, the clone hangs free until
    // AddChild places it, and this control releases it if that never happens.
    clone->m_Parent = nullptr;
    m_Clones.push_back(clone);
    return clone;
}

void ZGUIControl::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const ZRect r(static_cast<int32_t>(m_Rect.MinX + x), static_cast<int32_t>(m_Rect.MinY + y),
                  static_cast<int32_t>(m_Rect.MaxX + x), static_cast<int32_t>(m_Rect.MaxY + y));
    ZTexture* texture = GetTexture();
    // A picture box shows its custom data in place of its own texture. The cast is unchecked, so
    // the data must point to a ZTexture.
    if (GetType() == ZGUI_PICTUREBOX && m_CustomData)
        texture = static_cast<ZTexture*>(m_CustomData);
    ZRenderDevice* device = ZGUI::GetDrawDevice();
    // Without a device or texture only the picture is missing; the title and the children are
    // still drawn.
    if (device && texture) {
        ZRect source = m_CurrentTextureRect;
        device->DrawSprite(texture, r.MinX, r.MinY, r.MaxX, r.MaxY, &source, true, m_Dragging ? m_DragOpacity : 1.0f);
    }
    if (m_ShowTitle && m_Title[0] && ZGUI::GetFont())
        ZGUI::GetFont()->DrawText(m_Font, m_Title, r, ZGUIFont::AlignCenter, m_TextColour);
    DrawChildControls(r.MinX, r.MinY);
}

void ZGUIControl::DrawChildControls(long x, long y)
{
    if (m_Children.empty())
        return;
    // All children are drawn before the first tool tip, so that no sibling covers a tip.
    for (ZGUIControl* child : m_Children)
        child->Draw(x, y);
    ZGUIScene* scene = ZGUI::GetScene();
    ZGUIFont* font = ZGUI::GetFont();
    if (!scene || !font)
        return;
    const long cursorX = scene->GetCursorX();
    const long cursorY = scene->GetCursorY();
    for (ZGUIControl* child : m_Children) {
        if (!child->m_ToolTip[0] || child->m_PointerX == -1 || child->m_PointerY == -1 || !child->m_Visible)
            continue;
        ZRect screen;
        child->GetAbsolutePosition(screen);
        // The stored pointer position changes only with messages, so the cursor is tested again
        // against the child's present place on the screen.
        if (!screen.IsInside(static_cast<int32_t>(cursorX), static_cast<int32_t>(cursorY)))
            continue;
        // At scale 1, with the cursor at x 400 and a child 100 wide, the tip starts at 400 - 100 +
        // 32 = 332.
        font->DrawToolTip(child->m_ToolTip, cursorX - child->GetWidth() + FloatToInt(32.0f * ZGUI::GetScaleX()),
                          cursorY - child->GetHeight() + FloatToInt(32.0f * ZGUI::GetScaleY()), 0x9FAF7F1Fu,
                          0xFFF0F0FFu);
    }
}

bool ZGUIControl::ChildNotification(ZMessage, ZGUIControl*)
{
    return false;
}

void ZGUIControl::UpdateChildControls(float& elapsed)
{
    // The size is read again at each step, so a child added during an update does not break the
    // loop. All children share one elapsed value, and a change made to it reaches those after.
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->Update(elapsed);
}

bool ZGUIControl::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC*)
{
    // A control that reports to a message parent takes no children.
    if (!control || control == this || m_MessageParent)
        return false;
    // No reference is added, yet the destructor releases each child, so the list takes over the
    // caller's reference. A control that has another parent must be removed there first, or both
    // would release it.
    control->m_Parent = this;
    m_Children.push_back(control);
    return true;
}

bool ZGUIControl::RemoveChild(ZGUIControl* control)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), control);
    if (it == m_Children.end())
        return false;
    m_Children.erase(it);
    // The capture is dropped whichever child was removed; the next message finds the child under
    // the pointer again. Nothing is released here, so the reference goes back to the caller.
    m_CaptureChild = nullptr;
    control->m_Parent = nullptr;
    return true;
}

bool ZGUIControl::ProcessMessage(ZMessage message)
{
    if (message.Type == ZGUIM_POINTERMOVED || message.Type == ZGUIM_ENTER) {
        m_PointerX = PositionX(message.Param1);
        m_PointerY = PositionY(message.Param1);
    } else if (message.Type == ZGUIM_LEAVE) {
        m_PointerX = -1;
        m_PointerY = -1;
    }
    return RunCallback(message.Type);
}

bool ZGUIControl::RunCallback(uint32_t type)
{
    if (type >= static_cast<uint32_t>(ZGUI_MESSAGE_TYPE_COUNT) || !m_Callbacks[type])
        return false;
    // The callback may clear the GUI, so no member is read after it.
    m_Callbacks[type](this);
    return true;
}

void ZGUIControl::UpdateTexture()
{
    if (m_TextureName[0]) {
        // The old texture goes before the lookup. If that fails, the control is left without a
        // texture and not with an outdated one. An empty name leaves the present texture in place.
        DropReference(m_Texture);
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, m_TextureName);
        if (object && object->GetClassID() == ZTexture::ClassID)
            m_Texture = object;
        else {
            if (object)
                object->Release();
            ZLog::ReportError("GUI control \"%s\": texture \"%s\" not found", m_Title, m_TextureName);
        }
    }
    for (ZGUIControl* child : m_Children)
        child->UpdateTexture();
}

ZTexture* ZGUIControl::GetTexture() const
{
    return static_cast<ZTexture*>(m_Texture);
}

bool ZGUIControl::IsInside(long x, long y)
{
    // The position is in the parent's coordinates and both edges count: a control from 10 to 20
    // takes 10 and 20 alike. A hidden control contains no point.
    return m_Visible && x >= m_Rect.MinX && x <= m_Rect.MaxX && y >= m_Rect.MinY && y <= m_Rect.MaxY;
}

void ZGUIControl::ResetButton()
{
    for (ZGUIControl* child : m_Children)
        child->ResetButton();
}

void ZGUIControl::SetDisabled(bool disabled)
{
    m_Disabled = disabled;
    m_CurrentTextureRect = disabled ? m_DisabledTextureRect : m_Desc.RecTexture[0];
}

bool ZGUIControl::SetSelection(bool selected)
{
    // True means that the selection was already as asked, the reverse of SetPressed, which returns
    // true on a change.
    const bool same = selected == m_Selected;
    m_Selected = selected;
    return same;
}

void ZGUIControl::SetToolTip(const char* text)
{
    CopyText(m_ToolTip, sizeof(m_ToolTip), text);
}

void ZGUIControl::SetTitle(const char* text)
{
    CopyText(m_Title, sizeof(m_Title), text);
}

ZGUICALLBACK ZGUIControl::GetCallback(ZGUI_MESSAGE_TYPE type) const
{
    return type >= 0 && type < ZGUI_MESSAGE_TYPE_COUNT ? m_Callbacks[type] : nullptr;
}

void ZGUIControl::GetAbsolutePosition(ZRect& rect) const
{
    rect = m_Rect;
    if (!m_Parent)
        return;
    ZRect parent;
    m_Parent->GetAbsolutePosition(parent);
    // The corners of all ancestors are added up. A parent at 100, 50 and a control from 10, 20 to
    // 60, 40 give 110, 70 to 160, 90.
    rect = ZRect(parent.MinX + m_Rect.MinX, parent.MinY + m_Rect.MinY, parent.MinX + m_Rect.MaxX,
                 parent.MinY + m_Rect.MaxY);
}

long ZGUIControl::GetScreenX() const
{
    long x = 0;
    for (const ZGUIControl* c = this; c; c = c->m_Parent)
        x += c->m_Rect.MinX;
    return x;
}

long ZGUIControl::GetScreenY() const
{
    long y = 0;
    for (const ZGUIControl* c = this; c; c = c->m_Parent)
        y += c->m_Rect.MinY;
    return y;
}

ZGUIControl* ZGUIControl::GetFirstHangingClone() const
{
    for (ZGUIControl* clone : m_Clones) {
        if (!clone->m_Parent)
            return clone;
    }
    return nullptr;
}

bool ZGUIControl::Move(long dx, long dy, float seconds)
{
    // The states are -1 at home, 1 moving out, -2 away and 2 moving back. An offset is accepted
    // only at home and 0, 0 only when away, so a call during a movement returns false. Negative
    // seconds keep the last duration.
    if (m_MovementState == -1 && (dx != 0 || dy != 0)) {
        m_MovementTarget = ZRect(static_cast<int32_t>(m_Rect.MinX + dx), static_cast<int32_t>(m_Rect.MinY + dy),
                                 static_cast<int32_t>(m_Rect.MaxX + dx), static_cast<int32_t>(m_Rect.MaxY + dy));
        if (seconds >= 0.0f)
            m_MovementDuration = seconds;
        m_MovementState = 1;
        return true;
    }
    if (m_MovementState == -2 && dx == 0 && dy == 0) {
        // The target already holds the home rectangle, stored there when the outward movement
        // ended. The seconds argument is not used on the way back.
        m_MovementState = 2;
        return true;
    }
    return false;
}

void ZGUIControl::AnimateMovement(float elapsed)
{
    if (m_MovementState != 1 && m_MovementState != 2)
        return;
    // Zero elapsed time marks the first step, when the full distance is taken from the rectangle
    // still at its start. The end of each movement must therefore set the time back to zero.
    if (m_MovementElapsed == 0.0f) {
        m_MovementOffsetX = m_MovementTarget.MinX - m_Rect.MinX;
        m_MovementOffsetY = m_MovementTarget.MinY - m_Rect.MinY;
    }
    m_MovementElapsed += elapsed;
    if (m_MovementElapsed < m_MovementDuration) {
        // The remaining part of the distance is subtracted from the target. From 10 to 110 in 0.3
        // s, after 0.15 s the part is 0.5 and the left edge stands at 110 - 50 = 60.
        const float f = 1.0f - m_MovementElapsed / m_MovementDuration;
        const int32_t width = m_Rect.MaxX - m_Rect.MinX;
        const int32_t height = m_Rect.MaxY - m_Rect.MinY;
        m_Rect.MinX = m_MovementTarget.MinX - FloatToInt(static_cast<float>(m_MovementOffsetX) * f);
        m_Rect.MinY = m_MovementTarget.MinY - FloatToInt(static_cast<float>(m_MovementOffsetY) * f);
        // The right and bottom edges follow from the kept size, so rounding cannot stretch the
        // control.
        m_Rect.MaxX = m_Rect.MinX + width;
        m_Rect.MaxY = m_Rect.MinY + height;
        if (m_GUI)
            m_GUI->SetAnimating(true);
        return;
    }
    // The exact target is set, so no rounding error stays. A duration of zero comes straight here
    // without the division above.
    m_Rect = m_MovementTarget;
    if (m_MovementState == 1) {
        // The target becomes the home rectangle for the way back.
        m_MovementTarget.MinX -= m_MovementOffsetX;
        m_MovementTarget.MaxX -= m_MovementOffsetX;
        m_MovementTarget.MinY -= m_MovementOffsetY;
        m_MovementTarget.MaxY -= m_MovementOffsetY;
        m_MovementState = -2;
    } else {
        m_MovementState = -1;
    }
    m_MovementElapsed = 0.0f;
    if (m_GUI)
        m_GUI->SetAnimating(false);
    // Sent last, when state and time are ready for a new movement, so the callback may call Move
    // at once.
    ProcessMessage(ZMessage{ZGUIM_MOVEMENTFINISHED, 0, 0});
}

void ZGUIControl::RegisterFunction(ZGUI_MESSAGE_TYPE type, ZGUICALLBACK callback)
{
    if (type < 0 || type >= ZGUI_MESSAGE_TYPE_COUNT)
        return;
    m_Callbacks[type] = callback;
    // A callback bound to one of these two runs at once, since the event may already have passed.
    // A check box, for example, is checked in its constructor, before anything can be bound.
    if (callback && (type == ZGUIM_STATECHANGED || type == ZGUIM_INITIALISE))
        callback(this);
}
