// The selection box: construction and the selection the unit commands act on.
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUISelectionBox.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// ---- ZGUISelectionBox

ZGUISelectionBox::ZGUISelectionBox(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
    , m_ViewMode(4)
    , m_ShownUnit(nullptr)
{
    // A negative value marks an empty slot: UnitOfSlotValue answers null for it, and
    // GetSelectedCount checks slot 0 for it before taking a group number.
    std::fill(std::begin(m_GroupSlotValues), std::end(m_GroupSlotValues), -1);
    std::fill(std::begin(m_ListSlotValues), std::end(m_ListSlotValues), -1);
    std::strcpy(m_FireModeText, "---");
    std::strcpy(m_MovingModeText, "---");
    SelectionBox = this;
}

ZGUISelectionBox::~ZGUISelectionBox()
{
    // A box constructed later may have taken over the global pointer, so it is cleared only while
    // it still names this one.
    if (SelectionBox == this)
        SelectionBox = nullptr;
}

ZMovableEntity* ZGUISelectionBox::UnitOfSlotValue(int32_t slotValue) const
{
    if (slotValue < 0)
        return nullptr;
    // The high half is the group and the low half the unit within it: 131075 (0x00020003) is group
    // 2, index 3, the fourth unit under the third distinct key.
    const int32_t group = slotValue >> 16;
    const int32_t index = slotValue & 0xFFFF;
    int32_t g = 0;
    // upper_bound jumps to the next distinct key, so g counts keys, not units. Group numbers
    // therefore shift when a lower key enters or leaves the selection.
    for (auto it = m_Selected.begin(); it != m_Selected.end(); it = m_Selected.upper_bound(it->first), ++g) {
        if (g != group)
            continue;
        auto [first, last] = m_Selected.equal_range(it->first);
        if (index >= std::distance(first, last))
            return nullptr;
        return std::next(first, index)->second;
    }
    return nullptr;
}

long ZGUISelectionBox::GroupSize(int32_t group) const
{
    int32_t g = 0;
    for (auto it = m_Selected.begin(); it != m_Selected.end(); it = m_Selected.upper_bound(it->first), ++g) {
        if (g == group)
            return static_cast<long>(m_Selected.count(it->first));
    }
    return 0;
}

ZMovableEntity* ZGUISelectionBox::GetSelected(long i) const
{
    switch (m_ViewMode) {
    case 1:
        return i == 0 ? m_ShownUnit : nullptr;
    case 2:
        return i >= 0 && i < SlotCount ? UnitOfSlotValue(m_GroupSlotValues[i]) : nullptr;
    case 3:
        // The range is checked first because stepping an iterator past the end is undefined.
        if (i < 0 || i >= static_cast<long>(m_Selected.size()))
            return nullptr;
        return std::next(m_Selected.begin(), i)->second;
    default:
        return nullptr;
    }
}

long ZGUISelectionBox::GetSelectedCount(bool all) const
{
    if (!all && !m_Selected.empty()) {
        if (m_ViewMode == 1)
            return 1;
        // With groups of 3 and 5 units and 65536 in slot 0, the group is 1 and the count 5; with
        // all set it is 8.
        if (m_ViewMode == 2 && m_GroupSlotValues[0] >= 0)
            return GroupSize(m_GroupSlotValues[0] >> 16);
    }
    return static_cast<long>(m_Selected.size());
}
