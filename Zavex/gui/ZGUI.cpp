/*
 * Runs a sheet of on-screen controls: it builds them from descriptions, keeps root and child
 * controls by id, updates and draws them, and routes input. HandleMessage tries the active drag,
 * then the captured root, then the roots under the pointer, and passes what no root takes to the
 * scene, where it becomes a rubber band or an order. The command and pointer state is static and
 * so shared between sheets: SetDefaultAction chooses a command, SetActionOverride adapts it to the
 * hovered entity, and ActionClick issues it and then resets the default.
 */
#include "gui/ZGUI.h"

#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMessagePacket.h"
#include "core/ZVector3.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBox.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPlainFrame.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUIRotatingImage.h"
#include "gui/ZGUIScene.h"
#include "gui/ZGUIMiniMapView.h"
#include "gui/ZGUISelectionBox.h"
#include "gui/ZGUISheetScript.h"
#include "gui/ZGUISlideFrame.h"
#include "gui/ZGUITextBox.h"
#include "gui/ZGUIUnitCard.h"
#include "scene/ZSceneManager.h"
#include "sound/ZSoundDriver.h"
#include "units/ZEntity.h"
#include "units/ZMovableEntity.h"
#include "core/ZClassIds.h"
#include "core/ZObjectID.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

using ZGUIGeometry::PositionX;
using ZGUIGeometry::PositionY;

// The first sheet constructed while this is null becomes active; later ones need SetActiveGUI.
ZGUI* ZGUI::activeGUI = nullptr;
ZGUIDIALOGRESULT ZGUI::DialogResult = ZGUIDR_OPEN;
ZUNITCOMMANDS ZGUI::DefaultAction = static_cast<ZUNITCOMMANDS>(ZGUI::NoAction);
ZUNITCOMMANDS ZGUI::OverrideAction = static_cast<ZUNITCOMMANDS>(ZGUI::NoAction);
int32_t ZGUI::Pointer = 0;
int32_t ZGUI::PointerOverride = ZGUI::NoPointerOverride;
ZSPECIAL_OPTION ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
bool ZGUI::selecting = false;
uint32_t ZGUI::SelectionStart = 0;
ZGUIControl* ZGUI::pActionFrame = nullptr;
ZGUIControl* ZGUI::InGameFrame = nullptr;
ZGUIScene* ZGUI::s_Scene = nullptr;
ZGUIFont* ZGUI::s_Font = nullptr;
ZGUISettings* ZGUI::s_Settings = nullptr;
ZRenderDevice* ZGUI::s_DrawDevice = nullptr;
float ZGUI::s_ScaleX = 0.0f;
float ZGUI::s_ScaleY = 0.0f;
// A change during a call means that the sheets were cleared meanwhile. Update and HandleMessage
// note the value before they call into controls, and when it differs they leave without touching a
// member, since this sheet may be gone.
uint32_t ZGUI::s_ClearCount = 0;

namespace {
std::vector<const ZGUI*>& LiveSheets()
{
    // A function-local static is built on first use, so a sheet constructed during static
    // initialisation already finds the list.
    static std::vector<const ZGUI*> sheets;
    return sheets;
}

// Move, attack and guard orders treat such an entity like bare ground and go to the picked point.
// The entity must not be null.
bool IsScenery(const ZEntity* entity)
{
    return entity->GetEntityID() == ENTID_GENERAL;
}
} // namespace

ZGUI::ZGUI()
    : m_Visible(true)
    , m_Animating(false)
    , m_Drag(this)
    , m_IdCounter(0)
    , m_Focus(nullptr)
    , m_Capture(nullptr)
    , m_LeftDown(false)
    , m_RightDown(false)
    , m_LastPosition(0)
    , m_MovableID(0)
{
    SetClassID(ZCLSID_GUI);
    LiveSheets().push_back(this);
    // Static, so constructing a sheet resets the result for the others too.
    DialogResult = ZGUIDR_OPEN;
    if (!activeGUI)
        activeGUI = this;
}

ZGUI& ZGUI::operator=(ZGUI& other)
{
    // Only the base part is copied. Controls, focus and shortcuts stay with their own sheet, so
    // two sheets never come to release the same control through an assignment.
    if (this != &other)
        ZObject::operator=(other);
    return *this;
}

ZGUI::~ZGUI()
{
    // The active sheet is borrowed: a destroyed sheet stops being the one that receives messages.
    if (activeGUI == this)
        activeGUI = nullptr;
    ZGUISheetScript::Forget(this);
    auto& sheets = LiveSheets();
    sheets.erase(std::remove(sheets.begin(), sheets.end(), this), sheets.end());
    // Read now, before controls are released. The loop that follows must also run before the maps
    // are emptied, since it uses FindControl; it compares addresses because ids are counted per
    // sheet, and a frame of another sheet may carry the same id.
    ZGUIControl* dragged = m_Drag.IsActive() ? m_Drag.GetControl() : nullptr;
    // The in-game frame and the action frame die with their sheet.
    for (ZGUIControl** frame : {&InGameFrame, &pActionFrame})
        if (*frame && FindControl((*frame)->GetID()) == *frame)
            *frame = nullptr;
    m_Focus = nullptr;
    m_Capture = nullptr;
    // The member map is emptied before the first Release, so a call back into this sheet finds no
    // root. Child controls are not released here: m_ChildControls serves as an index and is simply
    // cleared at the end.
    std::map<uint32_t, ZGUIControl*> roots;
    roots.swap(m_RootControls);
    for (auto& entry : roots)
        entry.second->Release();
    std::vector<ZGUIControl*> refused;
    refused.swap(m_Refused);
    for (ZGUIControl* control : refused)
        control->Release();
    // A dragged control is out of the tree: nobody else holds it.
    if (dragged)
        dragged->Release();
    m_ChildControls.clear();
    m_Shortcuts.clear();
}

