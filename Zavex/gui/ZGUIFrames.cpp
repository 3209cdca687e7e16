// Frames, drawers, grids, pictures, the rotating image and progress bars.
#include "core/ZFloatToInt.h"
#include "core/ZMessagePacket.h"
#include "core/ZVector3.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPlainFrame.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIRotatingImage.h"
#include "gui/ZGUIScene.h"
#include "gui/ZGUISettings.h"
#include "gui/ZGUISlideFrame.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"
#include "sound/ZSoundDriver.h"

#include <algorithm>
#include <cmath>

using ZGUIGeometry::DrawPart;
using ZGUIGeometry::Moved;
using ZGUIGeometry::PositionX;
using ZGUIGeometry::PositionY;
using ZGUIGeometry::Relative;
using ZGUIGeometry::Scaled;

// ---- ZGUIFrame

ZGUIFrame::SpecialOptionTest ZGUIFrame::s_SpecialOptionEnabled = nullptr;

// The casts keep the sign of the low 16 bits: 65436 (0xFF9C) becomes a slide of -100.
ZGUIFrame::ZGUIFrame(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
    , m_SlideX(static_cast<int16_t>(description.Long1st & 0xFFFF))
    , m_SlideY(static_cast<int16_t>(description.Long2nd & 0xFFFF))
{
    // -1 is the resting state. Update animates only in states 1 and 2, and ZGUISlideFrame takes -1
    // to mean that just its button can be hit.
    m_MovementState = -1;
    m_MovementTarget = m_Rect;
}

ZGUIFrame::~ZGUIFrame() = default;

// Child i stands for option i, so the order of the children matters. Enabled buttons are stacked
// without gaps. At scale 1 on a 1024-wide screen MinX is 972; with options 0 and 3 enabled their
// buttons take y 4 to 52 and 56 to 104, and the frame becomes 108 high.
void ZGUIFrame::LayOutSpecialOptions()
{
    const float sx = ZGUI::GetScaleX();
    const float sy = ZGUI::GetScaleY();
    const ZGUIScene* scene = ZGUI::GetScene();
    const long screenWidth = scene ? const_cast<ZGUIScene*>(scene)->GetScreenWidth() : 1024;
    m_Rect.MinX = static_cast<int32_t>(screenWidth - FloatToInt(52.0f * sx));
    int32_t y = FloatToInt(4.0f * sy);
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        ZGUIControl* child = GetChild(static_cast<unsigned long>(i));
        if (!child)
            continue; // fewer buttons than options: the missing ones are skipped
        if (s_SpecialOptionEnabled && s_SpecialOptionEnabled(i)) {
            child->m_Rect = ZRect(0, y, FloatToInt(48.0f * sx), y + FloatToInt(48.0f * sy));
            y += FloatToInt(52.0f * sy);
            child->Show(true);
            any = true;
        } else {
            // A disabled option does not advance y, so the next enabled button takes the free
            // place.
            child->m_Rect.MinY = 300;
            child->m_Rect.MaxY = 348;
            child->Show(false);
        }
    }
    Show(any);
    if (any)
        m_Rect.MaxY = m_Rect.MinY + y;
}

void ZGUIFrame::Update(float& elapsed)
{
    // For the action frame the custom data pointer is not an address but a bit mask: 5 shows
    // children 0 and 2 and hides the others.
    if (this == ZGUI::pActionFrame) {
        const auto mask = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_CustomData));
        // The test i < 32 comes before the shift, because shifting a 32-bit value by 32 or more is
        // undefined. Children from index 32 on are hidden.
        for (size_t i = 0; i < m_Children.size(); ++i)
            m_Children[i]->Show(i < 32 && (mask >> i & 1u) != 0);
    } else if (this == static_cast<ZGUIControl*>(ZGUI::pSpecOpFrame)) {
        LayOutSpecialOptions();
    }
    if (m_MovementState == 1 || m_MovementState == 2)
        AnimateMovement(elapsed);
    UpdateChildControls(elapsed);
}

// The base decides first; a refused control must not enter m_SlideChildren, where IsInside would
// go on asking it.
bool ZGUIFrame::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description)
{
    if (!ZGUIControl::AddChild(control, description))
        return false;
    if (control->GetType() == ZGUI_SLIDEFRAME)
        m_SlideChildren.push_back(control);
    return true;
}

