// The selection panel rebuilt from the scene's selection: the view chosen by the number of units, the
// group slots and the group list, slot clicks, stepping back, the command mask of the action frame and the
// shown unit's mode texts.
#include "gui/ZGUI.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUISelectionBox.h"

#include "Zavex/scene/SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr uint32_t Human = 1;

class CommandUnit : public scenetest::FakeUnit
{
public:
    using FakeUnit::FakeUnit;
    uint32_t GetCommands() override { return Commands; }
    void SetExperience(int32_t experience) { Expirience = experience; }
    void SetHealth(int32_t health) { Health = health; }
    void SetModes(unsigned long fire, unsigned long moving)
    {
        m_FireMode = fire;
        m_MovingMode = moving;
    }
    uint32_t Commands = 0;
};

class SelectionBoxTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        AddPlayer("US", Human);
        box = std::make_unique<ZGUISelectionBox>(ZGUI_CONTROL_DESC());
        actions = std::make_unique<ZGUIFrame>(ZGUI_CONTROL_DESC());
        ZGUI::pActionFrame = actions.get();
    }
    void TearDown() override
    {
        ZGUI::pActionFrame = nullptr;
        box.reset();
        actions.reset();
        scene->Clear();
        for (ZObject* kind : kinds)
            kind->Release();
        SceneFixture::TearDown();
    }
    // An own unit whose description is named kind, with those commands.
    CommandUnit* Unit(const char* kind, uint32_t commands = 0)
    {
        ZObject* description = nullptr;
        for (ZObject* known : kinds)
            if (std::strcmp(known->GetName(), kind) == 0)
                description = known;
        if (!description) {
            description = new CommandUnit();
            description->SetName(kind);
            kinds.push_back(description);
        }
        auto* unit = new CommandUnit(scenetest::UnitID(Human, ++counter));
        unit->SetDescription(static_cast<CommandUnit*>(description));
        unit->Commands = commands;
        unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
        scene->AddObject(unit);
        unit->Release();
        return unit;
    }
    void Frame()
    {
        float elapsed = 0.0f;
        box->Update(elapsed);
        scene->Update(0.0f);
    }
    uint32_t Mask() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(actions->GetCustomData())); }
    std::vector<ZMovableEntity*> Units() const
    {
        std::vector<ZMovableEntity*> units;
        for (long i = 0; box->GetSelected(i); ++i)
            units.push_back(box->GetSelected(i));
        return units;
    }

    std::unique_ptr<ZGUISelectionBox> box;
    std::unique_ptr<ZGUIFrame> actions;
    std::vector<ZObject*> kinds;
    uint32_t counter = 0;
};

