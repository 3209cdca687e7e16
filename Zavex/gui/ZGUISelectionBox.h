#pragma once
// ZGUISelectionBox (control type 13): the in-game panel that mirrors the player's selection. It shows one
// unit in detail (view mode 1), up to 16 units in group slots (2), the list of unit groups (3) or nothing
// (4), and decides which units the unit commands, the minimap, the camera and the range ring act on. The
// most recently constructed box is the global SelectionBox.
//
// Its children come from the sheet by role (the description's Long2nd): frames 1 to 3 are the list, group
// and single views (children of the box, the only things it draws); role 4 is the slot pattern the 16 group
// slots (each with a health bar under it) and the 16 list slots (each with a count label) are built from;
// roles 5 to 33 (the portrait, the detail bars and the text boxes) go into the single frame. A child of the
// wrong type or an unknown role is refused. Bars follow the box's values (a bar's change rewrites its text);
// text boxes show the box's text buffers. The box takes messages for itself only while it moves.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"
#include "units/ZUnitTypes.h"

#include <cstdint>
#include <map>
#include <string>

class ZEntity;
class ZGUIPictureBox;
class ZGUIProgressBar;
class ZGUITextBoxBase;
class ZMovableEntity;
class ZVector3;

class ZAVEX_API ZGUISelectionBox : public ZGUIFrame
{
public:
    static constexpr int SlotCount = 16;
    // The child roles (Long2nd of a child's description).
    enum Role : int32_t
    {
        RoleListFrame = 1,
        RoleGroupFrame = 2,
        RoleSingleFrame = 3,
        RoleSlotPattern = 4,
        RolePortrait = 5,
        // Bars at even roles 6 to 30, each followed by its text box; then the two mode texts.
        RoleFirstBar = 6,
        RoleLastBar = 30,
        RoleFireModeText = 32,
        RoleMovingModeText = 33,
    };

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

