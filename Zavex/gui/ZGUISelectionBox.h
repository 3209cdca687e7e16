#pragma once
// ZGUISelectionBox (control type 13): the in-game panel that mirrors the player's selection. It shows one
// unit in detail (view mode 1), up to 16 units in group slots (2), the list of unit groups (3) or nothing
// (4), and decides which units the unit commands, the minimap, the camera and the range ring act on. The
// most recently constructed box is the global SelectionBox.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"
#include "units/ZUnitTypes.h"

#include <cstdint>
#include <map>
#include <string>

class ZEntity;
class ZMovableEntity;
class ZVector3;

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
    // The unit of the single view (borrowed; may be null).
    ZMovableEntity* GetShownUnit() const { return m_ShownUnit; }

    // Every frame: when the scene reports a selection change the box is rebuilt from the scene's selection
    // (its entities, keyed by description name; the last becomes the shown unit) and its view chosen anew;
    // then the children are updated and the shown unit's mode texts follow the unit.
    /* 24 */ void Update(float& elapsed) override;
    using ZGUIFrame::Update;
    // Forgets the shown unit and has the scene report a selection change, so the next Update rebuilds the
    // box. Always 0.
    long ResetSelection();
    // Empties the slots and the selected units (a level's clearing).
    void ClearSlots();
    // Mode 0 chooses by the number of selected units (none 4, one 1, up to 16 the group slots 2, more the
    // group list 3) and fills that view; any other mode is set as it is (4 when nothing is selected).
    void SetViewMode(int32_t mode);
    // Group g in the slots (-1: every group, -2: back to the group list when the single view was reached by
    // choosing a group of one unit); a group of one unit shows that unit alone.
    void ShowGroup(int32_t g);
    void ShowGroupList();
    // The shown unit's commands become the action frame's mask (0 without a unit).
    void ShowSingleUnit();
    // The slot value of group slot i / list slot i (-1 empty).
    int32_t GetGroupSlotValue(int i) const { return m_GroupSlotValues[i]; }
    int32_t GetListSlotValue(int i) const { return m_ListSlotValues[i]; }
    // A click on group slot i shows its unit alone; on list slot i shows that group. False for an empty slot.
    bool GroupSlotClicked(int i);
    bool ListSlotClicked(int i);
    // The shown unit's details as the panel writes them: health, armour, viewing range, speed, rank name
    // (Novice to Hero; another experience keeps the previous name) and for weapon 0 and 1 the ammunition
    // ("left/most"), accuracy in percent, range and damage (zeros for a weapon the unit lacks).
    void RefreshDetails();
    const char* GetHealthText() const { return m_HealthText; }
    const char* GetArmourText() const { return m_ArmourText; }
    const char* GetViewingRangeText() const { return m_ViewingRangeText; }
    const char* GetSpeedText() const { return m_SpeedText; }
    const char* GetRankText() const { return m_RankText; }
    const char* GetAmmunitionText(int weapon) const { return m_Weapons[weapon & 1].AmmunitionText; }
    const char* GetAccuracyText(int weapon) const { return m_Weapons[weapon & 1].AccuracyText; }
    const char* GetRangeText(int weapon) const { return m_Weapons[weapon & 1].RangeText; }
    const char* GetDamageText(int weapon) const { return m_Weapons[weapon & 1].DamageText; }
    const char* GetFireModeText() const { return m_FireModeText; }
    const char* GetMovingModeText() const { return m_MovingModeText; }
    // "STEPBACK": the title's first character "1" or "2" steps that many views up (single, group slots,
    // group list), bounded by what the selection allows. True.
    static bool StepBack(ZGUIControl* control);

    // The unit commands of the command buttons (named GUI callbacks, also called by the voice commands).
    // Each acts on the units of the global SelectionBox (nothing without one), takes the pressed control
    // (may be null) and returns true. Direct commands: ProcessCommand with the command's bit on each unit.
    static bool ExitSelected(ZGUIControl* control);
    static bool DeploySelected(ZGUIControl* control);
    static bool SwitchSelected(ZGUIControl* control);
    static bool StandSelected(ZGUIControl* control);
    static bool KneelSelected(ZGUIControl* control);
    static bool LaySelected(ZGUIControl* control);
    // Soldiers with a placed radio bomb set it off; when one soldier has none placed, the next click places.
    static bool RadioBombSelected(ZGUIControl* control);
    // The stop order (kind 19) to each unit from the sheet that holds the box; the armed command is reset
    // even when nothing is selected.
    static bool StopSelected(ZGUIControl* control);
    // Fire and moving modes: set on each unit at once.
    static bool FireHoldSelected(ZGUIControl* control);
    static bool FireReturnSelected(ZGUIControl* control);
    static bool FireAtWillSelected(ZGUIControl* control);
    static bool MoveStrictSelected(ZGUIControl* control);
    static bool MoveLooseSelected(ZGUIControl* control);
    // Formations: the selection's player lays out and moves its selected units, then the armed command is
    // reset.
    static bool FormTriangleSelected(ZGUIControl* control);
    static bool FormCircleSelected(ZGUIControl* control);
    static bool FormLineSelected(ZGUIControl* control);
    static bool FormColumnSelected(ZGUIControl* control);
    static bool FormVeeSelected(ZGUIControl* control);
    static void FormationSelected(E_FORMATION_TYPE type);

    // Orders at a ground point or at an entity (its position), posted to each unit with order priority 2
    // from the sheet that holds the box. A move is sent by each unit to itself so that it searches its path
    // at once: a click well inside the group gathers it on the point, any other keeps the group's shape;
    // targets are kept within the camera's range on the ground.
    static void MoveSelected(const ZVector3& point);
    static void AttackPointSelected(const ZVector3& point);
    static void AttackUnitSelected(ZEntity* entity);
    static void GuardPointSelected(const ZVector3& point);
    static void GuardUnitSelected(ZEntity* entity);
    static void EnterSelected(ZEntity* entity);
    static void HealSelected(ZEntity* entity);
    static void RepairSelected(ZEntity* entity);
    static void RadioBombPointSelected(const ZVector3& point);
    static void BombPointSelected(const ZVector3& point);
    static void DeminePointSelected(const ZVector3& point);
    static void DeployPointSelected(const ZVector3& point);