bool ZGUI::IsSheet(const void* p)
{
    if (!p)
        return false;
    // Addresses are compared without following p, so even a pointer to a destroyed sheet may be
    // asked about.
    const auto& sheets = LiveSheets();
    return std::find(sheets.begin(), sheets.end(), p) != sheets.end();
}

void ZGUI::SetScaleFactor(float horizontal, float vertical)
{
    s_ScaleX = horizontal;
    s_ScaleY = vertical;
}

namespace {
// Turns the run-time sub-kind into a template argument, which has to be a constant, hence one case
// per kind. An unknown sub-kind and a failed allocation both give null, and AddControl reports
// either.
template <template <int> class Box> ZGUIControl* MakeOfKind(const ZGUI_CONTROL_DESC& description)
{
    switch (description.Long1st) {
    case 0:
        return new (std::nothrow) Box<0>(description);
    case 1:
        return new (std::nothrow) Box<1>(description);
    case 2:
        return new (std::nothrow) Box<2>(description);
    case 3:
        return new (std::nothrow) Box<3>(description);
    case 4:
        return new (std::nothrow) Box<4>(description);
    case 5:
        return new (std::nothrow) Box<5>(description);
    default:
        return nullptr;
    }
}
} // namespace

// Returns null for an unknown type, a sub-kind that is not accepted or a failed allocation. The
// new control belongs to the caller and has neither an id nor a place in a map yet.
ZGUIControl* ZGUI::CreateControl(ZGUI_CONTROL_DESC& description)
{
    ZGUIControl* control = nullptr;
    switch (description.ControlType) {
    case ZGUI_EDITBOX:
        control = MakeOfKind<ZGUIEditBox>(description);
        break;
    case ZGUI_TEXTBOX:
        control = MakeOfKind<ZGUITextBox>(description);
        break;
    case ZGUI_BUTTON:
        control = new (std::nothrow) ZGUIButton(description);
        break;
    case ZGUI_RADIOBUTTON:
        control = new (std::nothrow) ZGUIRadioButton(description);
        break;
    case ZGUI_CHECKBOX:
        control = new (std::nothrow) ZGUICheckBox(description);
        break;
    case ZGUI_PICTUREBOX:
        control = new (std::nothrow) ZGUIPictureBox(description);
        break;
    case ZGUI_FRAME:
        control = new (std::nothrow) ZGUIFrame(description);
        break;
    case ZGUI_PROGRESSBAR:
        control = new (std::nothrow) ZGUIProgressBar(description);
        break;
    case ZGUI_SLIDEFRAME:
        control = new (std::nothrow) ZGUISlideFrame(description);
        break;
    case ZGUI_ROTATINGIMAGE:
        control = new (std::nothrow) ZGUIRotatingImage(description);
        break;
    case ZGUI_POOL:
        control = new (std::nothrow) ZGUIPool(description);
        break;
    case ZGUI_UNITCARD:
        control = new (std::nothrow) ZGUIUnitCard(description);
        break;
    case ZGUI_GRIDFRAME:
        // The cell type is checked before construction, so a grid with an unsupported one is never
        // made and the result stays null.
        if (ZGUIGridFrame::IsCellType(description.Long1st))
            control = new (std::nothrow) ZGUIGridFrame(description);
        break;
    case ZGUI_SELECTIONBOX:
        control = new (std::nothrow) ZGUISelectionBox(description);
        break;
    case ZGUI_PLAINFRAME:
        control = new (std::nothrow) ZGUIPlainFrame(description);
        break;
    case ZGUI_MINIMAPVIEW:
        control = new (std::nothrow) ZGUIMiniMapView(description);
        break;
    default:
        break;
    }
    if (control)
        control->SetToolTip(description.ToolTip);
    return control;
}

// Fills in the pointers of the description, creates the control, numbers it and files it as a root
// (parentId 0) or under its parent. Returns the new id, or 0 when the control was skipped. The
// description is changed on the way, so a caller reusing it finds the pointers of this call.
uint32_t ZGUI::AddControl(ZGUI_CONTROL_DESC& description, uint32_t parentId)
{
    // Only controls already added can be found, so parents must be added before the controls that
    // name them. A missing message parent passes as null without a report, whereas a missing
    // parent skips the control.
    description.MessageParent = description.MessageParentID ? FindControl(description.MessageParentID) : nullptr;
    description.GUI = this;
    ZGUIControl* parent = nullptr;
    if (parentId != 0) {
        parent = FindControl(parentId);
        if (!parent) {
            ZLog::ReportError("GUI sheet \"%s\": control \"%s\" names parent %u, which the sheet lacks; skipped",
                              GetName(), description.Title, parentId);
            return 0;
        }
    }
    description.Parent = parent;
    ZGUIControl* control = CreateControl(description);
    if (!control) {
        ZLog::ReportError("GUI sheet \"%s\": control \"%s\": no control of type %d (sub-kind %d); skipped", GetName(),
                          description.Title, static_cast<int>(description.ControlType),
                          static_cast<int>(description.Long1st));
        return 0;
    }
    // Counted only after creation succeeded, so a skipped control uses up no number.
    ++m_IdCounter;
    const uint32_t id = MakeControlID(parent == nullptr, description.ControlType, m_IdCounter);
    control->SetID(id);
    if (!parent) {
        m_RootControls[id] = control;
    } else {
        // Filed before AddChild is called, so the control can already be found by id while its
        // parent takes it in, and remains so if the parent refuses.
        m_ChildControls[id] = control;
        if (!parent->AddChild(control, &description)) {
            // Refused: found by id but neither drawn nor routed; the sheet keeps it.
            control->m_Parent = nullptr;
            m_Refused.push_back(control);
        }
    }
    // A radio button is also handed to its message parent, in addition to any parent that holds it
    // on the sheet.
    if (description.ControlType == ZGUI_RADIOBUTTON && description.MessageParent)
        description.MessageParent->AddChild(control, &description);
    return id;
}

