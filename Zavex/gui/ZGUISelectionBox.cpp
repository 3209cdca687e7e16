// ZGUISelectionBox's views: rebuilding from the scene's selection, choosing the single, group-slot or
// group-list view, slot clicks and stepping back; the children the sheet gives by role and the slots built
// from its pattern.
#include "gui/ZGUISelectionBox.h"

#include "core/ZFloatToInt.h"
#include "core/ZLog.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUITextBox.h"
#include "render/ZTexture.h"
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

// The order matters: StepBack adds 1 or 2 to the mode to move from the single view towards the
// list.
constexpr int32_t ModeSingle = 1;
constexpr int32_t ModeGroup = 2;
constexpr int32_t ModeList = 3;
constexpr int32_t ModeNone = 4;
// Fire and moving modes as the unit reports them. Update compares them as whole values, so a
// combination of them matches none and leaves the text as it was.
constexpr unsigned long FireHold = 1;
constexpr unsigned long FireReturn = 2;
constexpr unsigned long FireAtWill = 4;
constexpr unsigned long MoveStrict = 8;
constexpr unsigned long MoveLoose = 16;

void CopyText(char (&field)[16], const char* text)
{
    // strncpy writes no terminator when the text fills the field, so the last byte is set by hand.
    // Text beyond 15 characters is cut.
    std::strncpy(field, text, sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// Indexed by the unit's experience, 0 to 5. Both users check the range first, and outside it the
// rank text stays as it was.
constexpr const char* RankNames[] = {"Novice", "Regular", "Skilled", "Expert", "Elite", "Hero"};

void WriteNumber(char (&field)[16], const char* format, float value)
{
    // With "%3.0f" the value is rounded to a whole number and padded to three characters: 87.6
    // gives " 88".
    std::snprintf(field, sizeof field, format, static_cast<double>(value));
}
void WriteNumber(char (&field)[16], long value)
{
    std::snprintf(field, sizeof field, "%ld", value);
}
} // namespace

namespace {
// Distances between slots before the GUI scale is applied. BuildSlots lays the slots out row by
// row, eight to a row.
constexpr int32_t SlotSpacingX = 75;
constexpr int32_t SlotSpacingY = 80;
constexpr int SlotColumns = 8;
// Parts of the slot texture. Filling or emptying a slot swaps between these two parts and sets or
// clears the unit's picture.
const ZRect FilledSlotRect(182, 0, 256, 64);
const ZRect EmptySlotRect(0, 0, 75, 64);
const ZRect CountLabelRect(901, 0, 945, 19);
const ZRect SlotHealthBackground(665, 213, 774, 215);
const ZRect SlotHealthFill(165, 364, 274, 366);
constexpr uint32_t CountLabelColour = 0xff808080u;

bool IsBarRole(int32_t role)
{
    // Bars have the even roles of the range and the text showing the same value has the odd role
    // after it: 6 is the health bar, 7 the health text.
    return role >= ZGUISelectionBox::RoleFirstBar && role <= ZGUISelectionBox::RoleLastBar && role % 2 == 0;
}

bool IsTextRole(int32_t role)
{
    // The upper limit is one higher than for bars, because the last bar's text comes after it. The
    // two mode texts have no bar and are tested separately.
    return (role > ZGUISelectionBox::RoleFirstBar && role <= ZGUISelectionBox::RoleLastBar + 1 && role % 2 == 1) ||
           role == ZGUISelectionBox::RoleFireModeText || role == ZGUISelectionBox::RoleMovingModeText;
}

// The control type a role takes; -1 for a role the box has no place for.
int32_t TypeOfRole(int32_t role)
{
    // Relies on the roles of the three views following one another, from the list frame to the
    // single frame.
    if (role >= ZGUISelectionBox::RoleListFrame && role <= ZGUISelectionBox::RoleSingleFrame)
        return ZGUI_FRAME;
    if (role == ZGUISelectionBox::RoleSlotPattern || role == ZGUISelectionBox::RolePortrait)
        return ZGUI_PICTUREBOX;
    if (IsBarRole(role))
        return ZGUI_PROGRESSBAR;
    if (IsTextRole(role))
        return ZGUI_TEXTBOX;
    return -1;
}

ZTexture* TextureOf(ZMovableEntity* unit)
{
    // Null for no unit and for a picture that is not a ZTexture. Callers pass the result on as it
    // is, since null clears a picture.
    return unit ? dynamic_cast<ZTexture*>(unit->GetGUITexture()) : nullptr;
}

void NameDescription(char (&field)[32], const char* text)
{
    std::strncpy(field, text, sizeof field - 1);
    field[sizeof field - 1] = '\0';
}
} // namespace

void ZGUISelectionBox::WriteAmmunition()
{
    // Rewrites both weapons' texts as rounds left over maximum, such as "12/40".
    for (WeaponDetails& weapon : m_Weapons)
        std::snprintf(weapon.AmmunitionText, sizeof weapon.AmmunitionText, "%ld/%ld", weapon.Ammunition,
                      weapon.MaxAmmunition);
}

// Copies the shown unit's values into the box. The detail bars are bound to these members and the
// text boxes to the strings, so writing here is enough to change what they show.
void ZGUISelectionBox::RefreshDetails()
{
    // Returns early because everything below reads the unit.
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
    // Speed is shown as eight times the unit's value, without the fraction: 2.6 gives 20. Update
    // compares against the same expression, so a change to one must be made to both.
    m_Speed = static_cast<long>(8.0f * unit.GetMaxSpeed());
    WriteNumber(m_HealthText, m_Health);
    WriteNumber(m_ArmourText, static_cast<long>(m_Armour));
    WriteNumber(m_ViewingRangeText, "%3.0f", m_ViewingRange);
    WriteNumber(m_SpeedText, m_Speed);
    if (m_Experience >= 0 && m_Experience < static_cast<long>(std::size(RankNames)))
        CopyText(m_RankText, RankNames[m_Experience]);
    for (long i = 0; i < 2; ++i) {
        WeaponDetails& details = m_Weapons[i];
        ZWeaponEntity* weapon = unit.GetWeaponsCount() > i ? unit.GetWeapon(i) : nullptr;
        // Clears the previous unit's numbers before anything is read. A unit with fewer than two
        // weapons would otherwise show those of the unit before it.
        details = WeaponDetails();
        if (weapon) {
            details.Ammunition = weapon->GetAmmunition();
            details.MaxAmmunition = weapon->GetMaxAmmunition();
            // A fraction becomes a percentage, 0.75 giving 75, to fit the accuracy bar's range of
            // 0 to 100.
            details.Accuracy = weapon->GetAccuracy() * 100.0f;
            details.Range = weapon->GetRange().y;
            details.Damage = weapon->GetDamage();
            // The ammunition bar's scale is the weapon's maximum.
            if (ZGUIProgressBar* bar = GetDetailBar(i == 0 ? 28 : 30))
                bar->SetRange(0.0f, static_cast<float>(details.MaxAmmunition), true);
        }
        // Written with or without a weapon, so that the texts follow the reset above.
        WriteNumber(details.AccuracyText, "%3.0f", details.Accuracy);
        WriteNumber(details.RangeText, "%3.0f", details.Range);
        WriteNumber(details.DamageText, "%3.0f", details.Damage);
    }
    WriteAmmunition();
}

void ZGUISelectionBox::SetCommandMask(uint32_t mask)
{
    // The action frame's custom data carries the mask itself, widened to pointer size. It is a
    // number and not an address, and must never be followed.
    if (ZGUI::pActionFrame)
        ZGUI::pActionFrame->SetCustomData(reinterpret_cast<void*>(static_cast<uintptr_t>(mask)));
}

void ZGUISelectionBox::ClearSlots()
{
    // Slots are emptied together with the map, because a slot value is a position in the map and
    // means nothing once the units are gone.
    for (int i = 0; i < SlotCount; ++i) {
        EmptyGroupSlot(i);
        EmptyListSlot(i);
    }
    m_Selected.clear();
}

long ZGUISelectionBox::GroupCount() const
{
    long groups = 0;
    // The map holds units by description name and allows equal names. upper_bound jumps past the
    // units sharing a name, so two tanks and a jeep count as two groups.
    for (auto it = m_Selected.begin(); it != m_Selected.end(); it = m_Selected.upper_bound(it->first))
        ++groups;
    return groups;
}

void ZGUISelectionBox::Update(float& elapsed)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    // The selection is rebuilt only when the scene reports a change; otherwise the work is limited
    // to refreshing numbers.
    if (scene && scene->IsSelectionChanged()) {
        ClearSlots();
        // The scene gives no count here, so the loop asks for the next object until it gets null.
        for (long i = 0;; ++i) {
            ZObject* object = scene->GetSelectedObject(i);
            if (!object)
                break;
            // Other kinds of object are skipped without ending the loop, since units may follow
            // them.
            if (object->GetClassID() != 22)
                continue;
            auto* unit = dynamic_cast<ZMovableEntity*>(object);
            if (!unit)
                continue;
            const ZObject* description = unit->GetDescriptionPtr();
            // Units without a description or a name get the empty string as key and so fall into
            // one group.
            const char* name = description && description->GetName() ? description->GetName() : "";
            m_Selected.emplace(name, unit);
            // The last unit taken stays the shown one when several are selected. With one unit,
            // SetViewMode sets the same unit again.
            m_ShownUnit = unit;
        }
        // Mode 0 lets the number of units choose the view. It must come after the map is filled.
        SetViewMode(0);
        if (GetSelectedCount(false) == 0) {
            m_ShownUnit = nullptr;
            // With nothing selected no command may stay on offer.
            SetCommandMask(0);
            // The portrait lets go of the last unit's picture.
            if (m_Portrait) {
                m_Portrait->SetCustomData(nullptr);
                m_Portrait->Show(false);
            }
        }
        RefreshDetails();
        ZGUI::ResetDefaultAction();
    }
    // The group slots' health bars follow their units.
    if (m_ViewMode == ModeGroup) {
        for (int i = 0; i < SlotCount; ++i) {
            // The slot keeps a position and not a pointer, so the unit is looked up each time. The
            // bar is bound to m_GroupSlotHealth, and copying the health there is what moves it.
            if (ZMovableEntity* unit = UnitOfSlotValue(m_GroupSlotValues[i]))
                m_GroupSlotHealth[i] = unit->GetHealth();
        }
    }
    // Comes after the slot values are refreshed, so that bars updated with the frame read this
    // update's health and not the last one.
    ZGUIFrame::Update(elapsed);
    if (!m_ShownUnit) {
        CopyText(m_FireModeText, "---");
        CopyText(m_MovingModeText, "---");
        return;
    }
    // What changes while the unit is shown: health, speed and the ammunition left.
    if (m_ShownUnit->GetHealth() != m_Health) {
        // The number is formatted again only when it differs from the one shown.
        m_Health = m_ShownUnit->GetHealth();
        WriteNumber(m_HealthText, m_Health);
    }
    if (static_cast<long>(8.0f * m_ShownUnit->GetMaxSpeed()) != m_Speed) {
        m_Speed = static_cast<long>(8.0f * m_ShownUnit->GetMaxSpeed());
        WriteNumber(m_SpeedText, m_Speed);
    }
    // Limited by the two weapon records of the box as well as by the number of weapons the unit
    // has.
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
    // A mode that matches none of the cases leaves the text as it was.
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
    // Lets go of the unit at once, so that an Update before the rebuild shows dashes and does not
    // read a unit that may be gone.
    m_ShownUnit = nullptr;
    if (ZSceneManager* scene = ZSceneManager::FindInstance())
        scene->SelectionChange();
    return 0;
}

