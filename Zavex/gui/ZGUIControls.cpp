// Frames, picture boxes, progress bars and the selection box: construction, the frames' timed movement, the
// progress-bar list and the selection the unit commands act on.
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPlainFrame.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUISelectionBox.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// ---- ZGUIFrame

ZGUIFrame::ZGUIFrame(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
    , m_SlideX(static_cast<int16_t>(description.Long1st & 0xFFFF))
    , m_SlideY(static_cast<int16_t>(description.Long2nd & 0xFFFF))
{
    m_MovementState = -1;
    m_MovementTarget = m_Rect;
}

ZGUIFrame::~ZGUIFrame() = default;

void ZGUIFrame::Update(float& elapsed)
{
    if (m_MovementState == 1 || m_MovementState == 2)
        AnimateMovement(elapsed);
    UpdateChildControls(elapsed);
}

// ---- ZGUIPlainFrame

ZGUIPlainFrame::ZGUIPlainFrame(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
{}

ZGUIPlainFrame::~ZGUIPlainFrame() = default;

// ---- ZGUIPictureBox

ZGUIPictureBox::ZGUIPictureBox(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
{}

ZGUIPictureBox::~ZGUIPictureBox() = default;

void ZGUIPictureBox::Update(float& elapsed)
{
    UpdateChildControls(elapsed);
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
{
    ProgressBars.push_back(this);
}

ZGUIProgressBar::~ZGUIProgressBar()
{
    ProgressBars.erase(std::remove(ProgressBars.begin(), ProgressBars.end(), this), ProgressBars.end());
}

void ZGUIProgressBar::SetExternValue(long* value, int releaseFlag)
{
    m_Bound = value;
    m_BoundIsFloat = false;
    m_ReleaseFlag = releaseFlag;
}

void ZGUIProgressBar::SetExternValue(float* value, int releaseFlag)
{
    m_Bound = value;
    m_BoundIsFloat = true;
    m_ReleaseFlag = releaseFlag;
}

void ZGUIProgressBar::Update(float& elapsed)
{
    UpdateChildControls(elapsed);
}

bool ZGUIProgressBar::SetValue(float value)
{
    m_Value = std::clamp(value, std::min(m_Minimum, m_Maximum), std::max(m_Minimum, m_Maximum));
    return true;
}

void ZGUIProgressBar::SetRange(float minimum, float maximum, bool apply)
{
    m_Minimum = minimum;
    m_Maximum = maximum;
    if (apply)
        SetValue(m_Value);
}

void ZGUIProgressBar::ReleaseExternValues()
{
    for (ZGUIProgressBar* bar : ProgressBars) {
        if (bar->m_ReleaseFlag != 0) {
            bar->m_Bound = nullptr;
            bar->m_ReleaseFlag = 0;
        }
    }
}

// ---- ZGUISelectionBox

ZGUISelectionBox::ZGUISelectionBox(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
    , m_ViewMode(4)
    , m_ShownUnit(nullptr)
{
    std::fill(std::begin(m_GroupSlotValues), std::end(m_GroupSlotValues), -1);
    std::fill(std::begin(m_ListSlotValues), std::end(m_ListSlotValues), -1);
    std::strcpy(m_FireModeText, "---");
    std::strcpy(m_MovingModeText, "---");
    SelectionBox = this;
}

ZGUISelectionBox::~ZGUISelectionBox()
{
    if (SelectionBox == this)
        SelectionBox = nullptr;
}

ZMovableEntity* ZGUISelectionBox::UnitOfSlotValue(int32_t slotValue) const
{
    if (slotValue < 0)
        return nullptr;
    const int32_t group = slotValue >> 16;
    const int32_t index = slotValue & 0xFFFF;
    int32_t g = 0;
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
        if (m_ViewMode == 2 && m_GroupSlotValues[0] >= 0)
            return GroupSize(m_GroupSlotValues[0] >> 16);
    }
    return static_cast<long>(m_Selected.size());
}