// Takes an existing control in as a root. The root bit is set in its id because FindControl picks
// the map by that bit; use the returned id from here on, as it can differ from the old one.
uint32_t ZGUI::AddRootControl(ZGUIControl* control)
{
    if (!control)
        return 0;
    control->m_Parent = nullptr;
    const uint32_t id = control->GetID() | RootBit;
    control->SetID(id);
    m_RootControls[id] = control;
    return id;
}

// Takes the root out without releasing it, so the destructor no longer will: whoever removes it
// must keep or release it. The capture is dropped so that the next pointer message does not go to
// it.
bool ZGUI::RemoveRootControl(uint32_t id)
{
    auto it = m_RootControls.find(id);
    if (it == m_RootControls.end())
        return false;
    if (m_Capture == it->second)
        m_Capture = nullptr;
    m_RootControls.erase(it);
    return true;
}

// Returns true even when the id is unknown, so the result does not tell whether the callback was
// registered.
bool ZGUI::RegisterFunction(uint32_t id, ZGUI_MESSAGE_TYPE type, ZGUICALLBACK callback, ZGUIShortcut shortcut)
{
    ZGUIControl* control = FindControl(id);
    if (!control)
        return true;
    control->RegisterFunction(type, callback);
    // Shortcut 0 stands for no key. The entry holds the control's pointer and the message type
    // that the key stands in for.
    if (shortcut != 0)
        m_Shortcuts.emplace(shortcut, std::make_pair(control, type));
    return true;
}

ZGUIControl* ZGUI::FindControl(uint32_t id) const
{
    // The root bit inside the id selects the map, so a control filed under an id with the wrong
    // bit would never be found.
    const auto& map = (id & RootBit) ? m_RootControls : m_ChildControls;
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

// Roots are matched by title and children by name. Roots come first, so a root wins over a child
// that matches the same text; among roots the lowest id wins. The comparison is case-sensitive.
ZGUIControl* ZGUI::FindControl(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& entry : m_RootControls) {
        if (std::strcmp(entry.second->GetTitle(), name) == 0)
            return entry.second;
    }
    for (const auto& entry : m_ChildControls) {
        if (std::strcmp(entry.second->GetName(), name) == 0)
            return entry.second;
    }
    return nullptr;
}

void ZGUI::UpdateTexture()
{
    for (auto& entry : m_RootControls)
        entry.second->UpdateTexture();
}

// The old focus is told before m_Focus changes, so its handler still sees itself as the focus.
// This happens even when control is the present focus. Null just removes the focus.
void ZGUI::TakeFocus(ZGUIControl* control)
{
    if (m_Focus)
        m_Focus->ProcessMessage(ZMessage{ZGUIM_FOCUSLOST, 0, 0});
    m_Focus = control;
}

void ZGUI::DropActive(ZGUIControl* control)
{
    // Only the control that holds the capture can give it up; a call for another one changes
    // nothing.
    if (m_Capture == control)
        m_Capture = nullptr;
}

bool ZGUI::Move(long dx, long dy, float seconds)
{
    if (ZGUIControl* control = FindControl(m_MovableID))
        control->Move(dx, dy, seconds);
    return true;
}

uint32_t ZGUI::Update(float dt, ZMatrix4*)
{
    if (!m_Visible)
        return 0;
    // Works on a copy of the root list, because an update may add or remove roots and so
    // invalidate an iterator into the map.
    std::vector<ZGUIControl*> roots;
    roots.reserve(m_RootControls.size());
    for (auto& entry : m_RootControls)
        roots.push_back(entry.second);
    const uint32_t clearCount = s_ClearCount;
    for (ZGUIControl* control : roots) {
        // A fresh copy for each control, so that one which alters its argument cannot change the
        // time the next one gets.
        float elapsed = dt;
        control->Update(elapsed);
        // The remaining pointers in the copy may refer to released controls once the sheets were
        // cleared.
        if (s_ClearCount != clearCount)
            break;
    }
    return 0;
}

long ZGUI::Render(ZRenderDevice* device, ZMatrix4*)
{
    if (!m_Visible)
        return 0;
    ZRenderDevice* const previous = s_DrawDevice;
    // The device is published in a static for the time of the drawing and put back afterwards, so
    // a nested Render leaves the outer one its device. Without an argument the global render
    // device is used, if there is one.
    s_DrawDevice = device ? device : (Global ? Global->RenderDevice : nullptr);
    for (auto& entry : m_RootControls)
        entry.second->Draw(0, 0);
    // Drawn last, so the dragged control lies on top of the roots.
    if (m_Drag.IsActive() && m_Drag.GetControl())
        m_Drag.GetControl()->Draw(0, 0);
    s_DrawDevice = previous;
    return 0;
}

bool ZGUI::Save(ZFile*)
{
    return false;
}

// Runs the control message registered for a key, found by parameter 2. A false result makes
// HandleMessage offer the key to the focus control instead.
bool ZGUI::HandleKeyPressedMessage(ZMessagePacket* packet)
{
    if (!m_Visible || packet->Message.Type != ZGUIM_KEYPRESSED)
        return false;
    auto it = m_Shortcuts.find(packet->Message.Param2);
    if (it == m_Shortcuts.end())
        return false;
    // A control the player cannot see, itself or in a hidden panel, takes no key: the entries of a closed
    // panel must not run (Space, the voice commands' confirming key, would restart the mission).
    for (const ZGUIControl* control = it->second.first; control; control = control->GetParentControl())
        if (!control->IsVisible())
            return false;
    // The packet is rewritten in place into the registered message, without parameters, so the
    // control reacts as if it had received that message directly. HandleMessage passes its own
    // copy, so the sender's packet is untouched.
    packet->Message = ZMessage{static_cast<uint32_t>(it->second.second), 0, 0};
    it->second.first->HandleMessage(packet);
    return true;
}