bool ZGUIFrame::RemoveChild(ZGUIControl* control)
{
    if (!ZGUIControl::RemoveChild(control))
        return false;
    // The slide list only borrows its pointers, so the control has to leave it together with the
    // children list, or IsInside would keep calling a control that is no longer here.
    m_SlideChildren.erase(std::remove(m_SlideChildren.begin(), m_SlideChildren.end(), control), m_SlideChildren.end());
    return true;
}

bool ZGUIFrame::ProcessMessage(ZMessage message)
{
    return message.Type == ZGUIM_LEFTDRAG || message.Type == ZGUIM_ENTER || message.Type == ZGUIM_LEAVE;
}

bool ZGUIFrame::IsInside(long x, long y)
{
    // This comes before the drawers are asked, so a hidden frame hides its drawers from the
    // pointer as well.
    if (!m_Visible || m_Children.empty())
        return false;
    if (x >= m_Rect.MinX && x <= m_Rect.MaxX && y >= m_Rect.MinY && y <= m_Rect.MaxY)
        return true;
    for (ZGUIControl* drawer : m_SlideChildren) {
        // A drawer's rectangle is relative to the frame. With the frame at x 100, a pointer at x
        // 90 is passed on as -10, which a drawer sticking out to the left can still contain.
        if (drawer->IsInside(x - m_Rect.MinX, y - m_Rect.MinY))
            return true;
    }
    return false;
}

// ---- ZGUIPlainFrame

