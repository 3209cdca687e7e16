#pragma once
// ZGUIDragRecord: the control a GUI sheet is dragging. While a drag lasts the control is taken out of the
// tree (its parent's children or the sheet's root controls) and placed on screen coordinates; it is drawn
// last, at its drag opacity, and receives the pointer's moves. A drop that nobody takes puts it back where it
// was; a drop that a control's callback takes leaves it detached for that callback to place.
#include "ZExport.h"
#include "core/ZRect.h"

#include <cstdint>

class ZGUI;
class ZGUIControl;

class ZAVEX_API ZGUIDragRecord
{
public:
    explicit ZGUIDragRecord(ZGUI* gui);

    // Starts (or continues) dragging the control with the button (0 left, 1 or more right). Nothing for a
    // disabled control.
    void BeginDrag(ZGUIControl* control, int button);
    // Ends the drag; with putBack the control returns to its old parent (or the root controls) and its
    // rectangle. The record becomes idle in every case.
    void EndDrag(bool putBack);
    bool IsActive() const { return !m_Idle; }
    ZGUIControl* GetControl() const { return m_Control; }
    int32_t GetButton() const { return m_Button; }

private:
    ZGUIControl* m_Control; // borrowed
    ZGUIControl* m_OldParent;
    ZRect m_SavedRect;
    bool m_Idle;
    ZGUI* m_GUI;
    int32_t m_Button;
};