// Mode 0 picks the view from the number of units and fills it. Any other mode just switches the
// frames, and the caller fills the view itself.
void ZGUISelectionBox::SetViewMode(int32_t mode)
{
    const size_t count = m_Selected.size();
    if (mode == 0) {
        if (count == 0) {
            mode = ModeNone;
        } else if (count == 1) {
            mode = ModeSingle;
            // Set before ShowSingleUnit, which takes its unit from this member.
            m_ShownUnit = m_Selected.begin()->second;
            ShowSingleUnit();
        } else if (count <= SlotCount) {
            // Every unit gets a slot of its own as long as there are enough slots. Beyond that the
            // list shows one slot per group.
            mode = ModeGroup;
            SetMode(mode);
            ShowGroup(-1);
        } else {
            mode = ModeList;
            ShowGroupList();
        }
    } else if (count == 0) {
        // An empty selection overrides whatever view was asked for.
        mode = ModeNone;
    }
    SetMode(mode);
}

void ZGUISelectionBox::ShowSingleUnit()
{
    // The single view offers all commands of its unit, whereas the other two views offer what
    // their units have in common.
    SetCommandMask(m_ShownUnit ? m_ShownUnit->GetCommands() : 0u);
    RefreshDetails();
    // The health bar shows the new unit's health at once.
    if (ZGUIProgressBar* bar = GetDetailBar(RoleFirstBar))
        bar->SetExternValue(&m_Health, 0);
    if (m_Portrait) {
        m_Portrait->SetCustomData(TextureOf(m_ShownUnit));
        m_Portrait->Show(m_ShownUnit != nullptr);
    }
}