ZGUIPlainFrame::ZGUIPlainFrame(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
{}

ZGUIPlainFrame::~ZGUIPlainFrame() = default;

// ---- ZGUISlideFrame

bool ZGUISlideFrame::s_Out = false;

// The one description serves two controls: the drawer itself, and a button whose rectangle is the
// scaled SecRect and whose four pictures are the drawer's pictures 1 to 4.
ZGUISlideFrame::ZGUISlideFrame(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
    , m_Button(nullptr)
{
    ZGUI_CONTROL_DESC copy = description;
    copy.BoundRect = Scaled(description.SecRect);
    for (int i = 0; i < 4; ++i)
        copy.RecTexture[i] = description.RecTexture[i + 1];
    copy.ControlType = ZGUI_BUTTON;
    copy.Parent = this;
    copy.MessageParent = this;
    m_Button = new ZGUIButton(copy);
    // A drawer that reports to a message parent takes no children: its button is added past that rule.
    m_Button->m_Parent = this;
    m_Children.push_back(m_Button);
}

ZGUISlideFrame::~ZGUISlideFrame() = default;

// s_Out is static, so all slide frames share the one flag. Moving out uses the slide distance,
// with only the vertical part scaled: m_SlideY 100 at a vertical scale of 1.5 gives 150. Moving
// back asks for 0, 0.
bool ZGUISlideFrame::Toggle()
{
    const bool moved =
        s_Out ? Move(0, 0, -1.0f) : Move(m_SlideX, RoundToInt(static_cast<float>(m_SlideY) * ZGUI::GetScaleY()), 0.25f);
    s_Out = !s_Out;
    return moved;
}

// A left click reported by a child, such as the drawer's button, works the drawer; other messages
// are left unhandled.
bool ZGUISlideFrame::ChildNotification(ZMessage message, ZGUIControl*)
{
    if (message.Type != ZGUIM_LEFTCLICK)
        return false;
    Toggle();
    return true;
}

// At rest only the button can be hit, so the pointer passes through the rest of the drawer. In any
// other movement state the whole rectangle counts, its edges included.
bool ZGUISlideFrame::IsInside(long x, long y)
{
    if (m_MovementState == -1)
        return m_Button && m_Button->IsInside(x - m_Rect.MinX, y - m_Rect.MinY);
    return x >= m_Rect.MinX && x <= m_Rect.MaxX && y >= m_Rect.MinY && y <= m_Rect.MaxY;
}

// Matches IsInside: at rest the drawer takes no message itself, otherwise it swallows clicks,
// drags, enter and leave so that they do not reach what lies beneath.
bool ZGUISlideFrame::ProcessMessage(ZMessage message)
{
    if (m_MovementState == -1)
        return false;
    switch (message.Type) {
    case ZGUIM_LEFTCLICK:
    case ZGUIM_LEFTDRAG:
    case ZGUIM_ENTER:
    case ZGUIM_LEAVE:
    case ZGUIM_MOVEMENTFINISHED:
        return true;
    default:
        return false;
    }
}

// Replaces the frame's Update and leaves out its layouts for the game screens. The movement goes
// first, so the children are updated with the drawer already in its new place.
void ZGUISlideFrame::Update(float& elapsed)
{
    if (m_MovementState == 1 || m_MovementState == 2)
        AnimateMovement(elapsed);
    UpdateChildControls(elapsed);
}

// ---- ZGUIGridFrame

bool ZGUIGridFrame::IsCellType(int32_t type)
{
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 16:
    case 17:
        return true;
    default:
        return false;
    }
}

// The eighth texture rectangle holds no picture here: its MinY is the number of columns and its
// MinX the number of rows, with negative counts taken as 0. SecRect is the first cell. All of
// these must be set before Layout runs.
ZGUIGridFrame::ZGUIGridFrame(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
    , m_Columns(std::max(0, description.RecTexture[7].MinY))
    , m_Rows(std::max(0, description.RecTexture[7].MinX))
    , m_Placeholders(true)
    , m_Cell(Scaled(description.SecRect))
    , m_CellType(static_cast<ZGUI_CONTROL_TYPE>(description.Long1st))
    , m_RowOrder(description.Long2nd != 0)
{
    Layout();
}

ZGUIGridFrame::~ZGUIGridFrame() = default;

void ZGUIGridFrame::Layout()
{
    m_Cells.clear();
    // The sum comes to MaxX, the cell's width plus its left margin, so the margin repeats between
    // cells. A first cell from 4 to 52 steps by 52, and the next one runs from 56 to 104.
    const int32_t stepX = m_Cell.MaxX - m_Cell.MinX + m_Cell.MinX;
    const int32_t stepY = m_Cell.MaxY - m_Cell.MinY + m_Cell.MinY;
    const auto add = [this, stepX, stepY](int32_t column, int32_t row) {
        m_Cells.push_back(Moved(m_Cell, column * stepX, row * stepY));
    };
    // The order of m_Cells decides which child goes where, since child i gets cell i. With 3
    // columns and 2 rows, cell 1 is column 1 of row 0 in row order, otherwise column 0 of row 1.
    if (m_RowOrder) {
        for (int32_t row = 0; row < m_Rows; ++row)
            for (int32_t column = 0; column < m_Columns; ++column)
                add(column, row);
    } else {
        for (int32_t column = 0; column < m_Columns; ++column)
            for (int32_t row = 0; row < m_Rows; ++row)
                add(column, row);
    }
    PlaceChildren();
}

// Sorts m_Children itself, so indexes into the list change. The sort is stable: children that
// compare equal keep their order. Children beyond the last cell keep the rectangle they had.
void ZGUIGridFrame::PlaceChildren()
{
    std::stable_sort(m_Children.begin(), m_Children.end(),
                     [](const ZGUIControl* a, const ZGUIControl* b) { return *a < *b; });
    for (size_t i = 0; i < m_Children.size() && i < m_Cells.size(); ++i)
        m_Children[i]->m_Rect = m_Cells[i];
}

// Takes only controls of the grid's cell type and keeps one child per ID. A dragged control that
// comes back therefore replaces the placeholder that RemoveChild left under its ID. The new child
// is not given a cell here; PlaceChildren does that.
bool ZGUIGridFrame::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description)
{
    if (!control || control->GetType() != m_CellType)
        return false;
    for (ZGUIControl* child : m_Children) {
        if (child != control && child->GetID() == control->GetID()) {
            // The base version is called on purpose: the grid's own RemoveChild would put a new
            // placeholder in the place being freed.
            ZGUIControl::RemoveChild(child);
            // The loop has to stop here, because the removal changes the list it is walking.
            break;
        }
    }
    control->ResetTexture();
    return ZGUIFrame::AddChild(control, description);
}

// With placeholders on, a removed control leaves a disabled copy in its place, so the other cells
// do not close up. ZGUIDragRecord::BeginDrag comes through here when it takes a control out of the
// grid.
bool ZGUIGridFrame::RemoveChild(ZGUIControl* control)
{
    if (!m_Placeholders)
        return ZGUIFrame::RemoveChild(control);
    // Checked before any cloning, so a control that is not in this grid leaves no placeholder
    // behind.
    if (std::find(m_Children.begin(), m_Children.end(), control) == m_Children.end())
        return false;
    // A clone that already hangs on the control is used first; a new one is made only when there
    // is none.
    ZGUIControl* placeholder = control->GetFirstHangingClone();
    if (!placeholder)
        placeholder = control->Clone();
    ZGUIFrame::RemoveChild(control);
    if (placeholder) {
        // BeginDrag refuses disabled controls, so the placeholder cannot be dragged away itself.
        placeholder->SetDisabled(true);
        placeholder->MoveOnDrag(false);
        // The shared ID is what lets AddChild find the placeholder and remove it when the control
        // returns.
        placeholder->m_ID = control->GetID();
        const ZGUI_CONTROL_DESC description = control->GetDescription();
        AddChild(placeholder, &description);
    }
    PlaceChildren();
    return true;
}

bool ZGUIGridFrame::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    switch (packet->Message.Type) {
    case ZGUIM_LEFTDROP:
    case ZGUIM_RIGHTDROP: {
        if (!m_Visible)
            return false;
        // The drop may run code of the parent that clears the GUI. If the count has changed by
        // then, neither m_GUI nor the drag record is touched; the count is compared first for that
        // reason.
        const uint32_t clearCount = ZGUI::GetClearCount();
        const bool handled = ProcessMessage(packet->Message);
        if (ZGUI::GetClearCount() == clearCount && m_GUI)
            m_GUI->GetDrag().EndDrag(!handled);
        return handled;
    }
    case ZGUIM_DRAGENTER:
    case ZGUIM_DRAGLEAVE:
        return m_Visible && ProcessMessage(packet->Message);
    default:
        return ZGUIFrame::HandleMessage(packet);
    }
}

