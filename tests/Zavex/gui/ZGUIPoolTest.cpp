// The unit pool, its unit cards and the options and mission screens' switches, driven by injected messages.
#include "GUISheetRig.h"

#include "api/ZavexAPI.h"

#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPlainFrame.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUITextBoxBase.h"
#include "gui/ZGUIUnitCard.h"
#include "units/ZHumanEntity.h"
#include "render/ZGameState.h"
#include "units/ZPlayer.h"

#include <utility>

using namespace guitest;

namespace {
// Fixture with one pool that covers the sheet from 0,0 to 800,600, so places given inside the pool
// are also screen positions. The settings are a member whose address is handed to ZGUI, which is
// why TearDown withdraws it.
class Pool : public SheetRig
{
protected:
    void SetUp() override
    {
        SheetRig::SetUp();
        ZGUI::SetSettings(&Settings);
        PoolControl = Add<ZGUIPool>(Desc(ZGUI_POOL, "Frame", ZRect(0, 0, 800, 600)));
    }
    void TearDown() override
    {
        ZGUI::SetSettings(nullptr);
        SheetRig::TearDown();
    }
    ZGUIFrame* AddFrame(const char* title, uint32_t parent)
    {
        return Add<ZGUIFrame>(Desc(ZGUI_FRAME, title, ZRect(0, 0, 400, 300)), parent);
    }
    // A switch of 40 x 40 pixels at the pool's lower edge. With x at 500 it covers 500 to 540 and
    // 550 to 590, so a click at 510,560 hits it.
    ZGUICheckBox* AddSwitch(const char* title, int x)
    {
        return Add<ZGUICheckBox>(Desc(ZGUI_CHECKBOX, title, ZRect(x, 550, x + 40, 590)), PoolControl->GetID());
    }
    // A card pattern: places of its parts and its four pictures.
    ZGUIUnitCard* AddPattern()
    {
        ZGUI_CONTROL_DESC d = Desc(ZGUI_UNITCARD, "Card", ZRect(0, 0, 60, 80));
        d.RecTexture[4] = ZRect(2, 2, 12, 12);
        d.RecTexture[5] = ZRect(10, 10, 50, 50);
        d.RecTexture[6] = ZRect(0, 60, 60, 80);
        return Add<ZGUIUnitCard>(d, PoolControl->GetID());
    }
    // The soldier pool with a grid of pictures titled as given, two rows of four cells.
    ZGUIGridFrame* AddSoldierPool(const char* gridTitle)
    {
        ZGUIFrame* soldiers = AddFrame("Soldiers", PoolControl->GetID());
        // Initialize finds the grid to fill through this frame and by the grid's title, so the
        // frame must be set before it is called.
        PoolControl->SoldierPool = soldiers;
        ZGUI_CONTROL_DESC d = Desc(ZGUI_GRIDFRAME, gridTitle, ZRect(0, 0, 400, 200));
        d.Long1st = ZGUI_UNITCARD;
        d.Long2nd = 1;
        d.SecRect = ZRect(0, 0, 60, 80);
        // Here the rectangle holds counts, not pixels: two rows of four make eight cells.
        d.RecTexture[7] = ZRect(2, 4, 0, 0);
        return Add<ZGUIGridFrame>(d, soldiers->GetID());
    }

    FakeSettings Settings;
    ZGUIPool* PoolControl = nullptr;
};
} // namespace