// Returns true when a control took the message or the sheets were cleared during the call, and
// false when it went to the scene or nowhere. The steps depend on their order: focus and keys,
// button state, drag, capture, roots, scene. Each stage may rewrite the type in the packet, while
// t keeps the one being routed.
bool ZGUI::HandleMessage(ZMessagePacket* original)
{
    if (!original)
        return false;
    // Routed on a copy: a callback that clears the engine may free the packet.
    ZMessagePacket copy = *original;
    ZMessagePacket* packet = &copy;
    const uint32_t clearCount = s_ClearCount;
    const auto cleared = [clearCount] { return s_ClearCount != clearCount; };
    uint32_t t = packet->Message.Type;
    const uint32_t pos = packet->Message.Param1;
    const int32_t x = PositionX(pos);
    const int32_t y = PositionY(pos);

    // Typed characters go straight to the focus control, wherever the pointer is.
    if (m_Focus && t == ZGUIM_CHARACTER)
        return m_Focus->ProcessMessage(packet->Message);
    if (t > ZGUIM_DRAGLEAVE) {
        if (t == ZGUIM_KEYPRESSED && HandleKeyPressedMessage(packet))
            return true;
        // Keys and the messages that no device makes reach the focus control only, never the control
        // that happens to lie under parameter 1 read as a position.
        return m_Focus ? m_Focus->ProcessMessage(packet->Message) : false;
    }

    // While a drag runs, its button is taken as held before the message is looked at, because the
    // move step below clears the flag. Example with the left button: a move sets the flag here,
    // sends the drag message and clears the flag; a later left release sets it here again, then
    // clears it, and so becomes a drop.
    if (m_Drag.IsActive())
        (m_Drag.GetButton() == 0 ? m_LeftDown : m_RightDown) = true;
    if (t == ZGUIM_LEFTPRESS)
        m_LeftDown = true;
    else if (t == ZGUIM_RIGHTPRESS)
        m_RightDown = true;
    else if (t == ZGUIM_LEFTRELEASE)
        m_LeftDown = false;
    else if (t == ZGUIM_RIGHTRELEASE)
        m_RightDown = false;

    if (m_Drag.IsActive()) {
        const bool left = m_Drag.GetButton() == 0;
        if (!(left ? m_LeftDown : m_RightDown)) {
            // Both t and the packet change: as a drop the message skips the capture step below,
            // and the root under the pointer receives it in the loop further down.
            t = left ? ZGUIM_LEFTDROP : ZGUIM_RIGHTDROP;
            packet->Message.Type = t;
        } else if (t == ZGUIM_POINTERMOVED) {
            packet->Message.Type = left ? ZGUIM_LEFTDRAG : ZGUIM_RIGHTDRAG;
            // Parameter 2 carries the previous position, so the dragged control can work out how
            // far the pointer went.
            packet->Message.Param2 = m_LastPosition;
            if (ZGUIControl* dragged = m_Drag.GetControl())
                dragged->HandleMessage(packet);
            if (cleared())
                return true;
            // The same move is now routed as a plain one, so the controls beneath the dragged one
            // still get their enter and leave messages. Clearing the button flag keeps the capture
            // step from taking it for a drag of its own.
            packet->Message.Type = ZGUIM_POINTERMOVED;
            packet->Message.Param1 = pos;
            (left ? m_LeftDown : m_RightDown) = false;
        }
    }

    // The rubber band ends where the button is released, over a panel shown meanwhile (the mission's end)
    // as well as over the scene: it selects what it covered.
    if (t == ZGUIM_LEFTRELEASE && selecting && OverControl(x, y))
        ToScene(t, pos);

    // m_Capture is the root that last took a pointer message. It keeps getting moves and releases
    // without a new search. Presses go past this block to the search, which may choose another
    // root.
    if ((t == ZGUIM_POINTERMOVED || t == ZGUIM_LEFTRELEASE || t == ZGUIM_RIGHTRELEASE) && m_Capture) {
        if (t == ZGUIM_POINTERMOVED && (m_LeftDown || m_RightDown)) {
            // With both buttons down the left one wins. The message goes to the captured root even
            // when the pointer has left its area, so a fast movement does not lose it.
            packet->Message.Type = m_LeftDown ? ZGUIM_LEFTDRAG : ZGUIM_RIGHTDRAG;
            packet->Message.Param2 = m_LastPosition;
            const bool took = m_Capture->HandleMessage(packet);
            if (cleared())
                return true;
            // A root that reports the drag message as taken gives up the capture, so the next move
            // searches the roots again.
            if (took)
                m_Capture = nullptr;
            m_LastPosition = pos;
            return true;
        }
        // Held in a local, because a handler may clear m_Capture through DropActive or
        // RemoveRootControl.
        ZGUIControl* capture = m_Capture;
        if (capture->IsInside(x, y)) {
            if (t == ZGUIM_LEFTRELEASE) {
                // A release inside the captured root is sent twice: first as a click, then further
                // down as the release itself.
                packet->Message.Type = ZGUIM_LEFTCLICK;
                capture->HandleMessage(packet);
                if (cleared())
                    return true;
                // A click outside the focus control's rectangle ends its focus, for example when
                // another part of the same panel is clicked. A click within the rectangle leaves
                // it alone.
                if (m_Focus && m_Focus != capture) {
                    ZRect focusRect;
                    m_Focus->GetAbsolutePosition(focusRect);
                    if (!focusRect.IsInside(x, y)) {
                        ZGUIControl* focus = m_Focus;
                        // Cleared before the message is sent, so a handler that calls TakeFocus
                        // does not make the old control hear of the loss twice.
                        m_Focus = nullptr;
                        focus->ProcessMessage(ZMessage{ZGUIM_FOCUSLOST, 0, 0});
                        if (cleared())
                            return true;
                    }
                }
            } else if (t == ZGUIM_RIGHTRELEASE) {
                packet->Message.Type = ZGUIM_RIGHTCLICK;
                capture->HandleMessage(packet);
                if (cleared())
                    return true;
            }
            packet->Message.Type = t;
            // When the click made the root give up the capture, the plain release is no longer
            // sent to it.
            if (m_Capture == capture)
                capture->HandleMessage(packet);
            if (cleared())
                return true;
            m_LastPosition = pos;
            return true;
        }
        // The pointer left the captured root. It is told so, the original type is restored, and
        // the search below finds the root now under the pointer, if there is one.
        packet->Message.Type = m_Drag.IsActive() ? ZGUIM_DRAGLEAVE : ZGUIM_LEAVE;
        capture->HandleMessage(packet);
        if (cleared())
            return true;
        packet->Message.Type = t;
        m_Capture = nullptr;
    }

    bool handled = false;
    // Roots are tried in ascending id, so where two overlap the lower id gets the message.
    for (auto& entry : m_RootControls) {
        ZGUIControl* control = entry.second;
        if (!control->IsInside(x, y))
            continue;
        control->HandleMessage(packet);
        if (cleared())
            return true;
        m_Capture = control;
        if (t == ZGUIM_POINTERMOVED) {
            // Sent only when a root is newly found by a move; later moves inside it go through the
            // capture step, so entering is reported once per visit.
            packet->Message.Type = m_Drag.IsActive() ? ZGUIM_DRAGENTER : ZGUIM_ENTER;
            control->HandleMessage(packet);
            if (cleared())
                return true;
            packet->Message.Type = t;
        }
        handled = true;
        // Leaving the loop here is also necessary because the handler may have changed the root
        // map, which could make the iterator invalid.
        break;
    }

    m_LastPosition = pos;
    if (!handled)
        ToScene(t, pos);
    // A drop over no root has no control to finish it, so the drag is ended here.
    if ((t == ZGUIM_LEFTDROP || t == ZGUIM_RIGHTDROP) && !handled)
        m_Drag.EndDrag(true);
    return handled;
}