// Zero or more shows that group's units, -1 shows the units of all groups, and -2 is the step back
// from a single unit.
void ZGUISelectionBox::ShowGroup(int32_t g)
{
    if (g == -2) {
        // On the way into a group of one unit the group slots were emptied, so the group view
        // would be blank and the list is shown instead. Otherwise the slots are still filled and
        // stay as they are.
        if (g_SingleFromGroup) {
            SetMode(ModeList);
            ShowGroupList();
        }
        return;
    }
    for (int i = 0; i < SlotCount; ++i)
        EmptyGroupSlot(i);
    if (g >= 0 && GroupSize(g) == 1) {
        // A slot value has the group in its upper half and the unit's index in the lower 16 bits.
        // g << 16 is therefore the first unit of group g, and group 2, index 3 is 131075.
        m_ShownUnit = UnitOfSlotValue(g << 16);
        SetMode(ModeSingle);
        ShowSingleUnit();
        g_SingleFromGroup = true;
        return;
    }
    g_SingleFromGroup = false;
    // Starts with every bit set and loses those that a placed unit lacks: 6 and 3 leave 2, the one
    // command both have.
    uint32_t mask = ~0u;
    bool placed = false;
    int slot = 0;
    int32_t group = 0;
    for (auto it = m_Selected.begin(); it != m_Selected.end() && slot < SlotCount;
         it = m_Selected.upper_bound(it->first), ++group) {
        // Passed-over groups still advance the counter, so a group has the same number here as in
        // the list, where the number was taken from.
        if (g >= 0 && group != g)
            continue;
        auto [first, last] = m_Selected.equal_range(it->first);
        int32_t index = 0;
        // The slot number runs on across groups while the index starts again at 0 for each. Units
        // beyond the last slot are not shown and do not affect the mask.
        for (auto unit = first; unit != last && slot < SlotCount; ++unit, ++index, ++slot) {
            FillGroupSlot(slot, unit->second, group << 16 | index);
            mask &= unit->second->GetCommands();
            placed = true;
        }
    }
    // Without this test, showing no unit would leave every command bit set.
    SetCommandMask(placed ? mask : 0u);
}