TEST_F(Pool, KeepsOneGridOfPicturesOnePatternAndOnePlainFrame)
{
    ASSERT_NE(PoolControl, nullptr);
    // A refused control is still made and handed back by Add. What shows the refusal is that it
    // has no parent, so the checks below look at the parent and not for null.
    ZGUI_CONTROL_DESC grid = Desc(ZGUI_GRIDFRAME, "Cards", ZRect(0, 0, 100, 100));
    grid.Long1st = ZGUI_PICTUREBOX;
    auto* first = Add<ZGUIGridFrame>(grid, PoolControl->GetID());
    EXPECT_EQ(PoolControl->GetGrid(), first);
    EXPECT_EQ(first->GetParentControl(), PoolControl);
    EXPECT_EQ(Add(grid, PoolControl->GetID())->GetParentControl(), nullptr); // a second grid is refused
    grid.Long1st = ZGUI_FRAME;
    EXPECT_EQ(Add(grid, PoolControl->GetID())->GetParentControl(), nullptr); // not a grid of pictures
    ZGUIUnitCard* pattern = AddPattern();
    EXPECT_EQ(PoolControl->GetPattern(), pattern);
    EXPECT_EQ(AddPattern()->GetParentControl(), nullptr);
    auto* plain = Add<ZGUIPlainFrame>(Desc(ZGUI_PLAINFRAME, "Plain", ZRect()), PoolControl->GetID());
    EXPECT_EQ(PoolControl->GetPlainFrame(), plain);
    // Neither the pattern nor the plain frame is a drawn child.
    EXPECT_EQ(PoolControl->GetChildCount(), 1u);
    // A click passed up by the grid is not used by the pool, so it stays free for others.
    EXPECT_FALSE(PoolControl->ChildNotification(ZMessage{ZGUIM_LEFTCLICK, 0, 0}, first));
}

TEST_F(Pool, TheUpgradeSwitchesShowOneKindAtATime)
{
    ZGUICheckBox* vehicles = AddSwitch("Vehicles", 500);
    ZGUICheckBox* soldiers = AddSwitch("Soldiers", 600);
    // The switch has to cope with a pool whose frames are not set yet: it answers false and does
    // nothing more that is checked here.
    EXPECT_FALSE(ZGUIPool::SwitchUpgradesView(soldiers)); // nothing registered yet
    ZGUIFrame* frames[4] = {AddFrame("SP", PoolControl->GetID()), AddFrame("VP", PoolControl->GetID()),
                            AddFrame("SU", PoolControl->GetID()), AddFrame("VU", PoolControl->GetID())};
    PoolControl->SoldierPool = frames[0];
    PoolControl->VehiclePool = frames[1];
    PoolControl->SoldierUpgrades = frames[2];
    PoolControl->VehicleUpgrades = frames[3];
    PoolControl->VehicleSwitch = vehicles;
    PoolControl->SoldierSwitch = soldiers;
    // One digit a frame, 1 for visible: soldier pool, vehicle pool, soldier upgrades, vehicle
    // upgrades. "0101" is thus the vehicle pool with the vehicle upgrades.
    const auto shown = [&frames] {
        std::string s;
        for (ZGUIFrame* f : frames)
            s += f->IsVisible() ? "1" : "0";
        return s;
    };
    GUI->RegisterFunction(vehicles->GetID(), ZGUIM_LEFTCLICK, &ZGUIPool::SwitchUpgradesView, 0);
    GUI->RegisterFunction(soldiers->GetID(), ZGUIM_LEFTCLICK, &ZGUIPool::SwitchUpgradesView, 0);
    // Both switches are put in a known state and the view is worked out once by hand, so the
    // clicks that follow start from "1100".
    soldiers->SetPressed(false);
    vehicles->SetPressed(false);
    EXPECT_TRUE(ZGUIPool::SwitchUpgradesView(soldiers));
    EXPECT_EQ(shown(), "1100"); // both off: both pools, no upgrades
    ClickAt(510, 560);          // the vehicle switch on: the vehicle pool and its upgrades
    EXPECT_EQ(shown(), "0101");
    ClickAt(610, 560); // the soldier switch on turns the vehicle switch off
    // The two switches exclude each other: the one just clicked stays pressed and the other is let
    // go before the frames are shown, otherwise both kinds of upgrades would be asked for.
    EXPECT_FALSE(vehicles->IsPressed());
    EXPECT_TRUE(soldiers->IsPressed());
    EXPECT_EQ(shown(), "1010");
}