// Uses the same test as the search in HandleMessage, without sending anything.
bool ZGUI::OverControl(int32_t x, int32_t y) const
{
    for (const auto& entry : m_RootControls)
        if (entry.second->IsInside(x, y))
            return true;
    return false;
}

// Handles what the pointer does over the scene. Left press, move and release draw and apply the
// rubber band, and a right release gives an order. s_Scene may be null; the selection state is
// still kept up then.
void ZGUI::ToScene(uint32_t type, uint32_t pos)
{
    const int32_t x = PositionX(pos);
    const int32_t y = PositionY(pos);
    switch (type) {
    case ZGUIM_LEFTDOUBLECLICK:
        if (s_Scene)
            s_Scene->DoubleClick(x, y);
        return;
    case ZGUIM_LEFTPRESS:
        selecting = true;
        SelectionStart = pos;
        // The band starts as an empty rectangle at the pressed point, which replaces the one left
        // from the previous selection.
        m_RubberBand = ZRect(x, y, x, y);
        if (s_Scene) {
            s_Scene->ShowSelectionBox(true);
            s_Scene->SetSelectionBox(m_RubberBand);
        }
        return;
    case ZGUIM_LEFTRELEASE:
        if (s_Scene) {
            s_Scene->ShowSelectionBox(false);
            s_Scene->ApplySelectionBox();
        }
        selecting = false;
        return;
    case ZGUIM_RIGHTRELEASE:
        ActionClick(x, y);
        return;
    default:
        break;
    }
    if (selecting && type == ZGUIM_POINTERMOVED) {
        const int32_t sx = PositionX(SelectionStart);
        const int32_t sy = PositionY(SelectionStart);
        // The corners are sorted so that dragging in any direction gives a proper rectangle: from
        // (300, 200) to (100, 250) it becomes (100, 200, 300, 250). Moves taken by a control do
        // not come here, so the band keeps its last size meanwhile.
        m_RubberBand = ZRect(std::min(sx, x), std::min(sy, y), std::max(sx, x), std::max(sy, y));
        if (s_Scene)
            s_Scene->SetSelectionBox(m_RubberBand);
    }
}

