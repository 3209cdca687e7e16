// ZGUISelectionBox's views: rebuilding from the scene's selection, choosing the single, group-slot or
// group-list view, slot clicks and stepping back. Slot values are kept here; the sheet's pictures show them.
#include "gui/ZGUISelectionBox.h"

#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "scene/ZSceneManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZWeaponEntity.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {
// The single view was reached by choosing a group of exactly one unit: stepping back returns to the list.
bool g_SingleFromGroup = false;

constexpr int32_t ModeSingle = 1;
constexpr int32_t ModeGroup = 2;
constexpr int32_t ModeList = 3;
constexpr int32_t ModeNone = 4;
constexpr unsigned long FireHold = 1;
constexpr unsigned long FireReturn = 2;
constexpr unsigned long FireAtWill = 4;
constexpr unsigned long MoveStrict = 8;
constexpr unsigned long MoveLoose = 16;

void CopyText(char (&field)[16], const char* text)
{
    std::strncpy(field, text, sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

constexpr const char* RankNames[] = {"Novice", "Regular", "Skilled", "Expert", "Elite", "Hero"};

void WriteNumber(char (&field)[16], const char* format, float value)
{
    std::snprintf(field, sizeof field, format, static_cast<double>(value));
}
void WriteNumber(char (&field)[16], long value)
{
    std::snprintf(field, sizeof field, "%ld", value);
}
} // namespace

void ZGUISelectionBox::WriteAmmunition()
{
    for (WeaponDetails& weapon : m_Weapons)
        std::snprintf(weapon.AmmunitionText, sizeof weapon.AmmunitionText, "%d/%d", weapon.Ammunition,
                      weapon.MaxAmmunition);
}

void ZGUISelectionBox::RefreshDetails()
{
    if (!m_ShownUnit) {
        m_Health = 0;
        m_Armour = 0;
        m_Speed = 0;
        WriteNumber(m_HealthText, 0);
        WriteNumber(m_ArmourText, 0);
        WriteNumber(m_SpeedText, 0);
        return;
    }
    ZMovableEntity& unit = *m_ShownUnit;
    m_Health = unit.GetHealth();
    m_Armour = unit.GetArmor();
    m_ViewingRange = unit.GetViewingRange();
    m_Experience = unit.GetExpirience();
    m_Speed = static_cast<int32_t>(8.0f * unit.GetMaxSpeed());
    WriteNumber(m_HealthText, m_Health);
    WriteNumber(m_ArmourText, static_cast<long>(m_Armour));
    WriteNumber(m_ViewingRangeText, "%3.0f", m_ViewingRange);
    WriteNumber(m_SpeedText, m_Speed);
    if (m_Experience >= 0 && m_Experience < static_cast<int32_t>(std::size(RankNames)))
        CopyText(m_RankText, RankNames[m_Experience]);
    for (long i = 0; i < 2; ++i) {
        WeaponDetails& details = m_Weapons[i];
        ZWeaponEntity* weapon = unit.GetWeaponsCount() > i ? unit.GetWeapon(i) : nullptr;
        details = WeaponDetails();
        if (weapon) {
            details.Ammunition = weapon->GetAmmunition();
            details.MaxAmmunition = weapon->GetMaxAmmunition();
            details.Accuracy = weapon->GetAccuracy() * 100.0f;
            details.Range = weapon->GetRange().y;
            details.Damage = weapon->GetDamage();
        }
        WriteNumber(details.AccuracyText, "%3.0f", details.Accuracy);
        WriteNumber(details.RangeText, "%3.0f", details.Range);
        WriteNumber(details.DamageText, "%3.0f", details.Damage);
    }
    WriteAmmunition();
}

void ZGUISelectionBox::SetCommandMask(uint32_t mask)
{
    if (ZGUI::pActionFrame)
        ZGUI::pActionFrame->SetCustomData(reinterpret_cast<void*>(static_cast<uintptr_t>(mask)));
}

void ZGUISelectionBox::ClearSlots()
{
    std::fill(std::begin(m_GroupSlotValues), std::end(m_GroupSlotValues), -1);
    std::fill(std::begin(m_ListSlotValues), std::end(m_ListSlotValues), -1);
    m_Selected.clear();
}

long ZGUISelectionBox::GroupCount() const
{
    long groups = 0;
    for (auto it = m_Selected.begin(); it != m_Selected.end(); it = m_Selected.upper_bound(it->first))
        ++groups;
    return groups;
}

void ZGUISelectionBox::Update(float& elapsed)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (scene && scene->IsSelectionChanged()) {
        ClearSlots();
        for (long i = 0;; ++i) {
            ZObject* object = scene->GetSelectedObject(i);
            if (!object)
                break;
            if (object->GetClassID() != 22)
                continue;
            auto* unit = dynamic_cast<ZMovableEntity*>(object);
            if (!unit)
                continue;
            const ZObject* description = unit->GetDescriptionPtr();
            const char* name = description && description->GetName() ? description->GetName() : "";
            m_Selected.emplace(name, unit);
            m_ShownUnit = unit;
        }
        SetViewMode(0);
        if (GetSelectedCount(false) == 0) {
            m_ShownUnit = nullptr;
            SetCommandMask(0);
        }
        RefreshDetails();
        ZGUI::ResetDefaultAction();
    }
    ZGUIFrame::Update(elapsed);
    if (!m_ShownUnit) {
        CopyText(m_FireModeText, "---");
        CopyText(m_MovingModeText, "---");
        return;
    }
    // What changes while the unit is shown: health, speed and the ammunition left.
    if (m_ShownUnit->GetHealth() != m_Health) {
        m_Health = m_ShownUnit->GetHealth();
        WriteNumber(m_HealthText, m_Health);
    }
    if (static_cast<int32_t>(8.0f * m_ShownUnit->GetMaxSpeed()) != m_Speed) {
        m_Speed = static_cast<int32_t>(8.0f * m_ShownUnit->GetMaxSpeed());
        WriteNumber(m_SpeedText, m_Speed);
    }
    for (long i = 0; i < 2 && i < m_ShownUnit->GetWeaponsCount(); ++i) {
        if (ZWeaponEntity* weapon = m_ShownUnit->GetWeapon(i))
            m_Weapons[i].Ammunition = weapon->GetAmmunition();
    }
    WriteAmmunition();
    switch (m_ShownUnit->GetFireMode()) {
    case FireHold:
        CopyText(m_FireModeText, "Hold fire");
        break;
    case FireReturn:
        CopyText(m_FireModeText, "Return fire");
        break;
    case FireAtWill:
        CopyText(m_FireModeText, "Fire at will");
        break;
    default:
        break;
    }
    switch (m_ShownUnit->GetMovingMode()) {
    case MoveStrict:
        CopyText(m_MovingModeText, "Strict");
        break;
    case MoveLoose:
        CopyText(m_MovingModeText, "Loose");
        break;
    default:
        break;
    }
}