// The parent hears of a left drop with the grid as the sender, but its answer is ignored: the drop
// counts as handled either way.
bool ZGUIGridFrame::ProcessMessage(ZMessage message)
{
    bool handled = false;
    switch (message.Type) {
    case ZGUIM_LEFTDROP:
        if (m_Parent)
            m_Parent->ChildNotification(message, this);
        handled = true;
        break;
    case ZGUIM_LEFTPRESS:
    case ZGUIM_LEFTRELEASE:
    case ZGUIM_LEFTCLICK:
    case ZGUIM_LEFTDRAG:
    case ZGUIM_RIGHTPRESS:
    case ZGUIM_RIGHTRELEASE:
    case ZGUIM_RIGHTCLICK:
    case ZGUIM_POINTERMOVED:
    case ZGUIM_ENTER:
    case ZGUIM_LEAVE:
    case ZGUIM_DRAGENTER:
    case ZGUIM_DRAGLEAVE:
    case ZGUIM_FOCUSLOST:
        handled = true;
        break;
    default:
        break;
    }
    // The base gets each message, handled or not, and its result is dropped in favour of the one
    // worked out above.
    ZGUIControl::ProcessMessage(message);
    return handled;
}

// Goes past ZGUIFrame::IsInside, which rejects a frame without children; an empty grid must still
// be found as the target of a drop.
bool ZGUIGridFrame::IsInside(long x, long y)
{
    return ZGUIControl::IsInside(x, y);
}

// Passes the original child on, so the grid's parent learns which cell was used and not just which
// grid.
bool ZGUIGridFrame::ChildNotification(ZMessage message, ZGUIControl* child)
{
    return m_Parent ? m_Parent->ChildNotification(message, child) : false;
}

// ---- ZGUIPictureBox

ZGUIPictureBox::ZGUIPictureBox(const ZGUI_CONTROL_DESC& description)
    : ZGUIStaticControl(description)
{}

ZGUIPictureBox::~ZGUIPictureBox() = default;

void ZGUIPictureBox::Update(float& elapsed)
{
    UpdateChildControls(elapsed);
}

// Clicks go to the parent unchanged, while drags go with Param2 made relative to the box: x 47 on
// a box at x 40 arrives as 7. ZGUIProgressBar::ChildNotification relies on this to know where its
// knob is held.
bool ZGUIPictureBox::ProcessMessage(ZMessage message)
{
    bool handled = false;
    if (message.Type == ZGUIM_LEFTCLICK) {
        if (m_Parent)
            m_Parent->ChildNotification(message, this);
        handled = true;
    } else if (message.Type == ZGUIM_LEFTDRAG || message.Type == ZGUIM_RIGHTDRAG) {
        ZMessage grabbed = message;
        grabbed.Param2 = Relative(message.Param2, m_Rect.MinX, m_Rect.MinY);
        if (m_Parent)
            m_Parent->ChildNotification(grabbed, this);
        handled = true;
    }
    // Runs for each message type, also for those that return false.
    RunCallback(message.Type);
    return handled;
}