    // The list, group and single frames at the box's position; nothing of the box itself.
    /* 21 */ void Draw(long x, long y) override;
    // Every frame: when the scene reports a selection change the box is rebuilt from the scene's selection
    // (its entities, keyed by description name; the last becomes the shown unit) and its view chosen anew;
    // then the children are updated (the group slots' health bars follow their units) and the shown unit's
    // mode texts follow the unit.
    /* 24 */ void Update(float& elapsed) override;
    using ZGUIFrame::Update;
    // Places a sheet child by its role (see the banner); false refuses it (always for the slot pattern,
    // which only lends its shape). Without a description only the box's own frames are taken back.
    /* 26 */ bool AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description) override;
    // At rest nothing; while moving, clicks, drags, enter, leave and the end of the movement.
    /* 28 */ bool ProcessMessage(ZMessage message) override;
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
    // The click callbacks of the slot pictures: the slot of that picture in the box that holds it.
    static bool GroupSlotClicked(ZGUIControl* control);
    static bool ListSlotClicked(ZGUIControl* control);
    // A bar's value changed: its text box's text is written anew (the callback of every detail bar).
    static bool DetailBarChanged(ZGUIControl* control);

    // The sheet's children (borrowed; null until the sheet gave them).
    ZGUIFrame* GetListFrame() const { return m_ListFrame; }
    ZGUIFrame* GetGroupFrame() const { return m_GroupFrame; }
    ZGUIFrame* GetSingleFrame() const { return m_SingleFrame; }
    ZGUIPictureBox* GetPortrait() const { return m_Portrait; }
    // The bar of an even role 6 to 30, or null.
    ZGUIProgressBar* GetDetailBar(int32_t role) const;
    // The slots built from the pattern (null before it came).
    ZGUIPictureBox* GetGroupSlot(int i) const { return m_GroupSlots[i]; }
    ZGUIProgressBar* GetGroupSlotHealthBar(int i) const { return m_GroupSlotHealthBars[i]; }
    ZGUIPictureBox* GetListSlot(int i) const { return m_ListSlots[i]; }
    ZGUITextBoxBase* GetCountLabel(int i) const { return m_CountLabels[i]; }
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
    // The order an action click gives with the armed command: at the entity when it is not null, else at the
    // point (attack and guard), or the one of the orders above that the command names; a command without
    // such an order does nothing. Time bombs and grenades are both thrown at the point.
    static void ActionSelected(ZUNITCOMMANDS command, ZEntity* entity, const ZVector3& point);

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
        long Ammunition = 0;
        long MaxAmmunition = 0;
        float Accuracy = 0.0f;
        float Range = 0.0f;
        float Damage = 0.0f;
        char AmmunitionText[16] = "0/0";
        char AccuracyText[16] = "0";
        char RangeText[16] = "0";
        char DamageText[16] = "0";
    };
    // Longs and floats: the bars follow them.
    long m_Health = 0;
    long m_Armour = 0;
    float m_ViewingRange = 0.0f;
    long m_Speed = 1;
    long m_Experience = 0;
    WeaponDetails m_Weapons[2];
    char m_HealthText[16] = "0";
    char m_ArmourText[16] = "0";
    char m_ViewingRangeText[16] = "0";
    char m_SpeedText[16] = "1";
    char m_RankText[16] = "";
    char m_FireModeText[16];
    char m_MovingModeText[16];

    static constexpr int DetailBarCount = (RoleLastBar - RoleFirstBar) / 2 + 1;
    ZGUIFrame* m_ListFrame = nullptr; // children of the box
    ZGUIFrame* m_GroupFrame = nullptr;
    ZGUIFrame* m_SingleFrame = nullptr;
    ZGUIProgressBar* m_DetailBars[DetailBarCount] = {}; // by (role - 6) / 2; children of the single frame
    ZGUIPictureBox* m_Portrait = nullptr;
    ZGUIPictureBox* m_GroupSlots[SlotCount] = {};           // children of the group frame
    ZGUIProgressBar* m_GroupSlotHealthBars[SlotCount] = {}; // children of the group frame
    ZGUIPictureBox* m_ListSlots[SlotCount] = {};            // children of the list frame
    ZGUITextBoxBase* m_CountLabels[SlotCount] = {};         // a child of each list slot
    long m_GroupSlotHealth[SlotCount] = {};                 // what the slot health bars follow
    unsigned long m_ListCounts[SlotCount] = {};             // what the count labels show
    bool m_SlotsBuilt = false;
    char m_SlotTexture[64] = "";

private:
    // Sets the view mode and shows only its frame.
    void SetMode(int32_t mode);
    // The 32 slots from the pattern's rectangle, texture rectangle and texture.
    void BuildSlots(const ZGUIControl& pattern);
    void EmptyGroupSlot(int i);
    void FillGroupSlot(int i, ZMovableEntity* unit, int32_t slotValue);
    void EmptyListSlot(int i);
    // The text of the bar of that role from its value.
    void WriteDetailText(int32_t role);
    // A unit detail the single view shows: the value its bar follows (a long or a float), the bar's
    // maximum and the text shown beside it.
    struct Detail
    {
        long* Long;
        float* Float;
        float Maximum;
        const char* Text;
    };
    // The detail of a bar's role or of a text's role (the text roles after the bars: the fire and moving
    // modes, no value).
    Detail DetailOf(int32_t role);
    // The parts of AddChild by the child's role.
    const char* SheetName() const;
    bool AddView(ZGUIControl* control, const ZGUI_CONTROL_DESC& description, int32_t role);
    void TakeSlotPattern(const ZGUIControl& pattern);
    void AddPortrait(ZGUIPictureBox* portrait);
    void AddDetailBar(ZGUIProgressBar* bar, int32_t role);
    // The box holding the control (its parent chain), or null.
    static ZGUISelectionBox* BoxOf(ZGUIControl* control);

    long GroupCount() const;
    // The weapons' ammunition texts from their values.
    void WriteAmmunition();
    // The action frame's mask (null frame: nothing).
    static void SetCommandMask(uint32_t mask);
};