void ZGUISelectionBox::ShowGroupList()
{
    for (int i = 0; i < SlotCount; ++i)
        EmptyListSlot(i);
    uint32_t mask = ~0u;
    bool placed = false;
    int32_t group = 0;
    for (auto it = m_Selected.begin(); it != m_Selected.end() && group < SlotCount;
         it = m_Selected.upper_bound(it->first), ++group) {
        // A list slot holds the plain group number, unlike a group slot's packed value.
        // ListSlotClicked passes it straight to ShowGroup.
        m_ListSlotValues[group] = group;
        // The count label is bound to this number, so it needs no text of its own.
        m_ListCounts[group] = static_cast<unsigned long>(m_Selected.count(it->first));
        if (ZGUIPictureBox* slot = m_ListSlots[group]) {
            slot->m_CurrentTextureRect = FilledSlotRect;
            // The first unit of the group lends the slot its picture.
            slot->SetCustomData(TextureOf(it->second));
        }
        if (ZGUITextBoxBase* label = m_CountLabels[group])
            label->Show(true);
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
    // Must be set before ShowSingleUnit, which reads it.
    m_ShownUnit = unit;
    ShowSingleUnit();
    // Asks for the single view by name. Mode 0 would count the selection again and return to the
    // group view.
    SetViewMode(ModeSingle);
    return true;
}

bool ZGUISelectionBox::ListSlotClicked(int i)
{
    // A negative value marks an empty slot, which takes no click.
    if (i < 0 || i >= SlotCount || m_ListSlotValues[i] < 0)
        return false;
    // Comes before ShowGroup, which changes to the single view itself when the group has one unit.
    // The other way round, this call would undo that.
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
    // The first character of the button's title says how many views to go back. From the single
    // view, '1' leads to the group view and '2' to the list. No control means no step.
    const char* title = control ? control->GetTitle() : "";
    if (title[0] == '1')
        mode += 1;
    else if (title[0] == '2')
        mode += 2;
    // The number of units corrects the result: one unit has only the single view, and a selection
    // smaller than the number of slots never needs the list.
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
        // Refills nothing. It either goes on to the list or leaves the slots from the last visit.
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

// ---- The sheet's children: placing them by role, the slots built from the pattern, drawing the views

ZGUIProgressBar* ZGUISelectionBox::GetDetailBar(int32_t role) const
{
    // Two roles make up one entry, a bar and its text, so role 28 is entry (28 - 6) / 2 = 11. Any
    // role that is not a bar's gives null.
    return IsBarRole(role) ? m_DetailBars[(role - RoleFirstBar) / 2] : nullptr;
}

ZGUISelectionBox* ZGUISelectionBox::BoxOf(ZGUIControl* control)
{
    // Starts with the control itself and climbs through its parents. The clicked pictures and bars
    // lie inside the views, so the box is found a few steps up.
    for (ZGUIControl* c = control; c; c = c->GetParentControl()) {
        if (auto* box = dynamic_cast<ZGUISelectionBox*>(c))
            return box;
    }
    return nullptr;
}

bool ZGUISelectionBox::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description)
{
    if (!control)
        return false;
    if (!description) {
        // Taken back after a drag: only the views belong to the box itself.
        const bool view = control == m_ListFrame || control == m_GroupFrame || control == m_SingleFrame;
        return view && ZGUIFrame::AddChild(control, nullptr);
    }
    const int32_t role = description->Long2nd;
    const int32_t type = TypeOfRole(role);
    // Both tests are needed: the role must be known, and the sheet must give it the control type
    // that belongs to it. The casts further down rely on this.
    if (type < 0 || type != description->ControlType) {
        ZLog::ReportError(
            "GUI sheet \"%s\": selection box \"%s\": child \"%s\" of type %d has role %d, which takes %s; "
            "refused",
            SheetName(), m_Title, description->Title, static_cast<int>(description->ControlType),
            static_cast<int>(role), type < 0 ? "no control" : "another type");
        return false;
    }
    if (type == ZGUI_FRAME)
        return AddView(control, *description, role);
    if (role == RoleSlotPattern) {
        TakeSlotPattern(*control);
        return false; // the pattern only lends its shape
    }
    // Details live inside the single frame, so the sheet has to list that frame before them.
    if (!m_SingleFrame) {
        ZLog::ReportError("GUI sheet \"%s\": selection box \"%s\": child \"%s\" (role %d) comes before the single "
                          "frame; refused",
                          SheetName(), m_Title, description->Title, static_cast<int>(role));
        return false;
    }
    // The child goes into the frame first. Only an accepted child is remembered or bound below, so
    // no pointer is kept to a refused one.
    if (!m_SingleFrame->AddChild(control, description))
        return false;
    if (role == RolePortrait)
        AddPortrait(static_cast<ZGUIPictureBox*>(control));
    else if (type == ZGUI_PROGRESSBAR)
        AddDetailBar(static_cast<ZGUIProgressBar*>(control), role);
    else if (auto* box = dynamic_cast<ZGUITextBoxBase*>(control))
        box->SetExternText(DetailOf(role).Text);
    return true;
}

const char* ZGUISelectionBox::SheetName() const
{
    // Never null, since the result goes into "%s" of the error messages.
    return m_GUI && m_GUI->GetName() ? m_GUI->GetName() : "";
}

bool ZGUISelectionBox::AddView(ZGUIControl* control, const ZGUI_CONTROL_DESC& description, int32_t role)
{
    auto* frame = dynamic_cast<ZGUIFrame*>(control);
    if (!frame || !ZGUIFrame::AddChild(control, &description))
        return false;
    // A reference to the member, so that the assignment below fills the field that belongs to the
    // role.
    ZGUIFrame*& view = role == RoleListFrame ? m_ListFrame : role == RoleGroupFrame ? m_GroupFrame : m_SingleFrame;
    view = frame;
    // Applies the present mode to the new frame, which would otherwise show or hide as the sheet
    // left it.
    SetMode(m_ViewMode);
    return true;
}

void ZGUISelectionBox::TakeSlotPattern(const ZGUIControl& pattern)
{
    if (!m_ListFrame || !m_GroupFrame) {
        ZLog::ReportError("GUI sheet \"%s\": selection box \"%s\": the slot pattern comes before the list and "
                          "group frames; no slots",
                          SheetName(), m_Title);
    } else if (!m_SlotsBuilt) {
        BuildSlots(pattern);
    }
}

void ZGUISelectionBox::AddPortrait(ZGUIPictureBox* portrait)
{
    m_Portrait = portrait;
    // The sheet may bring the portrait after a unit was chosen, so it takes over the present
    // state, including no unit.
    m_Portrait->SetCustomData(TextureOf(m_ShownUnit));
    m_Portrait->Show(m_ShownUnit != nullptr);
}

// Gives the value, the scale and the text that belong to a role. The role must be one that
// TypeOfRole accepts as a bar or a text, since it is used as an index without a check. The
// pointers lead into this box.
ZGUISelectionBox::Detail ZGUISelectionBox::DetailOf(int32_t role)
{
    if (role == RoleFireModeText)
        return {nullptr, nullptr, 0.0f, m_FireModeText};
    if (role == RoleMovingModeText)
        return {nullptr, nullptr, 0.0f, m_MovingModeText};
    WeaponDetails& first = m_Weapons[0];
    WeaponDetails& second = m_Weapons[1];
    const auto ammunitionMaximum = [this](const WeaponDetails& weapon) {
        // 100 stands in while no unit is shown or the weapon has no maximum, which keeps the range
        // from being empty. RefreshDetails sets the weapon's real maximum later.
        return m_ShownUnit && weapon.MaxAmmunition > 0 ? static_cast<float>(weapon.MaxAmmunition) : 100.0f;
    };
    // By (role - RoleFirstBar) / 2: a bar's role and the text's role after it share one row.
    const Detail details[DetailBarCount] = {
        {&m_Health, nullptr, 100.0f, m_HealthText},
        {&m_Armour, nullptr, 300.0f, m_ArmourText},
        {nullptr, &m_ViewingRange, 150.0f, m_ViewingRangeText},
        {&m_Speed, nullptr, 100.0f, m_SpeedText},
        {&m_Experience, nullptr, 5.0f, m_RankText},
        {nullptr, &first.Damage, 600.0f, first.DamageText},
        {nullptr, &second.Damage, 600.0f, second.DamageText},
        {nullptr, &first.Range, 150.0f, first.RangeText},
        {nullptr, &second.Range, 150.0f, second.RangeText},
        {nullptr, &first.Accuracy, 100.0f, first.AccuracyText},
        {nullptr, &second.Accuracy, 100.0f, second.AccuracyText},
        {&first.Ammunition, nullptr, ammunitionMaximum(first), first.AmmunitionText},
        {&second.Ammunition, nullptr, ammunitionMaximum(second), second.AmmunitionText},
    };
    // Integer division puts a bar and its text on the same row: 10 and 11 both give 2, the viewing
    // range.
    return details[(role - RoleFirstBar) / 2];
}

void ZGUISelectionBox::AddDetailBar(ZGUIProgressBar* bar, int32_t role)
{
    m_DetailBars[(role - RoleFirstBar) / 2] = bar;
    bar->SetShowKnob(false);
    const Detail detail = DetailOf(role);
    bar->SetRange(0.0f, detail.Maximum, false);
    // A bar row has exactly one of the two pointers set, and the one that is set selects the
    // matching overload.
    if (detail.Long)
        bar->SetExternValue(detail.Long, 0);
    else
        bar->SetExternValue(detail.Float, 0);
    // When the bound value moves the bar, DetailBarChanged finds the box again and rewrites the
    // text beside it.
    bar->RegisterFunction(ZGUIM_STATECHANGED, &ZGUISelectionBox::DetailBarChanged);
}

void ZGUISelectionBox::BuildSlots(const ZGUIControl& pattern)
{
    m_SlotsBuilt = true;
    std::strncpy(m_SlotTexture, pattern.GetTextureName(), sizeof m_SlotTexture - 1);
    // The size is taken from the pattern as it is; the GUI scale is applied only to the spacing
    // below.
    const long width = pattern.GetWidth();
    const long height = pattern.GetHeight();
    const float sx = ZGUI::GetScaleX();
    const float sy = ZGUI::GetScaleY();
    for (int i = 0; i < SlotCount; ++i) {
        // Slot 10 is in column 2 and row 1, so at scale 1 it lies at (150, 80) and at scale 1.5 at
        // (225, 120).
        const int32_t left = RoundToInt(static_cast<float>(SlotSpacingX * (i % SlotColumns)) * sx);
        const int32_t top = RoundToInt(static_cast<float>(SlotSpacingY * (i / SlotColumns)) * sy);
        const ZRect slot(left, top, static_cast<int32_t>(left + width), static_cast<int32_t>(top + height));

        ZGUI_CONTROL_DESC picture;
        picture.ControlType = ZGUI_PICTUREBOX;
        picture.BoundRect = slot;
        picture.RecTexture[0] = pattern.GetCurrentTextureRect();
        std::memcpy(picture.Texture, m_SlotTexture, sizeof picture.Texture);
        picture.GUI = m_GUI;

        // The list slot and its count label.
        ZGUI_CONTROL_DESC listSlot = picture;
        NameDescription(listSlot.Title, "list");
        listSlot.Parent = m_ListFrame;
        auto* list = new ZGUIPictureBox(listSlot);
        // IDs are built from type and number. List slots use 1 to SlotCount and group slots the
        // numbers after that, so the pictures do not share an ID.
        list->SetID(ZGUI::MakeControlID(false, ZGUI_PICTUREBOX, static_cast<uint32_t>(i + 1)));
        // The cast picks the overload that takes a control; there is another one taking the slot's
        // index.
        list->RegisterFunction(ZGUIM_LEFTCLICK, static_cast<bool (*)(ZGUIControl*)>(&ListSlotClicked));
        if (!m_ListFrame->AddChild(list, nullptr)) {
            // A refused slot is released here because no parent took it. Its entry stays null,
            // which the filling and emptying code allows for.
            list->Release();
            list = nullptr;
        }
        m_ListSlots[i] = list;
        if (list) {
            ZGUI_CONTROL_DESC label;
            label.ControlType = ZGUI_TEXTBOX;
            label.Long1st = 4;
            NameDescription(label.Title, "nb");
            // Relative to the list slot, since the label is its child. 44 by 19 is the size of
            // CountLabelRect, so at scale 1 the background is not stretched.
            label.BoundRect = ZRect(1, 0, 1 + RoundToInt(44.0f * sx), RoundToInt(19.0f * sy));
            label.FontHeight = 14;
            label.FontWidth = 7;
            label.FontColor = CountLabelColour;
            std::memcpy(label.Texture, m_SlotTexture, sizeof label.Texture);
            label.RecTexture[0] = CountLabelRect;
            label.Parent = list;
            label.GUI = m_GUI;
            auto* count = new ZGUITextBox<4>(label);
            count->SetID(ZGUI::MakeControlID(false, ZGUI_TEXTBOX, static_cast<uint32_t>(i + 1)));
            m_ListCounts[i] = 0;
            // Bound to the array entry and not to a copy, so ShowGroupList changes the label by
            // writing the count.
            count->BindValue(&m_ListCounts[i]);
            count->SetShowBackground(true);
            count->Show(false);
            if (list->AddChild(count, nullptr))
                m_CountLabels[i] = count;
            else
                count->Release();
        }

        // The group slot and the health bar under it.
        ZGUI_CONTROL_DESC groupSlot = picture;
        NameDescription(groupSlot.Title, "slot");
        groupSlot.Parent = m_GroupFrame;
        auto* group = new ZGUIPictureBox(groupSlot);
        group->SetID(ZGUI::MakeControlID(false, ZGUI_PICTUREBOX, static_cast<uint32_t>(SlotCount + i + 1)));
        group->RegisterFunction(ZGUIM_LEFTCLICK, static_cast<bool (*)(ZGUIControl*)>(&GroupSlotClicked));
        if (!m_GroupFrame->AddChild(group, nullptr)) {
            group->Release();
            group = nullptr;
        }
        m_GroupSlots[i] = group;

        ZGUI_CONTROL_DESC health;
        health.ControlType = ZGUI_PROGRESSBAR;
        NameDescription(health.Title, "hp");
        // A strip 3 pixels high, starting 1 pixel below the slot. For a slot of 74 by 64 at the
        // origin it runs from (13, 65) to (73, 68).
        health.BoundRect =
            ZRect(slot.MinX + 13, slot.MaxY + 1, static_cast<int32_t>(slot.MinX + 13 + width - 14), slot.MaxY + 4);
        std::strncpy(health.Texture, m_TextureName, sizeof health.Texture - 1);
        health.RecTexture[0] = SlotHealthBackground;
        health.RecTexture[1] = SlotHealthFill;
        // The bar belongs to the frame and not to the slot picture, because it lies outside the
        // picture. That is why its position starts from the slot's.
        health.Parent = m_GroupFrame;
        health.GUI = m_GUI;
        auto* bar = new ZGUIProgressBar(health);
        bar->SetID(ZGUI::MakeControlID(false, ZGUI_PROGRESSBAR, static_cast<uint32_t>(i + 1)));
        bar->SetShowKnob(false);
        bar->SetRange(0.0f, 100.0f, false);
        bar->SetValue(0.0f);
        bar->Show(false);
        if (m_GroupFrame->AddChild(bar, nullptr))
            m_GroupSlotHealthBars[i] = bar;
        else
            bar->Release();

        // Brings the new slots into the same empty state that a cleared selection leaves.
        EmptyGroupSlot(i);
        EmptyListSlot(i);
    }
}

void ZGUISelectionBox::EmptyGroupSlot(int i)
{
    // -1 names no unit, so clicks and the health refresh pass this slot by.
    m_GroupSlotValues[i] = -1;
    if (ZGUIPictureBox* slot = m_GroupSlots[i]) {
        slot->m_CurrentTextureRect = EmptySlotRect;
        slot->SetCustomData(nullptr);
    }
    if (ZGUIProgressBar* bar = m_GroupSlotHealthBars[i]) {
        // The cast is needed to choose between the long and the float overload. Null unbinds the
        // bar.
        bar->SetExternValue(static_cast<long*>(nullptr), 0);
        bar->Show(false);
    }
}

void ZGUISelectionBox::FillGroupSlot(int i, ZMovableEntity* unit, int32_t slotValue)
{
    m_GroupSlotValues[i] = slotValue;
    if (ZGUIPictureBox* slot = m_GroupSlots[i]) {
        slot->m_CurrentTextureRect = FilledSlotRect;
        slot->SetCustomData(TextureOf(unit));
    }
    // Written before the bar is bound, so the bar does not start from the health of the slot's
    // former unit.
    m_GroupSlotHealth[i] = unit ? unit->GetHealth() : 0;
    if (ZGUIProgressBar* bar = m_GroupSlotHealthBars[i]) {
        bar->SetRange(0.0f, 100.0f, false);
        bar->SetExternValue(&m_GroupSlotHealth[i], 0);
        bar->Show(true);
    }
}

void ZGUISelectionBox::EmptyListSlot(int i)
{
    m_ListSlotValues[i] = -1;
    m_ListCounts[i] = 0;
    if (ZGUIPictureBox* slot = m_ListSlots[i]) {
        slot->m_CurrentTextureRect = EmptySlotRect;
        slot->SetCustomData(nullptr);
    }
    if (ZGUITextBoxBase* label = m_CountLabels[i])
        label->Show(false);
}

// Shows the frame of the mode and hides the others; ModeNone matches no frame and hides all three.
// Frames the sheet has not given yet are skipped.
void ZGUISelectionBox::SetMode(int32_t mode)
{
    m_ViewMode = mode;
    if (m_SingleFrame)
        m_SingleFrame->Show(mode == ModeSingle);
    if (m_GroupFrame)
        m_GroupFrame->Show(mode == ModeGroup);
    if (m_ListFrame)
        m_ListFrame->Show(mode == ModeList);
}

void ZGUISelectionBox::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    // The views' positions are relative to the box, so its own offset is added to its parent's.
    // The box itself draws no picture.
    const long left = x + m_Rect.MinX;
    const long top = y + m_Rect.MinY;
    for (ZGUIFrame* view : {m_ListFrame, m_GroupFrame, m_SingleFrame}) {
        if (view)
            view->Draw(left, top);
    }
}

