// The selection panel's children as a sheet gives them: each role's place and type, the detail bars and
// texts following the shown unit, the group slots with their health bars, the list slots with their
// counts, clicks on the slots, and what the panel draws (its three views, nothing of its own).
#include "GUISheetRig.h"

#include "gui/ZGUIFrame.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUISelectionBox.h"
#include "gui/ZGUITextBoxBase.h"
#include "gui/ZGUIGlobals.h"

#include "Zavex/scene/SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
using guitest::Desc;
constexpr uint32_t Human = 1;

class PanelUnit : public scenetest::FakeUnit
{
public:
    using FakeUnit::FakeUnit;
    void SetExperience(int32_t experience) { Expirience = experience; }
    void SetHealth(int32_t health) { Health = health; }
};

// The box at (100, 500) holding the three views (600 x 180 each), the slot pattern (72 x 64, texture
// rectangle (182, 0, 256, 64)), the portrait and one control for each role 6 to 33.
class SelectionBoxChildrenTest : public guitest::SheetRig
{
protected:
    void SetUp() override
    {
        SheetRig::SetUp();
        scene = ZSceneManager::GetInstancePtr();
        ZavexGameUpdate(-1.0f);
        auto* player = new scenetest::ScenePlayer("US", Human);
        scene->AddObject(player);
        player->Release();
        box = Add<ZGUISelectionBox>(Desc(ZGUI_SELECTIONBOX, "Selection", ZRect(100, 500, 700, 680)));
        ASSERT_NE(box, nullptr);
        boxId = box->GetID();
        for (int32_t role = 1; role <= 33; ++role) {
            ZGUI_CONTROL_DESC d = Desc(TypeOf(role), ("role " + std::to_string(role)).c_str(), RectOf(role));
            d.Long2nd = role;
            if (role == 4)
                d.RecTexture[0] = ZRect(182, 0, 256, 64);
            ids[role] = GUI->AddControl(d, boxId);
        }
    }
    void TearDown() override
    {
        SheetRig::TearDown();
        scene->Clear();
        for (ZObject* kind : kinds)
            kind->Release();
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        Zavex::DeleteInstance();
        ZavexGameUpdate(-1.0f);
    }
    static ZGUI_CONTROL_TYPE TypeOf(int32_t role)
    {
        if (role <= 3)
            return ZGUI_FRAME;
        if (role <= 5)
            return ZGUI_PICTUREBOX;
        if (role <= 31 && role % 2 == 0)
            return ZGUI_PROGRESSBAR;
        return ZGUI_TEXTBOX;
    }
    static ZRect RectOf(int32_t role)
    {
        if (role <= 3)
            return ZRect(0, 0, 600, 180);
        if (role == 4)
            return ZRect(0, 0, 72, 64);
        if (role == 5)
            return ZRect(0, 0, 64, 64);
        const int32_t row = (role - 6) / 2;
        return role % 2 == 0 || role > 31 ? ZRect(80, row * 6, 180, row * 6 + 5)
                                          : ZRect(190, row * 6, 240, row * 6 + 5);
    }
    // An own unit whose description is named kind.
    PanelUnit* Unit(const char* kind, int32_t health = 100)
    {
        ZObject* description = nullptr;
        for (ZObject* known : kinds)
            if (std::strcmp(known->GetName(), kind) == 0)
                description = known;
        if (!description) {
            description = new PanelUnit();
            description->SetName(kind);
            kinds.push_back(description);
        }
        auto* unit = new PanelUnit(scenetest::UnitID(Human, ++counter));
        unit->SetDescription(static_cast<PanelUnit*>(description));
        unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
        unit->SetHealth(health);
        scene->AddObject(unit);
        unit->Release();
        return unit;
    }
    void Select(const std::vector<PanelUnit*>& units)
    {
        scene->DeSelect(nullptr);
        for (PanelUnit* unit : units)
            scene->Select(unit, false);
        Frame();
    }
    void Frame()
    {
        Tick(0.0f);
        scene->Update(0.0f);
    }
    ZGUIControl* Child(int32_t role) const { return GUI->FindControl(ids[role]); }
    static std::string Shown(ZGUIControl* control)
    {
        auto* text = dynamic_cast<ZGUITextBoxBase*>(control);
        return text ? text->GetShownText() : "(no text box)";
    }
    std::vector<bool> Views() const
    {
        return {box->GetSingleFrame()->IsVisible(), box->GetGroupFrame()->IsVisible(),
                box->GetListFrame()->IsVisible()};
    }