// Gives one order for the command in force at the clicked point. What the order carries depends on
// the command: an entity, a place, or nothing at all when the target does not fit.
void ZGUI::ActionClick(long x, long y)
{
    if (s_Scene) {
        s_Scene->ShowSelectionBox(false);
        ZEntity* entity = nullptr;
        ZVector3 point(0.0f, 0.0f, 0.0f);
        // Pick supplies the entity and the point under the pointer. When it fails, or while a
        // special option is set, no order is given, but the default action is still reset below.
        if (s_Scene->Pick(x, y, entity, point) && SpecialOption == ZSPECIAL_OPTION_NONE) {
            const ZUNITCOMMANDS action = GetAction();
            const ZVector3 none(0.0f, 0.0f, 0.0f);
            switch (action) {
            case ZUC_MOVE:
                // Moving onto an entity aims at its own position rather than at the picked point
                // on it.
                if (entity && !IsScenery(entity))
                    s_Scene->Order(action, nullptr, entity->GetPosition());
                else
                    s_Scene->Order(action, nullptr, point);
                break;
            case ZUC_ATTACK:
            case ZUC_GUARD:
                if (entity && !IsScenery(entity))
                    s_Scene->Order(action, entity, point);
                else
                    s_Scene->Order(action, nullptr, point);
                break;
            case ZUC_ENTER:
            case ZUC_HEAL:
            case ZUC_REPAIR:
                // These commands need an entity to act on; a click on bare ground gives no order.
                if (entity)
                    s_Scene->Order(action, entity, point);
                break;
            case ZUC_TIMEBOMB:
            case ZUC_GRENADE:
            case ZUC_RADIOBOMB:
            case ZUC_DEMINE:
                // These take a place only, so an entity under the pointer is ignored.
                s_Scene->Order(action, nullptr, point);
                break;
            case ZUC_DEPLOY:
                // Deploying needs a spot where no entity was picked.
                if (!entity)
                    s_Scene->Order(action, nullptr, point);
                break;
            default:
                break;
            }
        }
    }
    // A chosen command serves for one click; after it the default falls back to moving, or to no
    // action when nothing is selected.
    ResetDefaultAction();
}

void ZGUI::SetActiveGUI(ZGUI* gui)
{
    // The sheet left behind hears that the pointer left what it was over, and a rubber band over the scene
    // ends unapplied: neither stays on show into the next screen.
    ZGUI* previous = IsSheet(activeGUI) ? activeGUI : nullptr;
    // Set before the leave messages go out, so handlers that run during them already see the new
    // sheet as active. A null gui leaves no sheet active.
    activeGUI = gui;
    CancelRubberBand();
    // When the same sheet is activated again this is skipped, and the call on gui below sends the
    // single leave message.
    if (previous && previous != gui)
        previous->LeavePointer();
    if (gui) {
        gui->UpdateTexture();
        gui->LeavePointer();
    }
}

void ZGUI::LeavePointer()
{
    ZGUIControl* capture = m_Capture;
    // Cleared before the message goes out, so the handler finds no capture left and a repeated
    // call does nothing.
    m_Capture = nullptr;
    if (!capture)
        return;
    ZMessagePacket packet;
    packet.Message = ZMessage{ZGUIM_LEAVE, 0xFFFFFFFFu, 0};
    capture->HandleMessage(&packet);
}

// Unlike a release over the scene this does not call ApplySelectionBox, so the selection stays as
// it was.
void ZGUI::CancelRubberBand()
{
    if (!selecting)
        return;
    selecting = false;
    if (s_Scene)
        s_Scene->ShowSelectionBox(false);
}

// Makes a command the current one and picks its pointer number, which SetActionOverride later uses
// to tell the commands apart. Setting default and override alike means that no earlier hover
// result survives. A special option is cancelled.
bool ZGUI::SetDefaultAction(ZUNITCOMMANDS command)
{
    DefaultAction = command;
    OverrideAction = command;
    SpecialOption = ZSPECIAL_OPTION_NONE;
    // Switched as a number, because NoAction is cast into the enum rather than being one of its
    // names.
    switch (static_cast<uint32_t>(command)) {
    case ZUC_MOVE:
        Pointer = 0;
        break;
    case ZUC_ATTACK:
        Pointer = 1;
        break;
    case ZUC_GUARD:
        Pointer = 2;
        break;
    case ZUC_ENTER:
        Pointer = 3;
        break;
    case ZUC_EXIT:
        Pointer = 9;
        break;
    case ZUC_HEAL:
        Pointer = 4;
        break;
    case ZUC_REPAIR:
        Pointer = 5;
        break;
    case ZUC_TIMEBOMB:
        Pointer = 6;
        break;
    case ZUC_RADIOBOMB:
        Pointer = 7;
        break;
    // Shares number 1 with attacking, so hovering treats both alike; GetAction still returns the
    // grenade command, since that hover case leaves no override.
    case ZUC_GRENADE:
        Pointer = 1;
        break;
    case ZUC_DEMINE:
        Pointer = 8;
        break;
    case ZUC_DEPLOY:
        Pointer = 9;
        break;
    case NoAction:
        Pointer = 9;
        break;
    // A command without a case keeps the previous pointer number, although it has become the
    // default action.
    default:
        break;
    }
    PointerOverride = Pointer;
    return true;
}

void ZGUI::ApplyVolume(ZGUIVolume kind, int volume)
{
    if (!SoundDriver)
        return;
    // Clamped before the cast, as a negative int would become a huge unsigned value: -5 gives 0
    // and 300 gives 255.
    const auto value = static_cast<unsigned long>(std::clamp(volume, 0, 255));
    switch (kind) {
    case ZGUIVOLUME_MASTER:
        SoundDriver->SetMasterVolume(value);
        break;
    case ZGUIVOLUME_MUSIC:
        SoundDriver->SetMusicVolume(value);
        break;
    case ZGUIVOLUME_SFX2D:
        SoundDriver->Set2DSFXVolume(value);
        break;
    case ZGUIVOLUME_SFX3D:
        SoundDriver->Set3DSFXVolume(value);
        break;
    }
    SoundDriver->UpdateVolumes();
}

void ZGUI::ResetToggles()
{
    Master_ONOFF = true;
    Music_ONOFF = true;
    Sfx2D_ONOFF = true;
    Sfx3D_ONOFF = true;
}

// Leaves OverrideAction and PointerOverride alone, unlike SetDefaultAction, so the last hover
// result stays until the next call of SetActionOverride.
bool ZGUI::ResetDefaultAction()
{
    if (SelectionBox && SelectionBox->GetSelectedCount(false) != 0) {
        DefaultAction = ZUC_MOVE;
        Pointer = 0;
    } else {
        DefaultAction = static_cast<ZUNITCOMMANDS>(NoAction);
        Pointer = 9;
    }
    return true;
}