// ---- ZGUIRotatingImage

ZGUIRotatingImage::ZGUIRotatingImage(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
    , m_CentreX(static_cast<float>(GetWidth() / 2))
    , m_CentreY(static_cast<float>(GetHeight() / 2))
    , m_Quad{}
    , m_Source(description.SecRect)
{}

ZGUIRotatingImage::~ZGUIRotatingImage() = default;

// Prepares the unrotated quad that Draw turns: four corners of six floats (x, y, z, 1, u, v)
// around the origin. A source 64 wide starting at 0 in a texture 256 wide gives x from -32 to 32
// and u from 0 to 0.25. Without a texture the old quad stays.
void ZGUIRotatingImage::UpdateTexture()
{
    ZGUIControl::UpdateTexture();
    ZTexture* texture = GetTexture();
    if (!texture)
        return;
    const float w = static_cast<float>(m_Source.MaxX - m_Source.MinX);
    const float h = static_cast<float>(m_Source.MaxY - m_Source.MinY);
    // At least 1, so a texture that reports size 0 does not cause a division by zero.
    const float tw = std::max(1.0f, static_cast<float>(texture->GetWidth()));
    const float th = std::max(1.0f, static_cast<float>(texture->GetHeight()));
    const float left = static_cast<float>(m_Source.MinX) / tw;
    const float right = static_cast<float>(m_Source.MaxX) / tw;
    const float top = static_cast<float>(m_Source.MinY) / th;
    const float bottom = static_cast<float>(m_Source.MaxY) / th;
    const float corners[4][4] = {{-w / 2, h / 2, left, bottom},
                                 {-w / 2, -h / 2, left, top},
                                 {w / 2, h / 2, right, bottom},
                                 {w / 2, -h / 2, right, top}};
    for (int i = 0; i < 4; ++i) {
        float* v = m_Quad + 6 * i;
        v[0] = corners[i][0]; // x
        v[1] = 0.0f;          // y
        v[2] = corners[i][1]; // z
        v[3] = 1.0f;
        v[4] = corners[i][2];
        v[5] = corners[i][3];
    }
}

// Draws the upright picture, then the children, then the turned quad on top. Without a device or a
// texture it stops before the quad.
void ZGUIRotatingImage::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const ZRect r = Moved(m_Rect, x, y);
    DrawPart(GetTexture(), r, m_CurrentTextureRect);
    DrawChildControls(r.MinX, r.MinY);
    ZRenderDevice* device = ZGUI::GetDrawDevice();
    ZGUIScene* scene = ZGUI::GetScene();
    ZCamera* camera = scene ? scene->GetCamera() : nullptr;
    if (!device || !GetTexture())
        return;
    // The heading on the ground: north (0, 1) without a camera.
    float dx = 0.0f;
    float dz = 1.0f;
    if (camera) {
        const ZVector3 at = camera->GetLookAt();
        const ZVector3 from = camera->GetPosition();
        const float hx = at.x - from.x;
        const float hz = at.z - from.z;
        const float length = std::sqrt(hx * hx + hz * hz);
        // A camera looking straight down has no heading on the ground; north is kept then, which
        // also avoids dividing by zero.
        if (length > 0.0f) {
            dx = hx / length;
            dz = hz / length;
        }
    }
    const float cx = static_cast<float>(r.MinX) + m_CentreX;
    const float cy = static_cast<float>(r.MinY) + m_CentreY;
    // The turning is done on a copy. Working on m_Quad itself would add each frame's rotation to
    // the last.
    float quad[24];
    std::copy(m_Quad, m_Quad + 24, quad);
    for (int i = 0; i < 4; ++i) {
        float* v = quad + 6 * i;
        // Scaled before the rotation, while the axes are still those of the picture.
        const float vx = v[0] * ZGUI::GetScaleX();
        const float vz = v[2] * ZGUI::GetScaleY();
        // Rotates by the heading and moves to the centre on the screen. Heading (0, 1) leaves the
        // quad upright; with (1, 0) the top middle point (0, -32) lands at (32, 0), a quarter turn
        // clockwise.
        v[0] = dz * vx - dx * vz + cx;
        v[1] = dx * vx + dz * vz + cy;
        v[2] = 0.0f;
        v[3] = 1.0f;
    }
    device->DrawQuad(GetTexture(), quad);
}

