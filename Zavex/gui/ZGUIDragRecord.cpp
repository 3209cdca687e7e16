/*
 * Carries one control through a drag: BeginDrag takes it out of the tree and gives it screen
 * coordinates, EndDrag reinserts it or leaves it detached, and m_Idle tells the two states apart.
 */
#include "gui/ZGUIDragRecord.h"

#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"

ZGUIDragRecord::ZGUIDragRecord(ZGUI* gui)
    : m_Control(nullptr)
    , m_OldParent(nullptr)
    , m_Idle(true)
    , m_GUI(gui)
    , m_Button(0)
{}

void ZGUIDragRecord::BeginDrag(ZGUIControl* control, int button)
{
    if (!control || control->IsDisabled())
        return;
    m_Button = button >= 1 ? 1 : 0;
    m_Control = control;
    if (!m_Idle)
        return;
    control->m_Dragging = true;
    m_OldParent = control->m_Parent;
    m_SavedRect = control->m_Rect;
    // The screen rectangle is taken before the detaching below, while m_Parent is still set.
    ZRect screen;
    control->GetAbsolutePosition(screen);
    control->m_Rect = screen;
    if (m_OldParent)
        m_OldParent->RemoveChild(control);
    else if (m_GUI)
        m_GUI->RemoveRootControl(control->GetID());
    control->m_Parent = nullptr;
    if (m_GUI && m_GUI->m_Capture == control)
        m_GUI->m_Capture = nullptr;
    m_Idle = false;
}

void ZGUIDragRecord::EndDrag(bool putBack)
{
    if (m_Control && putBack) {
        m_Control->m_Rect = m_SavedRect;
        if (m_OldParent) {
            m_OldParent->AddChild(m_Control, nullptr);
        } else if (m_GUI) {
            m_GUI->AddRootControl(m_Control);
        }
        // Set a second time, so the saved rectangle wins over whatever placement the insertion
        // made.
        m_Control->m_Rect = m_SavedRect;
    }
    if (m_Control)
        m_Control->m_Dragging = false;
    m_Control = nullptr;
    m_OldParent = nullptr;
    m_Button = 0;
    m_SavedRect = ZRect();
    m_Idle = true;
}