TEST_F(SelectionBoxTest, TheViewFollowsTheNumberOfSelectedUnits)
{
    std::vector<CommandUnit*> units;
    for (int i = 0; i < 20; ++i)
        units.push_back(Unit(i < 10 ? "Rifleman" : i < 19 ? "Medic" : "Sniper", 0x7));
    struct Case
    {
        int count;
        int32_t mode;
        long units;
    };
    const Case cases[] = {{0, 4, 0}, {1, 1, 1}, {2, 2, 2}, {16, 2, 16}, {17, 3, 17}, {20, 3, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        scene->DeSelect(nullptr);
        for (int i = 0; i < c.count; ++i)
            scene->Select(units[static_cast<size_t>(i)], false);
        Frame();
        EXPECT_EQ(box->GetViewMode(), c.mode);
        EXPECT_EQ(static_cast<long>(Units().size()), c.units);
        EXPECT_EQ(box->GetSelectedCount(true), c.count);
        EXPECT_EQ(Mask(), c.count ? 0x7u : 0u);
    }
    // Twenty of three kinds: three list slots, in name order.
    EXPECT_EQ(box->GetListSlotValue(0), 0);
    EXPECT_EQ(box->GetListSlotValue(2), 2);
    EXPECT_EQ(box->GetListSlotValue(3), -1);

    // A list slot shows its group (Medic, 9 units) in the slots; the lone sniper jumps to the single view
    // and stepping back by one returns to the list.
    EXPECT_TRUE(box->ListSlotClicked(0));
    EXPECT_EQ(box->GetViewMode(), 2);
    EXPECT_EQ(Units().size(), 9u);
    EXPECT_EQ(box->GetSelectedCount(false), 9);
    EXPECT_FALSE(box->ListSlotClicked(5));
    EXPECT_TRUE(box->ListSlotClicked(2));
    EXPECT_EQ(box->GetViewMode(), 1);
    EXPECT_EQ(Units(), std::vector<ZMovableEntity*>{units[19]});
    ZGUI_CONTROL_DESC back{};
    std::strcpy(back.Title, "1");
    ZGUIFrame backButton(back);
    EXPECT_TRUE(ZGUISelectionBox::StepBack(&backButton));
    EXPECT_EQ(box->GetViewMode(), 3);
    EXPECT_EQ(Units().size(), 20u);
}

TEST_F(SelectionBoxTest, GroupSlotsHoldEveryUnitAndTheMaskOnlyWhatAllCanDo)
{
    CommandUnit* a = Unit("Rifleman", 0x3);
    CommandUnit* b = Unit("Medic", 0x6);
    CommandUnit* c = Unit("Rifleman", 0x7);
    for (CommandUnit* unit : {a, b, c})
        scene->Select(unit, false);
    Frame();
    Frame(); // the scene reports a change for two updates
    EXPECT_EQ(box->GetViewMode(), 2);
    EXPECT_EQ(Mask(), 0x2u);
    // Medic first (byte order of the names), then the riflemen.
    EXPECT_EQ(Units(), (std::vector<ZMovableEntity*>{b, a, c}));
    EXPECT_EQ(box->GetGroupSlotValue(0), 0);
    EXPECT_EQ(box->GetGroupSlotValue(2), 1 << 16 | 1);
    EXPECT_EQ(box->GetGroupSlotValue(3), -1);

    EXPECT_FALSE(box->GroupSlotClicked(3));
    EXPECT_TRUE(box->GroupSlotClicked(2));
    EXPECT_EQ(box->GetViewMode(), 1);
    EXPECT_EQ(Units(), std::vector<ZMovableEntity*>{c});
    EXPECT_EQ(Mask(), 0x7u);
    // An unchanged selection leaves the view alone.
    Frame();
    EXPECT_EQ(box->GetViewMode(), 1);
    // A rebuild after the level reset it.
    box->ResetSelection();
    Frame();
    EXPECT_EQ(box->GetViewMode(), 2);
}

TEST_F(SelectionBoxTest, TheShownUnitsDetailsAreWrittenOut)
{
    CommandUnit* unit = Unit("Rifleman");
    scenetest::FakeWeapon* rifle = unit->Arm(45.0f, 0.75f, 60.0f);
    unit->AddWeapon(rifle);
    unit->SetExperience(3);
    unit->SetHealth(80);
    scene->Select(unit, false);
    Frame();
    EXPECT_STREQ(box->GetHealthText(), "80");
    EXPECT_STREQ(box->GetRankText(), "Expert");
    EXPECT_STREQ(box->GetAccuracyText(0), " 75");
    EXPECT_STREQ(box->GetRangeText(0), " 60");
    EXPECT_STREQ(box->GetDamageText(0), " 45");
    EXPECT_STREQ(box->GetAmmunitionText(0), "0/0");
    // One weapon: the second shows zeros.
    EXPECT_STREQ(box->GetDamageText(1), "  0");
    EXPECT_STREQ(box->GetAmmunitionText(1), "0/0");

    // Health follows every frame; an experience outside the ranks keeps the name shown.
    unit->SetHealth(35);
    unit->SetExperience(9);
    Frame();
    EXPECT_STREQ(box->GetHealthText(), "35");
    box->RefreshDetails();
    EXPECT_STREQ(box->GetRankText(), "Expert");
    unit->SetExperience(5);
    box->RefreshDetails();
    EXPECT_STREQ(box->GetRankText(), "Hero");
}

TEST_F(SelectionBoxTest, TheShownUnitsModesAreWrittenOut)
{
    CommandUnit* unit = Unit("Rifleman");
    scene->Select(unit, false);
    const struct
    {
        unsigned long fire, moving;
        const char* fireText;
        const char* movingText;
    } cases[] = {{1, 8, "Hold fire", "Strict"}, {2, 16, "Return fire", "Loose"}, {4, 8, "Fire at will", "Strict"}};
    for (const auto& c : cases) {
        unit->SetModes(c.fire, c.moving);
        Frame();
        EXPECT_STREQ(box->GetFireModeText(), c.fireText);
        EXPECT_STREQ(box->GetMovingModeText(), c.movingText);
    }
    scene->DeSelect(nullptr);
    Frame();
    EXPECT_EQ(box->GetShownUnit(), nullptr);
    EXPECT_STREQ(box->GetFireModeText(), "---");
    EXPECT_STREQ(box->GetMovingModeText(), "---");
}
} // namespace