void ZGUIRotatingImage::Update(float& elapsed)
{
    UpdateChildControls(elapsed);
}

// Only the horizontal distance between the two positions of a drag turns the camera: 10 pixels
// give 10 times TurnPerPixel. A drag counts as handled even without a camera.
bool ZGUIRotatingImage::ProcessMessage(ZMessage message)
{
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
    case ZGUIM_LEFTRELEASE:
    case ZGUIM_ENTER:
    case ZGUIM_LEAVE:
        return true;
    case ZGUIM_LEFTDRAG:
    case ZGUIM_RIGHTDRAG: {
        ZGUIScene* scene = ZGUI::GetScene();
        ZCamera* camera = scene ? scene->GetCamera() : nullptr;
        if (camera) {
            const float turn = static_cast<float>(PositionX(message.Param2) - PositionX(message.Param1)) * TurnPerPixel;
            camera->Rotate(0.0f, turn, 0.0f, message.Type == ZGUIM_RIGHTDRAG);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- ZGUIProgressBar

ZGUIProgressBar::ZGUIProgressBar(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
    , m_Background(description.RecTexture[0])
    , m_Fill(description.RecTexture[1])
    , m_Maximum(100.0f)
    , m_Minimum(0.0f)
    , m_Value(0.0f)
    , m_Step(1.0f)
    , m_KnobPosition(0)
    , m_Margin(description.Long1st)
    , m_ShowKnob(true)
    , m_Horizontal(true)
    , m_Knob(nullptr)
    , m_Bound(nullptr)
    , m_CachedValue(0.0f)
    , m_BoundIsFloat(false)
    , m_ReleaseFlag(0)
    , m_MouseDown(false)
    , m_OwnsKnob(false)
{
    // The knob is a picture box made from the bar's description, with SecRect as its rectangle and
    // the third picture as its first. The bar is its parent, so its drags arrive in
    // ChildNotification.
    ZGUI_CONTROL_DESC copy = description;
    copy.BoundRect = description.SecRect;
    copy.RecTexture[0] = description.RecTexture[2];
    copy.ControlType = ZGUI_PICTUREBOX;
    copy.Parent = this;
    copy.MessageParent = nullptr;
    m_Knob = new ZGUIPictureBox(copy);
    // A bar with a message parent refuses children: it keeps its knob to itself then.
    if (!AddChild(m_Knob, nullptr))
        m_OwnsKnob = true;
    // The shared list lets ReleaseExternValues reach the bars; the destructor must take the bar
    // out again, or the list would keep a dangling pointer.
    ProgressBars.push_back(this);
}

ZGUIProgressBar::~ZGUIProgressBar()
{
    ProgressBars.erase(std::remove(ProgressBars.begin(), ProgressBars.end(), this), ProgressBars.end());
    // Only a knob that the children list refused is released here.
    if (m_OwnsKnob)
        m_Knob->Release();
}

// Binds the bar to a number owned by the caller, which must stay valid while bound, because Update
// reads through the pointer. Null ends the binding and leaves the shown value as it is.
void ZGUIProgressBar::SetExternValue(long* value, int releaseFlag)
{
    m_ReleaseFlag = releaseFlag;
    m_Bound = value;
    m_BoundIsFloat = false;
    if (value) {
        m_CachedValue = static_cast<float>(*value);
        SetValue(m_CachedValue);
    } else {
        m_CachedValue = 0.0f;
    }
}

void ZGUIProgressBar::SetExternValue(float* value, int releaseFlag)
{
    m_ReleaseFlag = releaseFlag;
    m_Bound = value;
    // Tells Update which type m_Bound points to; a wrong flag would make it read the number as the
    // wrong type.
    m_BoundIsFloat = true;
    if (value) {
        m_CachedValue = *value;
        SetValue(m_CachedValue);
    } else {
        m_CachedValue = 0.0f;
    }
}

void ZGUIProgressBar::Update(float&)
{
    if (!m_Bound)
        return;
    const float value =
        m_BoundIsFloat ? *static_cast<float*>(m_Bound) : static_cast<float>(*static_cast<long*>(m_Bound));
    // Compares with the last number read, not with the clamped m_Value. A bound 150 on a bar up to
    // 100 would otherwise call SetValue, and with it the callback, on each update. Knob drags are
    // not written back to the bound number.
    if (value != m_CachedValue) {
        SetValue(value);
        m_CachedValue = value;
    }
}

// Clamps the value, places the knob, passes on a volume if this is a volume bar, then runs the
// state callback, even when the value is the same as before.
bool ZGUIProgressBar::SetValue(float value)
{
    // The bounds are sorted first, since a range may run backwards and std::clamp needs the lower
    // one first.
    m_Value = std::clamp(value, std::min(m_Minimum, m_Maximum), std::max(m_Minimum, m_Maximum));
    const int32_t low = FloatToInt(m_Minimum);
    const int32_t high = FloatToInt(m_Maximum);
    m_KnobPosition = FloatToInt(m_Value);
    // An empty range keeps the knob at the start.
    const float perUnit =
        high != low ? static_cast<float>(Length() - 2 * m_Margin) / static_cast<float>(high - low) : 0.0f;
    // Works in whole units. With length 220, margin 10 and range 0 to 100 a unit is 2 pixels, so
    // value 25 puts the knob's centre at 60.
    m_KnobPosition = FloatToInt(static_cast<float>(m_KnobPosition - low) * perUnit) + m_Margin;
    if (m_Knob) {
        const int32_t w = m_Knob->GetWidth();
        const int32_t h = m_Knob->GetHeight();
        // m_KnobPosition is the centre: a knob 16 wide at 60 covers 52 to 68.
        m_Knob->m_Rect = m_Horizontal ? ZRect(m_KnobPosition - w / 2, 0, m_KnobPosition - w / 2 + w, h)
                                      : ZRect(0, m_KnobPosition - h / 2, w, m_KnobPosition - h / 2 + h);
    }
    struct VolumeBar
    {
        ZGUIProgressBar* Bar;
        bool On;
        ZGUIVolume Kind;
    };
    const VolumeBar volumes[] = {{ZGUI::MusicProgress, Music_ONOFF, ZGUIVOLUME_MUSIC},
                                 {ZGUI::MasterProgress, Master_ONOFF, ZGUIVOLUME_MASTER},
                                 {ZGUI::Sfx2DProgress, Sfx2D_ONOFF, ZGUIVOLUME_SFX2D},
                                 {ZGUI::Sfx3DProgress, Sfx3D_ONOFF, ZGUIVOLUME_SFX3D}};
    for (const VolumeBar& v : volumes) {
        // A bar that is none of the four volume bars, or whose volume is switched off, changes no
        // setting.
        if (v.Bar != this || !v.On)
            continue;
        const int volume = FloatToInt(m_Value);
        if (ZGUISettings* settings = ZGUI::GetSettings())
            settings->SetVolume(v.Kind, volume);
        ZGUI::ApplyVolume(v.Kind, volume);
    }
    RunCallback(ZGUIM_STATECHANGED);
    return true;
}

// Without apply, the value and the knob stay as they were until the next SetValue, even if they
// lie outside the new range.
void ZGUIProgressBar::SetRange(float minimum, float maximum, bool apply)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
    if (apply)
        SetValue(m_Value);
}

bool ZGUIProgressBar::SetHorizontal(bool horizontal)
{
    m_Horizontal = horizontal;
    // Setting the same value again moves the knob onto the new axis; it also runs the state
    // callback.
    return SetValue(m_Value);
}

// Unbinds the bars that were bound with a non-zero release flag, so Update stops reading their
// numbers. The bars keep showing their last value.
void ZGUIProgressBar::ReleaseExternValues()
{
    for (ZGUIProgressBar* bar : ProgressBars) {
        if (bar->m_ReleaseFlag != 0) {
            bar->m_Bound = nullptr;
            bar->m_CachedValue = 0.0f;
        }
    }
}

void ZGUIProgressBar::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const float range = m_Maximum - m_Minimum;
    // An empty range is drawn as an empty bar instead of dividing by zero.
    const float f = range != 0.0f ? (m_Value - m_Minimum) / range : 0.0f;
    ZRect fill = m_Fill;
    if (m_Horizontal) {
        // The picture is cut by the same share as the target below, so the fill is uncovered and
        // not squeezed: at 25 of 0 to 100, a fill 200 wide shows its first 50 pixels.
        fill.MaxX = fill.MinX + FloatToInt(static_cast<float>(m_Fill.MaxX - m_Fill.MinX) * f);
    } else {
        fill.MaxY = fill.MinY + m_KnobPosition;
        fill.MaxX = fill.MinX + GetWidth();
    }
    DrawPart(GetTexture(), Moved(m_Rect, x, y), m_Background);
    const long left = x + m_Rect.MinX;
    const long top = y + m_Rect.MinY;
    DrawPart(GetTexture(),
             ZRect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                   static_cast<int32_t>(left + FloatToInt(static_cast<float>(GetWidth()) * f)),
                   static_cast<int32_t>(top + GetHeight())),
             fill);
    if (m_ShowKnob && m_Knob)
        m_Knob->Draw(left, top);
}

bool ZGUIProgressBar::ProcessMessage(ZMessage message)
{
    bool handled = true;
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
        m_MouseDown = true;
        break;
    case ZGUIM_LEFTRELEASE:
    // Leaving the bar also ends the tracking, so a button released elsewhere does not leave the
    // bar following the pointer.
    case ZGUIM_LEAVE:
        m_MouseDown = false;
        break;
    case ZGUIM_POINTERMOVED:
        if (m_MouseDown && (this == ZGUI::MasterProgress || this == ZGUI::MusicProgress ||
                            this == ZGUI::Sfx2DProgress || this == ZGUI::Sfx3DProgress)) {
            // The volume bars' parent sits at x 264 of the 1024-wide layout.
            ZGUIScene* scene = ZGUI::GetScene();
            const long cursor = scene ? scene->GetCursorX() : 0;
            // Turns the screen cursor into a distance from the bar's left edge: at scale 1, cursor
            // 334 on a bar at x 20 gives 50.
            const long offset = cursor - FloatToInt(264.0f * ZGUI::GetScaleX()) - m_Rect.MinX;
            // Volumes run to 255, so 50 on a bar 100 wide sets 127.5. The test also rules out a
            // width of 0 before the division.
            if (offset >= 0 && offset < GetWidth())
                SetValue(static_cast<float>(offset) * 255.0f / static_cast<float>(GetWidth()));
        }
        break;
    case ZGUIM_LEFTCLICK:
    case ZGUIM_LEFTDRAG:
    case ZGUIM_RIGHTPRESS:
    case ZGUIM_RIGHTRELEASE:
    case ZGUIM_RIGHTCLICK:
    case ZGUIM_ENTER:
        break;
    default:
        handled = false;
        break;
    }
    RunCallback(message.Type);
    return handled;
}