bool ZGUISelectionBox::ProcessMessage(ZMessage message)
{
    // In any other movement state the box takes nothing, whatever the message.
    if (m_MovementState != 1 && m_MovementState != 2)
        return false;
    switch (message.Type) {
    case ZGUIM_LEFTCLICK:
    case ZGUIM_LEFTDRAG:
    case ZGUIM_ENTER:
    case ZGUIM_LEAVE:
    case ZGUIM_MOVEMENTFINISHED:
        // Marks these messages as taken without acting on them.
        return true;
    default:
        return false;
    }
}

namespace {
// The slot that picture is, or -1.
int SlotOf(ZGUIPictureBox* const (&slots)[ZGUISelectionBox::SlotCount], const ZGUIControl* control)
{
    const auto it = std::find(std::begin(slots), std::end(slots), control);
    return it == std::end(slots) ? -1 : static_cast<int>(std::distance(std::begin(slots), it));
}
} // namespace

bool ZGUISelectionBox::GroupSlotClicked(ZGUIControl* control)
{
    // A null control gives no box, so it never reaches SlotOf, where it would match a slot that
    // has no picture.
    ZGUISelectionBox* box = BoxOf(control);
    const int slot = box ? SlotOf(box->m_GroupSlots, control) : -1;
    return slot >= 0 && box->GroupSlotClicked(slot);
}