long ZGUISelectionBox::ResetSelection()
{
    m_ShownUnit = nullptr;
    if (ZSceneManager* scene = ZSceneManager::FindInstance())
        scene->SelectionChange();
    return 0;
}

void ZGUISelectionBox::SetViewMode(int32_t mode)
{
    const size_t count = m_Selected.size();
    if (mode == 0) {
        if (count == 0) {
            mode = ModeNone;
        } else if (count == 1) {
            mode = ModeSingle;
            m_ShownUnit = m_Selected.begin()->second;
            ShowSingleUnit();
        } else if (count <= SlotCount) {
            mode = ModeGroup;
            m_ViewMode = mode;
            ShowGroup(-1);
        } else {
            mode = ModeList;
            ShowGroupList();
        }
    } else if (count == 0) {
        mode = ModeNone;
    }
    m_ViewMode = mode;
}

void ZGUISelectionBox::ShowSingleUnit()
{
    SetCommandMask(m_ShownUnit ? m_ShownUnit->GetCommands() : 0u);
    RefreshDetails();
}

void ZGUISelectionBox::ShowGroup(int32_t g)
{
    if (g == -2) {
        if (g_SingleFromGroup) {
            m_ViewMode = ModeList;
            ShowGroupList();
        }
        return;
    }
    std::fill(std::begin(m_GroupSlotValues), std::end(m_GroupSlotValues), -1);
    if (g >= 0 && GroupSize(g) == 1) {
        m_ShownUnit = UnitOfSlotValue(g << 16);
        m_ViewMode = ModeSingle;
        ShowSingleUnit();
        g_SingleFromGroup = true;
        return;
    }
    g_SingleFromGroup = false;
    uint32_t mask = ~0u;
    bool placed = false;
    int slot = 0;
    int32_t group = 0;
    for (auto it = m_Selected.begin(); it != m_Selected.end() && slot < SlotCount;
         it = m_Selected.upper_bound(it->first), ++group) {
        if (g >= 0 && group != g)
            continue;
        auto [first, last] = m_Selected.equal_range(it->first);
        int32_t index = 0;
        for (auto unit = first; unit != last && slot < SlotCount; ++unit, ++index, ++slot) {
            m_GroupSlotValues[slot] = group << 16 | index;
            mask &= unit->second->GetCommands();
            placed = true;
        }
    }
    SetCommandMask(placed ? mask : 0u);
}

void ZGUISelectionBox::ShowGroupList()
{
    std::fill(std::begin(m_ListSlotValues), std::end(m_ListSlotValues), -1);
    uint32_t mask = ~0u;
    bool placed = false;
    int32_t group = 0;
    for (auto it = m_Selected.begin(); it != m_Selected.end() && group < SlotCount;
         it = m_Selected.upper_bound(it->first), ++group) {
        m_ListSlotValues[group] = group;
        mask &= it->second->GetCommands();
        placed = true;
    }
    SetCommandMask(placed ? mask : 0u);
}

bool ZGUISelectionBox::GroupSlotClicked(int i)
{
    if (i < 0 || i >= SlotCount)
        return false;
    ZMovableEntity* unit = UnitOfSlotValue(m_GroupSlotValues[i]);
    if (!unit)
        return false;
    m_ShownUnit = unit;
    ShowSingleUnit();
    SetViewMode(ModeSingle);
    return true;
}

bool ZGUISelectionBox::ListSlotClicked(int i)
{
    if (i < 0 || i >= SlotCount || m_ListSlotValues[i] < 0)
        return false;
    SetViewMode(ModeGroup);
    ShowGroup(m_ListSlotValues[i]);
    return true;
}

bool ZGUISelectionBox::StepBack(ZGUIControl* control)
{
    ZGUISelectionBox* box = SelectionBox;
    if (!box)
        return true;
    int32_t mode = box->m_ViewMode;
    const char* title = control ? control->GetTitle() : "";
    if (title[0] == '1')
        mode += 1;
    else if (title[0] == '2')
        mode += 2;
    const size_t count = box->m_Selected.size();
    if (count == 1)
        mode = ModeSingle;
    else if (count < SlotCount)
        mode = ModeGroup;
    else if (mode > ModeList)
        mode = ModeList;
    switch (mode) {
    case ModeSingle:
        box->SetViewMode(ModeSingle);
        box->ShowSingleUnit();
        break;
    case ModeGroup:
        box->SetViewMode(ModeGroup);
        box->ShowGroup(-2);
        break;
    case ModeList:
        box->SetViewMode(ModeList);
        box->ShowGroupList();
        break;
    default:
        break;
    }
    return true;
}