// Moves the knob with a left drag. Held at 7 with the pointer at 67, a knob 16 wide starts at 60
// and has its centre at 68; with length 220, margin 10 and range 0 to 100 the value becomes 29.
bool ZGUIProgressBar::ChildNotification(ZMessage message, ZGUIControl* child)
{
    if (message.Type != ZGUIM_LEFTDRAG || child != m_Knob || !m_Knob)
        return true;
    const int32_t grabX = PositionX(message.Param2);
    const int32_t grabY = PositionY(message.Param2);
    const int32_t w = m_Knob->GetWidth();
    const int32_t h = m_Knob->GetHeight();
    const long length = Length();
    const ZRect before = m_Knob->m_Rect;
    const int32_t start = m_Horizontal ? PositionX(message.Param1) - grabX : PositionY(message.Param1) - grabY;
    const int32_t size = m_Horizontal ? w : h;
    const int32_t grab = m_Horizontal ? grabX : grabY;
    const int32_t centre = start + size / 2;
    // A position outside the margins is ignored, not clamped: the knob stays where the last valid
    // drag left it.
    if (centre >= m_Margin && centre <= length - m_Margin && grab >= 0 && grab <= size) {
        if (m_Horizontal)
            m_Knob->m_Rect = ZRect(start, before.MinY, start + w, before.MaxY);
        else
            m_Knob->m_Rect = ZRect(before.MinX, start, before.MaxX, start + h);
        m_KnobPosition = centre;
        const float usable = static_cast<float>(length - 2 * m_Margin);
        // When the margins leave no room, the value stays unchanged instead of being divided by
        // zero.
        if (usable > 0.0f)
            m_Value = static_cast<float>(m_KnobPosition - m_Margin) * ((m_Maximum - m_Minimum) / usable) + m_Minimum;
        RunCallback(ZGUIM_STATECHANGED);
    } else {
        m_Knob->m_Rect = before;
    }
    return true;
}