    ZSceneManager* scene = nullptr;
    ZGUISelectionBox* box = nullptr;
    uint32_t boxId = 0;
    uint32_t ids[34] = {};
    std::vector<ZObject*> kinds;
    uint32_t counter = 0;
};

TEST_F(SelectionBoxChildrenTest, EachRoleFindsItsPlace)
{
    ASSERT_EQ(box->GetChildCount(), 3u);
    for (int32_t role = 1; role <= 33; ++role) {
        SCOPED_TRACE(role);
        ZGUIControl* child = Child(role);
        ASSERT_NE(child, nullptr);
        ZGUIControl* expected = role <= 3 ? box : role == 4 ? nullptr : box->GetSingleFrame();
        EXPECT_EQ(child->GetParentControl(), expected);
        if (role >= 6 && role <= 30 && role % 2 == 0) {
            EXPECT_EQ(static_cast<ZGUIControl*>(box->GetDetailBar(role)), child);
            EXPECT_EQ(child->GetCallback(ZGUIM_STATECHANGED), &ZGUISelectionBox::DetailBarChanged);
        }
    }
    EXPECT_EQ(static_cast<ZGUIControl*>(box->GetListFrame()), Child(1));
    EXPECT_EQ(static_cast<ZGUIControl*>(box->GetGroupFrame()), Child(2));
    EXPECT_EQ(static_cast<ZGUIControl*>(box->GetSingleFrame()), Child(3));
    EXPECT_EQ(static_cast<ZGUIControl*>(box->GetPortrait()), Child(5));
    EXPECT_EQ(box->GetSingleFrame()->GetChildCount(), 29u);

    // The pattern built 16 slots in each view, 8 to a row 75 apart, rows 80 apart: a health bar under
    // each group slot, a count label on each list slot.
    EXPECT_EQ(box->GetGroupFrame()->GetChildCount(), 32u);
    EXPECT_EQ(box->GetListFrame()->GetChildCount(), 16u);
    const struct
    {
        int slot;
        const char* rect;
        const char* bar;
    } slots[] = {
        {0, "0,0,72,64", "13,65,71,68"}, {7, "525,0,597,64", "538,65,596,68"}, {8, "0,80,72,144", "13,145,71,148"}};
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(guitest::Text(box->GetGroupSlot(s.slot)->GetBoundRec()), s.rect);
        EXPECT_EQ(guitest::Text(box->GetListSlot(s.slot)->GetBoundRec()), s.rect);
        EXPECT_EQ(guitest::Text(box->GetGroupSlotHealthBar(s.slot)->GetBoundRec()), s.bar);
        EXPECT_EQ(guitest::Text(box->GetCountLabel(s.slot)->GetBoundRec()), "1,0,45,19");
        EXPECT_STREQ(box->GetCountLabel(s.slot)->GetTitle(), "nb");
        EXPECT_EQ(box->GetCountLabel(s.slot)->GetParentControl(), box->GetListSlot(s.slot));
        EXPECT_FALSE(box->GetCountLabel(s.slot)->IsVisible());
        EXPECT_FALSE(box->GetGroupSlotHealthBar(s.slot)->IsVisible());
    }

    // Refused: a role of the wrong type, a role the box has no place for.
    const struct
    {
        ZGUI_CONTROL_TYPE type;
        int32_t role;
    } refused[] = {{ZGUI_TEXTBOX, 6}, {ZGUI_PROGRESSBAR, 7}, {ZGUI_PICTUREBOX, 1}, {ZGUI_FRAME, 5},
                   {ZGUI_TEXTBOX, 0}, {ZGUI_TEXTBOX, 34},    {ZGUI_BUTTON, 12}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.role);
        ZGUI_CONTROL_DESC d = Desc(r.type, "stray", ZRect(0, 0, 10, 10));
        d.Long2nd = r.role;
        const uint32_t id = GUI->AddControl(d, boxId);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(GUI->FindControl(id)->GetParentControl(), nullptr);
    }
    EXPECT_EQ(box->GetChildCount(), 3u);
    EXPECT_EQ(box->GetSingleFrame()->GetChildCount(), 29u);
}