TEST_F(Pool, InitializeFillsTheRiflemenGridWithCopiesOfThePattern)
{
    ZGUIUnitCard* pattern = AddPattern();
    ZGUIGridFrame* grid = AddSoldierPool("Riflemans");
    ASSERT_NE(grid, nullptr);
    auto* player = new ZPlayer();
    auto* soldier = new ZHumanEntity();
    player->AddObject(soldier);
    // No player means a refusal, and the same pool can still be filled by the next call.
    EXPECT_FALSE(PoolControl->Initialize(nullptr));
    EXPECT_TRUE(PoolControl->Initialize(player));
    EXPECT_EQ(PoolControl->GetPlayer(), player);
    // All eight cells get a card, although the player has a single soldier.
    ASSERT_EQ(grid->GetChildCount(), 8u);
    int withUnit = 0;
    for (unsigned long i = 0; i < 8; ++i) {
        auto* card = dynamic_cast<ZGUIUnitCard*>(grid->GetChild(i));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetParentControl(), grid);
        withUnit += card->GetUnit() == soldier ? 1 : 0;
    }
    // The one soldier is put on three cards; the other five do not hold it.
    EXPECT_EQ(withUnit, 3);
    // Index 5 in rows of four is row 1, column 1, counted from 0, so its corner is at 1 x 60, 1 x
    // 80.
    EXPECT_EQ(Text(grid->GetChild(5ul)->GetBoundRec()), "60,80,120,160"); // second row, second column
    // The pattern has kept its own place, since the grid holds copies and not the pattern itself.
    EXPECT_EQ(Text(pattern->GetBoundRec()), "0,0,60,80");
    // The order matters: the cards point at the soldier, so they must go while the player still
    // holds it. PoolControl belonged to this sheet too and must not be used from here on.
    GUI->Release(); // the cards go with the sheet, before the unit
    // A fresh sheet, so that the rig's TearDown has one to work on.
    GUI = new ZGUI();
    player->Release();
}

TEST_F(Pool, WithoutARiflemenGridOrPatternNothingIsAdded)
{
    auto* player = new ZPlayer();
    ZGUIGridFrame* other = AddSoldierPool("Snipers");
    EXPECT_FALSE(PoolControl->Initialize(player)); // no pattern
    // With the pattern in place the grid's title is the one thing still wrong, so the second
    // refusal is due to that alone.
    AddPattern();
    EXPECT_FALSE(PoolControl->Initialize(player)); // no "Riflemans" grid
    // A refused call leaves the grid it found untouched.
    EXPECT_EQ(other->GetChildCount(), 0u);
    player->Release();
}

TEST_F(Pool, ACardLightsUpUnderThePointerAndAPressSelectsIt)
{
    // The pool covers the sheet. Hidden, it neither takes the pointer from the card, which is
    // added beside it, nor adds to the drawn pictures counted below.
    PoolControl->Show(false);
    ZGUI_CONTROL_DESC d = Desc(ZGUI_UNITCARD, "Card", ZRect(100, 100, 160, 180));
    d.RecTexture[5] = ZRect(10, 10, 50, 50);
    auto* card = Add<ZGUIUnitCard>(d);
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->GetNameText()->GetText(), "Corin Ember");
    // The card's pictures lie one below the other, 10 pixels high: picture n starts at 10 x (n -
    // 1). That is how the texture rectangles in these tests are told apart.
    Send(ZGUIM_POINTERMOVED, 120, 120);
    EXPECT_EQ(Text(card->GetCurrentTextureRect()), "0,10,10,20"); // picture 2
    // The press selects the card, not the release, so the check stands between the two.
    Send(ZGUIM_LEFTPRESS, 120, 120);
    EXPECT_TRUE(card->IsSelected());
    Send(ZGUIM_LEFTRELEASE, 120, 120);
    // Drawn: the rank and type pictures, then the card and the selection picture over them.
    const std::vector<Sprite> sprites = Draw();
    ASSERT_EQ(sprites.size(), 4u);
    // The rank picture's place is relative to the card: 100 + 10 to 100 + 50 on both axes.
    EXPECT_EQ(Text(sprites[0].Dest), "110,110,150,150");
    EXPECT_EQ(Text(sprites[0].Source), "32,10,161,143");
    EXPECT_EQ(Text(sprites[2].Source), "0,10,10,20");
    EXPECT_EQ(Text(sprites[3].Source), "0,30,10,40"); // picture 4: selected
    Send(ZGUIM_POINTERMOVED, 300, 300);
    // Without the pointer the card goes back to picture 1 although it is still selected. The
    // selection is a picture of its own, drawn on top.
    EXPECT_EQ(Text(card->GetCurrentTextureRect()), "0,0,10,10");
    Send(ZGUIM_POINTERMOVED, 120, 120);
    // A second press turns the selection off again. The button is left down on purpose, since the
    // move that follows has to start a drag.
    Send(ZGUIM_LEFTPRESS, 120, 120);
    EXPECT_FALSE(card->IsSelected());
    // Dragged, it is drawn at 0.2.
    Send(ZGUIM_POINTERMOVED, 130, 130);
    ASSERT_TRUE(GUI->GetDrag().IsActive());
    // The last picture drawn is the one checked, because what is being dragged comes after the
    // rest.
    EXPECT_FLOAT_EQ(Draw().back().Opacity, 0.2f);
}