protected:
    // The units of the group (run of equal keys) and the index within it; null when there is none.
    ZMovableEntity* UnitOfSlotValue(int32_t slotValue) const;
    long GroupSize(int32_t group) const;

    int32_t m_ViewMode;
    std::multimap<std::string, ZMovableEntity*> m_Selected; // keyed by the description's name
    ZMovableEntity* m_ShownUnit;
    int32_t m_GroupSlotValues[SlotCount]; // group << 16 | unit within it; -1 for an empty slot
    int32_t m_ListSlotValues[SlotCount];  // group number; -1 for an empty slot
    struct WeaponDetails
    {
        int32_t Ammunition = 0;
        int32_t MaxAmmunition = 0;
        float Accuracy = 0.0f;
        float Range = 0.0f;
        float Damage = 0.0f;
        char AmmunitionText[16] = "0/0";
        char AccuracyText[16] = "0";
        char RangeText[16] = "0";
        char DamageText[16] = "0";
    };
    int32_t m_Health = 0;
    uint32_t m_Armour = 0;
    float m_ViewingRange = 0.0f;
    int32_t m_Speed = 1;
    int32_t m_Experience = 0;
    WeaponDetails m_Weapons[2];
    char m_HealthText[16] = "0";
    char m_ArmourText[16] = "0";
    char m_ViewingRangeText[16] = "0";
    char m_SpeedText[16] = "1";
    char m_RankText[16] = "";
    char m_FireModeText[16];
    char m_MovingModeText[16];

private:
    long GroupCount() const;
    // The weapons' ammunition texts from their values.
    void WriteAmmunition();
    // The action frame's mask (null frame: nothing).
    static void SetCommandMask(uint32_t mask);
};