TEST_F(SelectionBoxChildrenTest, ChildrenBeforeTheirFramesAreRefused)
{
    auto* early = Add<ZGUISelectionBox>(Desc(ZGUI_SELECTIONBOX, "Early", ZRect(0, 0, 100, 100)));
    const uint32_t earlyId = early->GetID();
    const struct
    {
        ZGUI_CONTROL_TYPE type;
        int32_t role;
    } cases[] = {{ZGUI_PROGRESSBAR, 6}, {ZGUI_TEXTBOX, 7}, {ZGUI_PICTUREBOX, 5}, {ZGUI_PICTUREBOX, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        ZGUI_CONTROL_DESC d = Desc(c.type, "early", ZRect(0, 0, 10, 10));
        d.Long2nd = c.role;
        EXPECT_EQ(GUI->FindControl(GUI->AddControl(d, earlyId))->GetParentControl(), nullptr);
    }
    EXPECT_EQ(early->GetChildCount(), 0u);
    EXPECT_EQ(early->GetGroupSlot(0), nullptr);
}

TEST_F(SelectionBoxChildrenTest, TheDetailBarsAndTextsShowTheShownUnit)
{
    PanelUnit* unit = Unit("Rifleman", 80);
    unit->SetArmor(120);
    unit->GetViewingRange() = 90.0f;
    unit->GetMaxSpeed() = 5.0f;
    unit->SetExperience(3);
    scenetest::FakeWeapon* rifle = unit->Arm(45.0f, 0.75f, 60.0f);
    rifle->GetMaxAmmunition() = 30;
    rifle->GetAmmunition() = 20;
    unit->AddWeapon(rifle);
    Select({unit});
    ASSERT_EQ(box->GetViewMode(), 1);
    EXPECT_EQ(Views(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(box->GetPortrait()->IsVisible());

    // Bar role, value, maximum, and the text of the role after it.
    const struct
    {
        int32_t role;
        float value;
        float maximum;
        const char* text;
    } cases[] = {
        {6, 80.0f, 100.0f, "80"},   {8, 120.0f, 300.0f, "120"}, {10, 90.0f, 150.0f, " 90"}, {12, 40.0f, 100.0f, "40"},
        {14, 3.0f, 5.0f, "Expert"}, {16, 45.0f, 600.0f, " 45"}, {18, 0.0f, 600.0f, "  0"},  {20, 60.0f, 150.0f, " 60"},
        {22, 0.0f, 150.0f, "  0"},  {24, 75.0f, 100.0f, " 75"}, {26, 0.0f, 100.0f, "  0"},  {28, 20.0f, 30.0f, "20/30"},
        {30, 0.0f, 100.0f, "0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        ZGUIProgressBar* bar = box->GetDetailBar(c.role);
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->GetValue(), c.value);
        EXPECT_FLOAT_EQ(bar->GetMaximum(), c.maximum);
        EXPECT_EQ(Shown(Child(c.role + 1)), c.text);
    }
    EXPECT_EQ(Shown(Child(32)), box->GetFireModeText());
    EXPECT_EQ(Shown(Child(33)), box->GetMovingModeText());

    // What changes while the unit is shown reaches the bars and their texts.
    unit->SetHealth(35);
    rifle->GetAmmunition() = 12;
    Frame();
    EXPECT_FLOAT_EQ(box->GetDetailBar(6)->GetValue(), 35.0f);
    EXPECT_EQ(Shown(Child(7)), "35");
    EXPECT_FLOAT_EQ(box->GetDetailBar(28)->GetValue(), 12.0f);
    EXPECT_EQ(Shown(Child(29)), "12/30");

    // Nothing selected: no view, no portrait, the mode texts read "---".
    Select({});
    EXPECT_EQ(box->GetViewMode(), 4);
    EXPECT_EQ(Views(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Shown(Child(32)), "---");
}

TEST_F(SelectionBoxChildrenTest, TheSlotsShowTheUnitsOfEachView)
{
    std::vector<PanelUnit*> units;
    for (int i = 0; i < 20; ++i)
        units.push_back(Unit(i < 10 ? "Rifleman" : i < 19 ? "Medic" : "Sniper", 30 + i));

    // Four riflemen: the group view, four filled slots with their units' health, the rest empty.
    Select({units[0], units[1], units[2], units[3]});
    ASSERT_EQ(box->GetViewMode(), 2);
    EXPECT_EQ(Views(), (std::vector<bool>{false, true, false}));
    for (int i = 0; i < ZGUISelectionBox::SlotCount; ++i) {
        SCOPED_TRACE(i);
        const bool filled = i < 4;
        EXPECT_EQ(guitest::Text(box->GetGroupSlot(i)->GetCurrentTextureRect()), filled ? "182,0,256,64" : "0,0,75,64");
        EXPECT_EQ(box->GetGroupSlotHealthBar(i)->IsVisible(), filled);
        if (filled) {
            EXPECT_FLOAT_EQ(box->GetGroupSlotHealthBar(i)->GetValue(), static_cast<float>(30 + i));
        }
    }
    // The slots' bars follow their units.
    units[2]->SetHealth(5);
    Frame();
    EXPECT_FLOAT_EQ(box->GetGroupSlotHealthBar(2)->GetValue(), 5.0f);

    // Twenty of three kinds: the list view, three slots counting their groups (Medic, Rifleman, Sniper).
    Select(units);
    ASSERT_EQ(box->GetViewMode(), 3);
    EXPECT_EQ(Views(), (std::vector<bool>{false, false, true}));
    const char* counts[] = {"9", "10", "1"};
    for (int i = 0; i < ZGUISelectionBox::SlotCount; ++i) {
        SCOPED_TRACE(i);
        const bool filled = i < 3;
        EXPECT_EQ(box->GetCountLabel(i)->IsVisible(), filled);
        EXPECT_EQ(guitest::Text(box->GetListSlot(i)->GetCurrentTextureRect()), filled ? "182,0,256,64" : "0,0,75,64");
        if (filled) {
            EXPECT_STREQ(box->GetCountLabel(i)->GetShownText(), counts[i]);
        }
    }

    // Clicks through the sheet: the second list slot (the riflemen) shows them in the group slots; the
    // fourth group slot shows its unit alone; a click on an empty slot changes nothing.
    ClickAt(100 + 75 + 30, 500 + 30);
    ASSERT_EQ(box->GetViewMode(), 2);
    EXPECT_EQ(box->GetSelectedCount(false), 10);
    EXPECT_EQ(Views(), (std::vector<bool>{false, true, false}));
    ClickAt(100 + 75 * 3 + 30, 500 + 30);
    ASSERT_EQ(box->GetViewMode(), 1);
    EXPECT_EQ(box->GetShownUnit(), units[3]);
    EXPECT_EQ(Views(), (std::vector<bool>{true, false, false}));
    EXPECT_FLOAT_EQ(box->GetDetailBar(6)->GetValue(), 33.0f);
    Select(units);
    ClickAt(100 + 75 * 5 + 30, 500 + 30);
    EXPECT_EQ(box->GetViewMode(), 3);
}

TEST_F(SelectionBoxChildrenTest, ThePanelDrawsItsViewsOnly)
{
    PanelUnit* a = Unit("Rifleman");
    PanelUnit* b = Unit("Rifleman");
    Select({a, b});
    const std::vector<guitest::Sprite> sprites = Draw();
    std::vector<std::string> drawn;
    for (const guitest::Sprite& s : sprites)
        drawn.push_back(guitest::Text(s.Dest) + " " + guitest::Text(s.Source));
    const auto has = [&](const std::string& sprite) {
        return std::find(drawn.begin(), drawn.end(), sprite) != drawn.end();
    };
    // The group frame at the box's position with its first picture; the box's own is never drawn.
    EXPECT_TRUE(has("100,500,700,680 0,0,10,10")) << testing::PrintToString(drawn);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "100,500,700,680 0,0,10,10"), 1);
    // Two filled slots, fourteen empty ones, and the filled slots' health bars (background and fill).
    EXPECT_TRUE(has("100,500,172,564 182,0,256,64"));
    EXPECT_TRUE(has("175,500,247,564 182,0,256,64"));
    EXPECT_TRUE(has("250,500,322,564 0,0,75,64"));
    EXPECT_TRUE(has("625,580,697,644 0,0,75,64"));
    EXPECT_TRUE(has("113,565,171,568 665,213,774,215"));
    EXPECT_TRUE(has("113,565,171,568 165,364,274,366"));
    EXPECT_FALSE(has("263,565,321,568 665,213,774,215"));
    EXPECT_FALSE(has("100,500,164,564 0,0,10,10")); // the portrait
    // Nothing of the hidden single view (its bars sit at x 180 to 280 of the box).
    for (const std::string& sprite : drawn)
        EXPECT_NE(sprite.rfind("180,", 0), 0u) << sprite;
    EXPECT_EQ(sprites.size(), 1u + 16u + 2u * 2u);
}
} // namespace

namespace {
TEST_F(SelectionBoxChildrenTest, ThePanelTakesMessagesForItselfOnlyWhileMoving)
{
    const uint32_t types[] = {ZGUIM_LEFTPRESS,    ZGUIM_LEFTCLICK, ZGUIM_LEFTDRAG, ZGUIM_RIGHTCLICK,
                              ZGUIM_POINTERMOVED, ZGUIM_ENTER,     ZGUIM_LEAVE,    ZGUIM_MOVEMENTFINISHED};
    const auto taken = [&] {
        std::vector<uint32_t> took;
        for (uint32_t type : types)
            if (box->ProcessMessage(ZMessage{type, 0, 0}))
                took.push_back(type);
        return took;
    };
    EXPECT_EQ(taken(), std::vector<uint32_t>{});
    ASSERT_TRUE(box->Move(0, -100, 1.0f));
    EXPECT_EQ(taken(), (std::vector<uint32_t>{ZGUIM_LEFTCLICK, ZGUIM_LEFTDRAG, ZGUIM_ENTER, ZGUIM_LEAVE,
                                              ZGUIM_MOVEMENTFINISHED}));
    Tick(2.0f); // out and at rest again
    EXPECT_EQ(box->GetMovementState(), -2);
    EXPECT_EQ(taken(), std::vector<uint32_t>{});
}
} // namespace

namespace {
TEST_F(SelectionBoxChildrenTest, TheSlotsFollowTheGUIScale)
{
    ZGUI::SetScaleFactor(0.78125f, 0.78125f); // 800 x 600
    auto* scaled = Add<ZGUISelectionBox>(Desc(ZGUI_SELECTIONBOX, "Scaled", ZRect(0, 0, 470, 120)));
    for (int32_t role = 1; role <= 4; ++role) {
        ZGUI_CONTROL_DESC d = Desc(TypeOf(role), "part", role == 4 ? ZRect(0, 0, 56, 50) : ZRect(0, 0, 470, 120));
        d.Long2nd = role;
        GUI->AddControl(d, scaled->GetID());
    }
    // Slot i at 75 x (i mod 8) and 80 x (i div 8), scaled and rounded; the count label 44 x 19 scaled.
    const struct
    {
        int slot;
        const char* rect;
    } slots[] = {{1, "59,0,115,50"}, {7, "410,0,466,50"}, {8, "0,63,56,113"}, {15, "410,63,466,113"}};
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(guitest::Text(scaled->GetGroupSlot(s.slot)->GetBoundRec()), s.rect);
        EXPECT_EQ(guitest::Text(scaled->GetListSlot(s.slot)->GetBoundRec()), s.rect);
    }
    EXPECT_EQ(guitest::Text(scaled->GetCountLabel(0)->GetBoundRec()), "1,0,35,15");
}
} // namespace