TEST_F(Pool, ACardTakesThePointersMessagesAndADisabledCardKeepsItsPicture)
{
    PoolControl->Show(false);
    auto* card = Add<ZGUIUnitCard>(Desc(ZGUI_UNITCARD, "Card", ZRect(100, 100, 160, 180)));
    ASSERT_NE(card, nullptr);
    // The pointer's messages are the card's; keys, characters, drops and state changes go on to others.
    const std::pair<uint32_t, bool> answers[] = {
        {ZGUIM_ENTER, true},        {ZGUIM_LEAVE, true},
        {ZGUIM_POINTERMOVED, true}, {ZGUIM_RIGHTCLICK, true},
        {ZGUIM_FOCUSLOST, true},    {ZGUIM_LEFTDOUBLECLICK, false},
        {ZGUIM_LEFTDROP, false},    {ZGUIM_RIGHTDROP, false},
        {ZGUIM_RIGHTDRAG, false},   {ZGUIM_CHARACTER, false},
        {ZGUIM_KEYPRESSED, false},  {ZGUIM_STATECHANGED, false},
        {ZGUIM_INITIALISE, false},  {ZGUIM_MOVEMENTFINISHED, false},
    };
    // Each message goes straight to the card, past the sheet, so the answer is the card's own. The
    // type is printed to name the message that failed.
    for (const auto& [type, taken] : answers)
        EXPECT_EQ(card->ProcessMessage(ZMessage{type, 0, 0}), taken) << type;

    // A right release under the pointer lights the card up; the focus lost puts out the light.
    Send(ZGUIM_RIGHTPRESS, 120, 120);
    Send(ZGUIM_RIGHTRELEASE, 120, 120);
    EXPECT_EQ(Text(card->GetCurrentTextureRect()), "0,10,10,20"); // picture 2
    // The pointer has not moved away, so it is the loss of focus alone that brings back picture 1.
    card->ProcessMessage(ZMessage{ZGUIM_FOCUSLOST, 0, 0});
    EXPECT_EQ(Text(card->GetCurrentTextureRect()), "0,0,10,10");

    // Disabled, it shows picture 3 whatever the pointer does.
    card->SetDisabled(true);
    // Out, in again and a right click: on an enabled card this would end with picture 2.
    Send(ZGUIM_POINTERMOVED, 300, 300);
    Send(ZGUIM_POINTERMOVED, 120, 120);
    Send(ZGUIM_RIGHTPRESS, 120, 120);
    Send(ZGUIM_RIGHTRELEASE, 120, 120);
    EXPECT_EQ(Text(card->GetCurrentTextureRect()), "0,20,10,30");
    // Leaving does not bring back picture 1 either, so the disabled picture holds in both
    // directions.
    Send(ZGUIM_POINTERMOVED, 300, 300);
    EXPECT_EQ(Text(card->GetCurrentTextureRect()), "0,20,10,30");
}

TEST_F(Pool, TheScaleFactorSetThroughTheAPISizesACardsParts)
{
    PoolControl->Show(false);
    // The factor is set for the making of the card and taken back before anything is drawn. The
    // small sizes below therefore show that a card works out its parts' places when it is made.
    ASSERT_TRUE(ZavexGUISetScaleFactor(0.5f, 0.25f));
    ZGUI_CONTROL_DESC d = Desc(ZGUI_UNITCARD, "Card", ZRect(100, 100, 160, 180));
    d.RecTexture[5] = ZRect(10, 10, 50, 50); // the rank picture's place before scaling
    auto* card = Add<ZGUIUnitCard>(d);
    // Put back before the first check that can end the test, so a failure does not leave the
    // factor on for others.
    ZavexGUISetScaleFactor(1.0f, 1.0f);
    ASSERT_NE(card, nullptr);
    const std::vector<Sprite> sprites = Draw();
    ASSERT_FALSE(sprites.empty());
    EXPECT_EQ(sprites[0].Source.MaxX, 161); // the rank picture
    // The place is 40 x 40 before scaling: 40 x 0.5 = 20 wide and 40 x 0.25 = 10 high.
    EXPECT_EQ(sprites[0].Dest.MaxX - sprites[0].Dest.MinX, 20);
    EXPECT_EQ(sprites[0].Dest.MaxY - sprites[0].Dest.MinY, 10);
}