// The override wins when it names an action. With move as the default and an attack override from
// hovering, the result is attack; once the override is NoAction, it is move again. A special
// option suppresses both.
ZUNITCOMMANDS ZGUI::GetAction()
{
    if (SpecialOption != ZSPECIAL_OPTION_NONE)
        return static_cast<ZUNITCOMMANDS>(NoAction);
    if (OverrideAction != DefaultAction && OverrideAction != NoAction)
        return OverrideAction;
    return DefaultAction;
}

// Follows the same precedence for the pointer: with Pointer 0 and an override of 4 the result is
// 4. While a special option is set it is 1, unless the override is 9.
int32_t ZGUI::GetPointer()
{
    if (SpecialOption != ZSPECIAL_OPTION_NONE && PointerOverride != 9)
        return 1;
    if (PointerOverride != Pointer && PointerOverride != NoPointerOverride)
        return PointerOverride;
    return Pointer;
}

namespace {
// What the hover test asks of the entity under the pointer; an absent entity has none of the qualities.
struct Hovered
{
    // May be null; the tests below then answer false, so callers need no check of their own unless
    // they use Entity directly.
    ZEntity* Entity;

    bool Alive() const { return Entity && !Entity->IsDead(); }
    bool Is(ENTID id) const { return Entity && Entity->GetEntityID() == id; }
    // A dead entity can count as wounded too, which is why the move case also asks Alive.
    bool Wounded() const { return Entity && Entity->GetHealth() != 100; }
    bool Disabled() const { return Entity && Entity->IsDisabled(); }
    bool HasFreePlaces() const
    {
        // Only a ZMovableEntity has places. The dynamic_cast gives null for another entity and for
        // a null pointer, and both count as having none.
        const auto* movable = dynamic_cast<const ZMovableEntity*>(Entity);
        return movable && movable->GetFreePlaces() != 0;
    }
    bool Neutral() const
    {
        const ZSceneManager* scene = ZSceneManager::FindInstance();
        // Without a scene manager, player 0 is taken as the neutral one.
        const uint32_t neutral = scene ? scene->GetNeutralPlayerID() : 0u;
        return Entity && ZObjectID::PlayerOf(Entity->GetObjID()) == neutral;
    }
};
} // namespace

// Works out, for the entity or ground under the pointer, which pointer to show and which action a
// click would give. The result depends on the current command, read from Pointer, and on the
// column of the hovered thing. It goes into the overrides only, so the chosen command itself is
// kept.
void ZGUI::SetActionOverride(POINTEROVERRIDE kind, ZEntity* entity)
{
    if (kind == POINTEROVERRIDE_RESET) {
        OverrideAction = static_cast<ZUNITCOMMANDS>(NoAction);
        PointerOverride = 9;
        return;
    }
    if (kind < POINTEROVERRIDE_GROUND || kind > POINTEROVERRIDE_OTHER)
        return;
    // The action frame's custom data is not used as a pointer but holds a set of command bits.
    // Without a frame no bit is set, so hovering offers no heal, repair, enter or demine.
    const uint32_t available =
        pActionFrame ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pActionFrame->GetCustomData())) : 0u;
    const auto can = [available](ZUNITCOMMANDS command) { return (available & command) != 0; };
    const Hovered e{entity};
    const ZUNITCOMMANDS none = static_cast<ZUNITCOMMANDS>(NoAction);
    // When it stays false, the override is overwritten with action, and a value of none there
    // makes GetAction fall back to the default command.
    bool keep = false; // the override action stays as it was
    int32_t pointer = NoPointerOverride;
    ZUNITCOMMANDS action = none;
    const int column = kind - POINTEROVERRIDE_GROUND; // 0 ground, 1 own unit, 2 other side, 3 other
    switch (Pointer) {
    case 0: // move: what the hovered entity invites
        if (column == 0) {
            pointer = NoPointerOverride;
        } else if (column == 1) {
            pointer = 10;
            keep = true;
            // The first match wins: for a vehicle of health 80 with free places, repair is chosen
            // over enter when both are available; at health 100 it fails the wounded test and
            // enter is chosen.
            if (can(ZUC_HEAL) && e.Alive() && e.Is(ENTID_HUMAN) && e.Wounded()) {
                pointer = 4, action = ZUC_HEAL, keep = false;
            } else if (can(ZUC_REPAIR) && e.Entity && !e.Is(ENTID_HUMAN) && !e.Is(ENTID_AIR) && e.Wounded() &&
                       e.Alive()) {
                pointer = 5, action = ZUC_REPAIR, keep = false;
            } else if (can(ZUC_ENTER) && e.Alive() && !e.Disabled() && e.HasFreePlaces()) {
                pointer = 3, action = ZUC_ENTER, keep = false;
            }
        } else if (column == 2) {
            bool decided = false;
            // A mine is only ever offered for demining here; without that command it stays
            // undecided and goes on to the test below.
            if (e.Is(ENTID_LANDMINE)) {
                if (can(ZUC_DEMINE))
                    pointer = 8, action = ZUC_DEMINE, decided = true;
            } else if (e.Entity) {
                if (can(ZUC_REPAIR) && e.Disabled() && e.Alive())
                    pointer = 5, action = ZUC_REPAIR, decided = true;
                else if (can(ZUC_ENTER) && e.Neutral() && e.Entity->IsFlagSet(1) && e.HasFreePlaces() && e.Alive() &&
                         !e.Disabled())
                    pointer = 3, action = ZUC_ENTER, decided = true;
            }
            // What is left is attacked, unless it is neutral: then there is no override and a
            // click simply moves.
            if (!decided) {
                if (e.Entity && e.Neutral())
                    pointer = NoPointerOverride;
                else
                    pointer = 1, action = ZUC_ATTACK;
            }
        } else {
            pointer = 11;
        }
        break;
    case 1: // attack
        pointer = NoPointerOverride;
        break;
    // Only the other side's column gets pointer 11 and keeps the override; elsewhere the override
    // is cleared and guard applies as the default.
    case 2: // guard
        pointer = column == 2 ? 11 : NoPointerOverride;
        keep = column == 2;
        break;
    case 3: // enter
        // Pointer 11 changes only what is shown. The override becomes none, so GetAction still
        // returns the default command.
        pointer = column == 1 && e.HasFreePlaces() ? NoPointerOverride : 11;
        break;
    case 4: // heal
        pointer = column == 1 && e.Is(ENTID_HUMAN) && e.Wounded() ? NoPointerOverride : 11;
        keep = true;
        break;
    case 5: // repair
        // On an own unit the usual pointer stays only for a wounded entity that is neither
        // ENTID_HUMAN nor ENTID_AIR; on the other side only for a disabled one.
        if (column == 1)
            pointer = !e.Entity || e.Is(ENTID_HUMAN) || e.Is(ENTID_AIR) || !e.Wounded() ? 11 : NoPointerOverride;
        else if (column == 2)
            pointer = e.Disabled() ? NoPointerOverride : 11;
        else
            pointer = 11;
        keep = true;
        break;
    case 6: // time bomb
    case 7: // radio bomb
        pointer = column == 1 || column == 2 ? 11 : NoPointerOverride;
        keep = true;
        break;
    case 8: // demine
        if (column == 0)
            pointer = NoPointerOverride;
        else if (column == 2)
            pointer = e.Is(ENTID_LANDMINE) ? NoPointerOverride : 11;
        else
            pointer = 11;
        keep = true;
        break;
    case 9: // normal
        pointer = column == 1 ? 10 : NoPointerOverride;
        // Over ground the override is cleared, so the default applies; over anything else the
        // previous override stays.
        keep = column != 0;
        break;
    // A pointer number outside the table changes neither override.
    default:
        return;
    }
    PointerOverride = pointer;
    if (!keep)
        OverrideAction = action;
}