bool ZGUISelectionBox::ListSlotClicked(ZGUIControl* control)
{
    ZGUISelectionBox* box = BoxOf(control);
    const int slot = box ? SlotOf(box->m_ListSlots, control) : -1;
    return slot >= 0 && box->ListSlotClicked(slot);
}

bool ZGUISelectionBox::DetailBarChanged(ZGUIControl* control)
{
    ZGUISelectionBox* box = BoxOf(control);
    // The role comes from the bar's description, the same number by which AddChild placed it.
    if (box && control)
        box->WriteDetailText(control->GetDescription().Long2nd);
    return true;
}

void ZGUISelectionBox::WriteDetailText(int32_t role)
{
    // Bars of the two weapons alternate, so 16, 20, 24 and 28 belong to the first weapon and 18,
    // 22, 26 and 30 to the second. The value is used only for those roles.
    const int weapon = role % 4 == 0 ? 0 : 1;
    switch (role) {
    case 6:
        WriteNumber(m_HealthText, m_Health);
        break;
    case 8:
        WriteNumber(m_ArmourText, m_Armour);
        break;
    case 10:
        WriteNumber(m_ViewingRangeText, "%3.0f", m_ViewingRange);
        break;
    case 12:
        WriteNumber(m_SpeedText, m_Speed);
        break;
    case 14:
        if (m_Experience >= 0 && m_Experience < static_cast<long>(std::size(RankNames)))
            CopyText(m_RankText, RankNames[m_Experience]);
        break;
    case 16:
    case 18:
        WriteNumber(m_Weapons[weapon].DamageText, "%3.0f", m_Weapons[weapon].Damage);
        break;
    case 20:
    case 22:
        WriteNumber(m_Weapons[weapon].RangeText, "%3.0f", m_Weapons[weapon].Range);
        break;
    case 24:
    case 26:
        WriteNumber(m_Weapons[weapon].AccuracyText, "%3.0f", m_Weapons[weapon].Accuracy);
        break;
    case 28:
    case 30:
        // Writes both weapons' texts, so the two ammunition roles can share this case.
        WriteAmmunition();
        break;
    default:
        break;
    }
}
