// The pointer override and the override action that the hover test's report sets, by armed pointer kind,
// what lies under the pointer and the commands the action frame offers.
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIPlainFrame.h"
#include "gui/ZGUITypes.h"
#include "scene/ZSceneManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZUnitTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
// A unit under the pointer with the qualities the hover test asks about.
class HoverUnit final : public ZMovableEntity
{
public:
    HoverUnit(ENTID id, int32_t health, bool dead, bool disabled, uint32_t freePlaces, uint32_t player, bool selectable)
        : m_Disabled(disabled)
    {
        SetEntityID(id);
        GetHealth() = health;
        m_Dead = dead;
        m_FreePlaces = freePlaces;
        SetObjID(player << 9 | 5u);
        if (selectable)
            FlagEnable(1);
    }
    bool IsDisabled() override { return m_Disabled; }

private:
    bool m_Disabled;
};

enum Under
{
    Nothing,
    WoundedSoldier, // human, health 60, own side
    HealthySoldier,
    DamagedTank,   // a ground vehicle, health 50, two free places
    Aircraft,      // health 50
    Mine,          // a land mine of another side
    NeutralCar,    // neutral side (player 0), selectable, free places, health 100
    EnemyTank,     // player 2, health 100, no free places
    DisabledEnemy, // player 2, disabled, alive
};

HoverUnit* Make(Under under)
{
    switch (under) {
    case WoundedSoldier:
        return new HoverUnit(ENTID_HUMAN, 60, false, false, 0, 1, true);
    case HealthySoldier:
        return new HoverUnit(ENTID_HUMAN, 100, false, false, 0, 1, true);
    case DamagedTank:
        return new HoverUnit(ENTID_TANK, 50, false, false, 2, 1, true);
    case Aircraft:
        return new HoverUnit(ENTID_AIR, 50, false, false, 0, 1, true);
    case Mine:
        return new HoverUnit(ENTID_LANDMINE, 100, false, false, 0, 2, false);
    case NeutralCar:
        return new HoverUnit(ENTID_TANK, 100, false, false, 3, 0, true);
    case EnemyTank:
        return new HoverUnit(ENTID_TANK, 100, false, false, 0, 2, true);
    case DisabledEnemy:
        return new HoverUnit(ENTID_TANK, 100, false, true, 0, 2, true);
    default:
        return nullptr;
    }
}

constexpr uint32_t None = ZGUI::NoAction;
constexpr uint32_t Previous = 0x40000; // an override action armed before the report
constexpr uint32_t All = ZUC_HEAL | ZUC_REPAIR | ZUC_ENTER | ZUC_DEMINE;

struct Case
{
    int32_t Pointer;
    int32_t Kind;
    Under Entity;
    uint32_t Available;
    int32_t PointerOverride; // expected
    uint32_t Action;         // expected override action
};

const Case Cases[] = {
    // Move: the ground, own units by what they need, other sides by what they are.
    {0, 257, Nothing, All, 256, None},
    {0, 258, Nothing, All, 10, Previous},
    {0, 258, WoundedSoldier, All, 4, ZUC_HEAL},
    {0, 258, WoundedSoldier, ZUC_REPAIR | ZUC_ENTER, 10, Previous},
    {0, 258, HealthySoldier, All, 10, Previous},
    {0, 258, DamagedTank, All, 5, ZUC_REPAIR},
    {0, 258, DamagedTank, ZUC_ENTER, 3, ZUC_ENTER},
    {0, 258, Aircraft, ZUC_REPAIR, 10, Previous},
    {0, 259, Mine, All, 8, ZUC_DEMINE},
    {0, 259, Mine, 0, 1, ZUC_ATTACK},
    {0, 259, DisabledEnemy, All, 5, ZUC_REPAIR},
    {0, 259, DisabledEnemy, 0, 1, ZUC_ATTACK},
    {0, 259, NeutralCar, All, 3, ZUC_ENTER},
    {0, 259, NeutralCar, 0, 256, None},
    {0, 259, EnemyTank, All, 1, ZUC_ATTACK},
    {0, 259, Nothing, All, 1, ZUC_ATTACK},
    {0, 260, Nothing, All, 11, None},
    // Attack: never an override.
    {1, 257, Nothing, All, 256, None},
    {1, 259, EnemyTank, All, 256, None},
    // Guard.
    {2, 258, HealthySoldier, All, 256, None},
    {2, 259, EnemyTank, All, 11, Previous},
    // Enter: only an own unit with room.
    {3, 257, Nothing, All, 11, None},
    {3, 258, DamagedTank, All, 256, None},
    {3, 258, HealthySoldier, All, 11, None},
    {3, 258, Nothing, All, 11, None},
    // Heal: only a wounded soldier; the override action stays.
    {4, 258, WoundedSoldier, All, 256, Previous},
    {4, 258, DamagedTank, All, 11, Previous},
    {4, 257, Nothing, All, 11, Previous},
    // Repair: a damaged vehicle of one's own or a disabled one of another side.
    {5, 258, DamagedTank, All, 256, Previous},
    {5, 258, Aircraft, All, 11, Previous},
    {5, 258, WoundedSoldier, All, 11, Previous},
    {5, 259, DisabledEnemy, All, 256, Previous},
    {5, 259, EnemyTank, All, 11, Previous},
    // Bombs: the ground only.
    {6, 257, Nothing, All, 256, Previous},
    {7, 258, HealthySoldier, All, 11, Previous},
    {7, 260, Nothing, All, 256, Previous},
    // Demine: a mine or the ground.
    {8, 259, Mine, All, 256, Previous},
    {8, 259, EnemyTank, All, 11, Previous},
    {8, 260, Nothing, All, 11, Previous},
    // Normal: own units are selected.
    {9, 257, Nothing, All, 256, None},
    {9, 258, HealthySoldier, All, 10, Previous},
    {9, 259, EnemyTank, All, 256, Previous},
};

class ZGUIActionOverrideTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ZSceneManager::GetInstance().SetNeutralPlayerID(0);
        m_Saved = {ZGUI::Pointer, ZGUI::PointerOverride, ZGUI::OverrideAction, ZGUI::pActionFrame};
    }
    void TearDown() override
    {
        ZGUI::Pointer = m_Saved.Pointer;
        ZGUI::PointerOverride = m_Saved.PointerOverride;
        ZGUI::OverrideAction = m_Saved.OverrideAction;
        ZGUI::pActionFrame = m_Saved.Frame;
    }

    // Arms the pointer, offers the commands and reports kind over the entity.
    static void Report(int32_t pointer, int32_t kind, ZEntity* entity, uint32_t available)
    {
        static ZGUI_CONTROL_DESC description{};
        static ZGUIPlainFrame frame(description);
        frame.SetCustomData(reinterpret_cast<void*>(static_cast<uintptr_t>(available)));
        ZGUI::pActionFrame = &frame;
        ZGUI::Pointer = pointer;
        ZGUI::PointerOverride = 77;
        ZGUI::OverrideAction = static_cast<ZUNITCOMMANDS>(Previous);
        ZGUI::SetActionOverride(static_cast<POINTEROVERRIDE>(kind), entity);
    }

    struct
    {
        int32_t Pointer;
        int32_t PointerOverride;
        ZUNITCOMMANDS OverrideAction;
        ZGUIControl* Frame;
    } m_Saved{};
};
} // namespace

TEST_P(ZGUIActionOverrideTest, SetsThePointerAndTheActionOfItsCell)
{
    const Case& c = GetParam();
    HoverUnit* entity = Make(c.Entity);
    Report(c.Pointer, c.Kind, entity, c.Available);
    EXPECT_EQ(ZGUI::PointerOverride, c.PointerOverride);
    EXPECT_EQ(static_cast<uint32_t>(ZGUI::OverrideAction), c.Action);
    if (entity)
        entity->Release();
}

INSTANTIATE_TEST_SUITE_P(Cells, ZGUIActionOverrideTest, ::testing::ValuesIn(Cases));

TEST(ZGUIActionOverride, ResetAndUnknownKinds)
{
    const int32_t pointer = ZGUI::Pointer;
    ZGUI::Pointer = 0;
    ZGUI::PointerOverride = 4;
    ZGUI::OverrideAction = ZUC_HEAL;
    for (int32_t kind : {0, 256, 262, -1}) {
        ZGUI::SetActionOverride(static_cast<POINTEROVERRIDE>(kind), nullptr);
        EXPECT_EQ(ZGUI::PointerOverride, 4) << kind;
        EXPECT_EQ(ZGUI::OverrideAction, ZUC_HEAL) << kind;
    }
    ZGUI::SetActionOverride(POINTEROVERRIDE_RESET, nullptr);
    EXPECT_EQ(ZGUI::PointerOverride, 9);
    EXPECT_EQ(static_cast<uint32_t>(ZGUI::OverrideAction), ZGUI::NoAction);
    // An unknown armed pointer kind changes nothing either.
    ZGUI::Pointer = 12;
    ZGUI::PointerOverride = 4;
    ZGUI::SetActionOverride(POINTEROVERRIDE_GROUND, nullptr);
    EXPECT_EQ(ZGUI::PointerOverride, 4);
    // Without an action frame no command is offered: a wounded soldier under the move pointer is selected.
    ZGUI::Pointer = 0;
    ZGUIControl* const frame = ZGUI::pActionFrame;
    ZGUI::pActionFrame = nullptr;
    HoverUnit* soldier = Make(WoundedSoldier);
    ZGUI::SetActionOverride(POINTEROVERRIDE_OWNUNIT, soldier);
    EXPECT_EQ(ZGUI::PointerOverride, 10);
    soldier->Release();
    ZGUI::pActionFrame = frame;
    ZGUI::Pointer = pointer;
}