namespace {
// The running offsets of the two debug text box overloads.
long s_DebugFloatOffset = 0;
// Each overload counts its own boxes, so the two columns grow separately. The offsets are not
// reset when a sheet goes away.
long s_DebugLongOffset = 0;

// value must really point to a float when isFloat is true and to a long otherwise, as it is cast
// back on that flag alone. Returns null, after a report, when there is no active sheet or no
// control could be made.
ZGUIControl* AddDebugTextBox(void* value, bool isFloat, const char* title, int colour)
{
    long& offset = isFloat ? s_DebugFloatOffset : s_DebugLongOffset;
    const long y = offset;
    // A box is 22 units high, so a step of 23 leaves a gap of 1: the first float box spans 60 to
    // 82, the next 83 to 105. The step is taken even when the box is not made in the end.
    offset += 23;
    ZGUI_CONTROL_DESC description;
    description.ControlType = ZGUI_TEXTBOX;
    // The sub-kind must match the casts near the end: 5 is the box that binds a float, 3 the one
    // that binds a long.
    description.Long1st = isFloat ? 5 : 3;
    description.BoundRect = isFloat ? ZRect(45, static_cast<int32_t>(y + 60), 150, static_cast<int32_t>(y + 82))
                                    : ZRect(155, static_cast<int32_t>(y + 32), 160, static_cast<int32_t>(y + 54));
    description.RecTexture[0] = ZRect(577, 472, 578, 473);
    description.RecTexture[1] = ZRect(75, 12, 76, 13);
    description.FontHeight = 13;
    description.FontWidth = 8;
    description.FontColor = static_cast<uint32_t>(colour);
    std::snprintf(description.Texture, sizeof(description.Texture), "%s", "GUI/ingamegui.dds");
    std::snprintf(description.Title, sizeof(description.Title), "%s", title ? title : "");
    ZGUI* gui = ZGUI::GetActiveGUI();
    if (!gui) {
        ZLog::ReportError("Debug text box \"%s\": there is no active GUI sheet", description.Title);
        return nullptr;
    }
    // AddControl returns 0 on failure, and looking that up gives null, so one check covers both
    // calls.
    ZGUIControl* control = gui->FindControl(gui->AddControl(description, 0));
    if (!control) {
        ZLog::ReportError("Debug text box \"%s\": no text box control could be made on sheet \"%s\"", description.Title,
                          gui->GetName());
        return nullptr;
    }
    control->MoveOnDrag(!isFloat);
    // Shown with its title from the first value on: the title is set before the value is bound.
    if (auto* box = dynamic_cast<ZGUITextBoxBase*>(control)) {
        box->SetShowBackground(true);
        box->ShowTitle(true);
        box->SetAutoSize(true);
    }
    if (isFloat) {
        if (auto* box = dynamic_cast<ZGUITextBox<5>*>(control))
            box->BindValue(static_cast<float*>(value));
    } else if (auto* box = dynamic_cast<ZGUITextBox<3>*>(control)) {
        box->BindValue(static_cast<long*>(value));
    }
    return control;
}
} // namespace

ZGUIControl* ZGUI::AddDebugTextBox(float* value, const char* title, int colour)
{
    // The leading :: reaches the file's helper; without it the member overloads of the same name
    // would hide it.
    return ::AddDebugTextBox(value, true, title, colour);
}

ZGUIControl* ZGUI::AddDebugTextBox(long* value, const char* title, int colour)
{
    return ::AddDebugTextBox(value, false, title, colour);
}