TEST_F(Pool, VolumeSwitchesSetTheDriverFromTheProfile)
{
    Settings.Volumes[ZGUIVOLUME_MUSIC] = 77;
    auto* music = Add<ZGUICheckBox>(Desc(ZGUI_CHECKBOX, "Music", ZRect(0, 0, 10, 10)));
    music->SetPressed(false);
    // Switching the music off silences the driver but leaves the 77 in the profile. That is where
    // the volume comes from when the switch is pressed again below.
    EXPECT_FALSE(ZGUI::MUSICTOGGLE(music));
    EXPECT_FALSE(Music_ONOFF);
    EXPECT_EQ(Sound->GetMusicVolume(), 0u);
    music->SetPressed(true);
    ZGUI::MUSICTOGGLE(music);
    EXPECT_TRUE(Music_ONOFF);
    EXPECT_EQ(Sound->GetMusicVolume(), 77u);
    ZGUI::VolumeToggle = music;
    music->SetPressed(false);
    // The voice switch has no volume of its own to check here; it writes its state to the
    // settings.
    ZGUI::VOICETOGGLE(music);
    EXPECT_FALSE(Settings.Voice);
    // The toggles are statics and the check box goes with the sheet, so they are cleared before
    // the test ends.
    ZGUI::VolumeToggle = nullptr;
    ZGUI::ResetToggles();
}

TEST_F(Pool, SingleToggleSwitchesBetweenTheNewestMissionAndAllReached)
{
    // Three missions reached means indexes 0 to 2, so the newest is 2 and the buttons at 3 and 4
    // stay hidden in both modes.
    Settings.MissionCount = 3;
    for (int i = 0; i < 5; ++i) {
        ZGUI_CONTROL_DESC d = Desc(ZGUI_RADIOBUTTON, "M", ZRect(0, i * 20, 10, i * 20 + 10));
        ZGUI::Mission[i] = Add<ZGUIRadioButton>(d);
    }
    ZGUI::pSingle = Add<ZGUIButton>(Desc(ZGUI_BUTTON, "Single", ZRect(100, 0, 110, 10)));
    ZGUI::pCampaign = Add<ZGUIButton>(Desc(ZGUI_BUTTON, "Campaign", ZRect(100, 20, 110, 30)));
    // One digit a mission button, 1 for visible, in index order.
    const auto shown = [] {
        std::string s;
        for (int i = 0; i < 5; ++i)
            s += ZGUI::Mission[i]->IsVisible() ? "1" : "0";
        return s;
    };
    // The single button is shown: to campaign mode, only the newest mission.
    EXPECT_TRUE(ZGUI::SingleToggle(nullptr));
    // The newest mission is also pressed and becomes the level to play, so LevelIndex is 3 - 1 =
    // 2.
    EXPECT_EQ(shown(), "00100");
    EXPECT_TRUE(CampaignMode);
    EXPECT_FALSE(ZGUI::pSingle->IsVisible());
    EXPECT_TRUE(ZGUI::Mission[2]->IsPressed());
    EXPECT_FALSE(ZGUI::Mission[0]->IsPressed());
    EXPECT_EQ(LevelIndex, 2);
    // Now the single button is hidden, so the same call goes the other way: all reached missions
    // are shown and the two buttons change places again.
    ZGUI::SingleToggle(nullptr);
    EXPECT_EQ(shown(), "11100");
    EXPECT_FALSE(CampaignMode);
    EXPECT_TRUE(ZGUI::pSingle->IsVisible());
    EXPECT_FALSE(ZGUI::pCampaign->IsVisible());
    // Both are globals, put back so that later tests do not start in the mode or at the level left
    // here.
    CampaignMode = true;
    LevelIndex = 0;
}
