#pragma once
// ZGUISelectionBox (control type 13): the in-game panel that mirrors the player's selection. It shows one
// unit in detail (view mode 1), up to 16 units in group slots (2), the list of unit groups (3) or nothing
// (4), and decides which units the unit commands, the minimap, the camera and the range ring act on. The
// most recently constructed box is the global SelectionBox.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"

#include <cstdint>
#include <map>
#include <string>

class ZMovableEntity;

class ZAVEX_API ZGUISelectionBox : public ZGUIFrame
{
public:
    static constexpr int SlotCount = 16;

    // Becomes the global SelectionBox; nothing shown.
    explicit ZGUISelectionBox(const ZGUI_CONTROL_DESC& description);
    // Stops being the global SelectionBox when it still is.
    /* 0 */ ~ZGUISelectionBox() override;
    using ZGUIFrame::operator=;

    // The units the commands act on, walked from 0 until null: the shown unit (mode 1), the unit of group
    // slot i (mode 2), the i-th selected unit (mode 3); null in mode 4. Borrowed.
    ZMovableEntity* GetSelected(long i) const;
    // With all false and units held: 1 in mode 1, the size of slot 0's group in mode 2; otherwise the
    // number of selected units.
    long GetSelectedCount(bool all) const;
    int32_t GetViewMode() const { return m_ViewMode; }

protected:
    // The units of the group (run of equal keys) and the index within it; null when there is none.
    ZMovableEntity* UnitOfSlotValue(int32_t slotValue) const;
    long GroupSize(int32_t group) const;

    int32_t m_ViewMode;
    std::multimap<std::string, ZMovableEntity*> m_Selected; // keyed by the description's name
    ZMovableEntity* m_ShownUnit;
    int32_t m_GroupSlotValues[SlotCount]; // group << 16 | unit within it; -1 for an empty slot
};
