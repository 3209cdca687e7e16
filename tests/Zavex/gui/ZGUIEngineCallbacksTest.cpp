// The engine's named GUI callbacks, each run by its name from the class farm as a sheet's control would run
// it: unit commands on the selection box's units, the game screens' initialisers, dialog results, volume
// steps and clicks, mission buttons, and the callbacks whose controls do not exist yet.
#include "GUITestDoubles.h"

#include "api/ZavexAPI.h"
#include "core/IMessageRouting.h"
#include "core/ZClassFarm.h"
#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIEditBox.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUITextBox.h"
#include "gui/ZGUICallback.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUISelectionBox.h"
#include "gui/ZGUISheetScript.h"
#include "render/ZGameState.h"
#include "scene/ZSceneManager.h"
#include "render/ZTexture.h"
#include "support/ObjectFileFixture.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZHumanEntity.h"
#include "units/ZPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// A unit that records the commands and orders it gets: "cmd <bit>" and "msg <kind> <param> <priority>
// from <sender id>", followed by " at <x>,<z>" and " on <target name>" for an order record.
class RecordingUnit : public ZHumanEntity
{
public:
    // The name is the key under which a selection box lists the unit. The id is what the routing
    // looks it up by, and what shows as the sender of the unit's own move orders.
    RecordingUnit(const char* name, uint32_t id, ENTID type)
    {
        SetName(name);
        SetObjID(id);
        SetEntityID(type);
    }
    // Records the command at once and does not call the base class, so a command leaves the unit's
    // state as it was. Returning true reports it as handled.
    bool ProcessCommand(ZUNITCOMMANDS command) override
    {
        Calls.push_back("cmd " + std::to_string(command));
        return true;
    }
    // Turns the packet into one line of text so that a test can compare whole orders as strings.
    // "msg 13 0 2 from 23808 at 30,40 on Enemy" is kind 13, parameter 0, priority 2, sent by
    // object 23808, with an order record that has a target. The base class is not called, so an
    // order does not move the unit.
    bool HandleMessage(ZMessagePacket* packet) override
    {
        std::string call = "msg " + std::to_string(packet->Message.Type) + " " +
                           std::to_string(packet->Message.Param1) + " " + std::to_string(packet->Message.Param2) +
                           " from " + std::to_string(packet->SenderID);
        _ZEUnitCommandData data;
        // A packet without an order record, such as the stop order, keeps the short form that ends
        // with the sender.
        if (packet->GetData(data)) {
            char at[64];
            // The height y is left out of the text. %g drops trailing zeros, so expected strings
            // read "10,20" and "511,250.5".
            std::snprintf(at, sizeof(at), " at %g,%g", data.Position.x, data.Position.z);
            call += at;
            if (data.Target)
                call += std::string(" on ") + data.Target->GetName();
        }
        Calls.push_back(call);
        return true;
    }
    // Sets the inherited flag directly, so a test can start from a placed bomb without having to
    // run the placing order.
    void PlaceRadioBomb() { m_RadioBombPlaced = true; }
    Strings Calls;
};

// Delivers local messages to the test's units by object id.
struct UnitRouting : IMessageRouting
{
    // Holds plain pointers and adds no reference when a unit is entered. The fixture's m_Units
    // keeps the units alive.
    std::map<uint32_t, ZObject*> Units;
    // Messages meant for the game server are dropped, so nothing leaves the test.
    void SendToGameServer(ZMessagePacket*) override {}
    ZObject* FindReceiver(uint32_t id) override
    {
        auto found = Units.find(id);
        if (found == Units.end())
            return nullptr;
        // The pointer handed out carries a reference of its own, taken here, because the map holds
        // none that could be given away. An unknown id gives null and takes no reference.
        found->second->AddRef();
        return found->second;
    }
};

// A selection box that lists the units a test gives it (the group-list view).
class TestSelectionBox : public ZGUISelectionBox
{
public:
    explicit TestSelectionBox(const ZGUI_CONTROL_DESC& description)
        : ZGUISelectionBox(description)
    {}
    void Select(ZMovableEntity* unit)
    {
        // View mode 3 is the group list, the view in which the box works from m_Selected.
        m_ViewMode = 3;
        // Two of the fixture's units share the name "Rifleman". The tests expect orders to reach
        // both, so the list has to keep entries with equal keys.
        m_Selected.emplace(unit->GetName(), unit);
    }
};

// A control of the type's class, with the id a sheet would have given it.
template <class Base> class Typed : public Base
{
public:
    Typed(ZGUI_CONTROL_TYPE type, const char* tip)
        : Base(ZGUI_CONTROL_DESC())
    {
        // The type goes in the top byte and the number 1 in the lower 24 bits, so a type of value
        // 6 gives 0x06000001. The this-> is needed because the base is a template parameter, and
        // its members are not found by plain name.
        this->SetID(static_cast<uint32_t>(type) << 24 | 1u);
        this->SetToolTip(tip);
    }
};

// Creates a control whose class and id both match the type. The caller owns the result and must
// release it. A type without a case of its own becomes a frame but keeps the requested type in its
// id, so add a case here before testing a new kind of control.
ZGUIControl* TypedControl(ZGUI_CONTROL_TYPE type, const char* tip = "")
{
    switch (type) {
    case ZGUI_BUTTON:
        return new Typed<ZGUIButton>(type, tip);
    case ZGUI_RADIOBUTTON:
        return new Typed<ZGUIRadioButton>(type, tip);
    case ZGUI_CHECKBOX:
        return new Typed<ZGUICheckBox>(type, tip);
    case ZGUI_EDITBOX:
        return new Typed<ZGUIEditBox<0>>(type, tip);
    case ZGUI_TEXTBOX:
        return new Typed<ZGUITextBox<0>>(type, tip);
    case ZGUI_PICTUREBOX:
        return new Typed<ZGUIPictureBox>(type, tip);
    default:
        return new Typed<ZGUIFrame>(type, tip);
    }
}

// A progress bar laid out at the rectangle, as a sheet would have made it.
class TestBar : public ZGUIProgressBar
{
public:
    explicit TestBar(const ZRect& rect = ZRect(0, 0, 100, 10))
        : ZGUIProgressBar(Description(rect))
    {
        // Built the same way as the ids in Typed, which cannot be used here because it passes an
        // empty description and the bar needs its rectangle.
        SetID(static_cast<uint32_t>(ZGUI_PROGRESSBAR) << 24 | 1u);
    }

private:
    // Static because it runs while the base class is being constructed, before the object's own
    // members can be used.
    static ZGUI_CONTROL_DESC Description(const ZRect& rect)
    {
        ZGUI_CONTROL_DESC description;
        description.BoundRect = rect;
        description.ControlType = ZGUI_PROGRESSBAR;
        return description;
    }
};

// An object id of player 1's unit number n.
uint32_t UnitID(uint32_t n)
{
    // The unit number starts at bit 12, the player number at bit 9, and the low bits are 22. Unit
    // 1 is 4096 + 512 + 22 = 4630, unit 2 is 8726 and unit 3 is 12822.
    return n << 12 | 1u << 9 | 22u;
}

// Gives each test a fresh set of callbacks, a fake scene, local message delivery, and a selection
// box that lists two soldiers and a tank. Commands act on that box and the units write down what
// reaches them, so a test fires a callback and then compares Calls() and ZGUI::DefaultAction.
class EngineCallbacks : public objecttest::EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // The callback manager has to be in the class farm before ZavexPGUIInit runs, because the
        // callbacks it registers are looked up there by class and name.
        ZClassFarm::GetInstance().RegisterManager(&ZGUICallbackManager::GetInstance());
        ZavexPGUIInit();
        // Keep the engine's scene before the fake one replaces it. The tests that give orders at a
        // point in the world call Order on this pointer.
        m_EngineScene = ZGUI::GetScene();
        ZGUI::SetScene(&m_Scene);
        ZGUI::ResetDefaultAction();
        // Start with an empty queue, so that the first Calls() does not deliver messages left by
        // an earlier test.
        ZMessageServer::GetInstance().ResetMessages();
        ZMessageServer::SetRouting(&m_Routing);

        m_Sheet = new ZGUI();
        // 0x5D00 is 23808 in decimal, the sender in the expected "from 23808" texts. Change the
        // two together.
        m_Sheet->SetObjID(0x5D00u);
        // No sheet is active by default. The debug text box test relies on this for its error
        // case.
        ZGUI::SetActiveGUI(nullptr);
        ZGUI_CONTROL_DESC description;
        // Ties the box to the sheet, which makes the sheet's id the sender of orders given to the
        // selected units.
        description.GUI = m_Sheet;
        // The box is not passed to the callbacks. Creating it is enough for them to find it, which
        // is why tests can swap the selection by releasing this box and creating another.
        m_Box = new TestSelectionBox(description);
        // The order matters: the tests address the two soldiers as indexes 0 and 1 and the tank as
        // index 2, and Calls() returns its lists in this order.
        m_Units = {new RecordingUnit("Rifleman", UnitID(1), ENTID_HUMAN),
                   new RecordingUnit("Rifleman", UnitID(2), ENTID_HUMAN),
                   new RecordingUnit("Tank", UnitID(3), ENTID_TANK)};
        // Both entries are needed: the box decides who is given an order, and the routing decides
        // whether a queued order finds its unit when it is delivered.
        for (RecordingUnit* unit : m_Units) {
            m_Routing.Units[unit->GetObjID()] = unit;
            m_Box->Select(unit);
        }
    }

    void TearDown() override
    {
        // Drop undelivered orders first, while the routing and the units they are meant for still
        // exist.
        ZMessageServer::GetInstance().ResetMessages();
        // The routing and the fake scene are members of the fixture and end with it, so the
        // engine's static pointers to them are cleared here and below.
        ZMessageServer::SetRouting(nullptr);
        // The box goes before the units because it still lists them.
        m_Box->Release();
        m_Sheet->Release();
        for (RecordingUnit* unit : m_Units)
            unit->Release();
        ZGUI::SetScene(nullptr);
        ZGUI::ResetDefaultAction();
        EngineObjectsTest::TearDown();
        ZGUICallbackManager::DeleteInstance();
        // This pointer is static and would otherwise carry over into the next test.
        ZGUISheetScript::SetGUIUnderConstruction(nullptr);
    }

    // Runs the callback registered under the name with the control, as its bound message would.
    static bool Fire(const char* name, ZGUIControl* control = nullptr)
    {
        // The lookup returns a counted reference, which is released below once the function
        // pointer has been read.
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZGUICallback::ClassID, name);
        auto* callback = dynamic_cast<ZGUICallback*>(object);
        // A missing name fails the test but does not stop it. Fire then returns false, so a check
        // for false alone would not reveal a misspelt name; this message does.
        EXPECT_NE(callback, nullptr) << name << " is not registered";
        // The function pointer is copied out before the object is released, so the call below does
        // not depend on the callback object.
        const ZGUICALLBACK function = callback ? callback->GetFunction() : nullptr;
        if (object)
            object->Release();
        return function ? function(control) : false;
    }

    // The calls each unit recorded (delivering queued orders first), then cleared.
    std::vector<Strings> Calls()
    {
        // Orders wait in the message server until it is updated, so without this call the "msg"
        // entries would be missing. "cmd" entries come from direct calls and are there already. A
        // step of zero time is enough for delivery.
        ZMessageServer::GetInstance().Update(0.0f);
        std::vector<Strings> calls;
        for (RecordingUnit* unit : m_Units) {
            calls.push_back(unit->Calls);
            // Clearing here makes each reading cover just what happened since the last one, which
            // the table-driven tests rely on from row to row.
            unit->Calls.clear();
        }
        return calls;
    }

    guitest::FakeScene m_Scene;
    ZGUIScene* m_EngineScene = nullptr; // the engine's scene, which gives the orders of a click
    UnitRouting m_Routing;
    ZGUI* m_Sheet = nullptr;
    TestSelectionBox* m_Box = nullptr;
    // Holds one reference to each unit, dropped in TearDown. A test that replaces a unit must
    // release the old one itself.
    std::vector<RecordingUnit*> m_Units;
};

// The names as they are looked up in the class farm. PROF1 and PROF1t are different callbacks, a
// radio button and its text box, so the final letter matters.
const char* const EngineNames[] = {"FIRE_HOLD",
                                   "FIRE_RETURN",
                                   "FIRE_ATWILL",
                                   "MOVE_LOOSE",
                                   "MOVE_STRICT",
                                   "FORMCOLUMN",
                                   "FORMLINE",
                                   "FORMVEE",
                                   "FORMCIRCLE",
                                   "FORMTRIANGLE",
                                   "STEPBACK",
                                   "INITCOMPASS",
                                   "INITCOMPASS2",
                                   "SETDLGRESULT_YES",
                                   "SETDLGRESULT_NO",
                                   "SETDLGRESULT_DELETE",
                                   "SETDLGRESULT_LOAD",
                                   "SETDLGRESULT_CREATE",
                                   "INITMAINMENU",
                                   "INITPROFILEEDIT",
                                   "INITCREATEBUTTON",
                                   "INITDELETEBUTTON",
                                   "INITBACKBUTTON",
                                   "INITLOADBUTTON",
                                   "VOICEFRAME",
                                   "MISSIONDFRAME",
                                   "CMDMOVE",
                                   "CMDATTACK",
                                   "CMDSTOP",
                                   "CMDGUARD",
                                   "CMDENTER",
                                   "CMDEXIT",
                                   "CMDHEAL",
                                   "CMDREPAIR",
                                   "CMDTIMEBOMB",
                                   "CMDRADIOBOMB",
                                   "CMDGRANATE",
                                   "CMDDEMINE",
                                   "CMDDEPLOY",
                                   "CMDSWITCH",
                                   "CMDSTAND",
                                   "CMDKNEEL",
                                   "CMDLAY",
                                   "INITACTION",
                                   "INITSPECOP",
                                   "INITPLAYERNAME",
                                   "INITPLAYERNAME2",
                                   "INITPROFILE",
                                   "INITCAMPAIGN",
                                   "INITSINGLE",
                                   "SINGLE_TOGGLE",
                                   "INITM_01",
                                   "INITM_02",
                                   "INITM_03",
                                   "INITM_04",
                                   "INITM_05",
                                   "INITM_06",
                                   "INITM_07",
                                   "INITM_08",
                                   "INITM_09",
                                   "INITM_10",
                                   "INITM_11",
                                   "INITM_12",
                                   "INITM_13",
                                   "INITM_14",
                                   "INITM_15",
                                   "INITM_16",
                                   "MissionClick",
                                   "MISSIONPICTURE",
                                   "MISSIONTEXT",
                                   "PROF1",
                                   "PROF2",
                                   "PROF3",
                                   "PROF4",
                                   "PROF5",
                                   "PROF6",
                                   "PROF7",
                                   "PROF8",
                                   "PROF1t",
                                   "PROF2t",
                                   "PROF3t",
                                   "PROF4t",
                                   "PROF5t",
                                   "PROF6t",
                                   "PROF7t",
                                   "PROF8t",
                                   "PROG_MASTER",
                                   "PROG_MUSIC",
                                   "PROG_SFX2D",
                                   "PROG_SFX3D",
                                   "PROG_CLICK",
                                   "MUSICPLUS",
                                   "MUSICMINUS",
                                   "MUSICTOGGLE",
                                   "MASTERPLUS",
                                   "MASTERMINUS",
                                   "MASTERTOGGLE",
                                   "SFX2DPLUS",
                                   "SFX2DMINUS",
                                   "SFX2DTOGGLE",
                                   "SFX3DPLUS",
                                   "SFX3DMINUS",
                                   "SFX3DTOGGLE",
                                   "PROG_VALUE",
                                   "VOICETOGGLE",
                                   "VOICETOGGLEBUTTON",
                                   "MASTERTOGGLEBUTTON",
                                   "MUSICTOGGLEBUTTON",
                                   "SFX3DTOGGLEBUTTON",
                                   "SFX2DTOGGLEBUTTON",
                                   "SWITCHUPGRADEVIEW",
                                   "SO_AIRST",
                                   "SO_LONGR",
                                   "SO_INTEL",
                                   "SO_REINF",
                                   "SO_SPECF",
                                   "SO_SATEL",
                                   "SO_LASER",
                                   "SO_ARTIL"};
} // namespace

TEST_F(EngineCallbacks, AllHundredNineteenNamesAreRegisteredAndTheFirstRegistrationStays)
{
    // Fails the build when the list changes length without the number. The count and the loop
    // below work as a pair: with 119 distinct names that are all found and 119 objects registered,
    // no callback can exist that the list leaves out.
    static_assert(std::size(EngineNames) == 119);
    ZClassFarm& farm = ZClassFarm::GetInstance();
    EXPECT_EQ(farm.GetObjectsCount(ZGUICallback::ClassID), 119);
    for (const char* name : EngineNames) {
        ZObject* object = farm.GetObjectA(ZGUICallback::ClassID, name);
        EXPECT_NE(object, nullptr) << name;
        if (object)
            object->Release();
    }
    // A second start-up, or the game registering an engine name, changes nothing.
    EXPECT_EQ(ZavexRegisterPGUICallbackFunction("CMDSTOP", &guitest::Record<1>), 0);
    // Running the start-up again must not add second copies, so the count stays at 119. The
    // refused registration above still returns 0, so its return value does not tell the caller
    // that the name was taken.
    ZavexPGUIInit();
    EXPECT_EQ(farm.GetObjectsCount(ZGUICallback::ClassID), 119);
    EXPECT_TRUE(Fire("CMDSTOP"));
    // The stop order arriving at a unit shows that the engine's own function still runs under the
    // name, and not the Record<1> offered above.
    EXPECT_EQ(Calls()[0], (Strings{"msg 19 0 2 from 23808"}));
}

// Covers three ways a command can work. Some call the units at once ("cmd"), stop queues an order
// ("msg"), and the others send nothing and just arm the action that a later click in the scene
// will carry out.
TEST_F(EngineCallbacks, UnitCommandsActOnEverySelectedUnit)
{
    struct Case
    {
        const char* Name;
        Strings EachUnit; // what every unit records
        uint32_t Action;  // the default action afterwards
    };
    // Resetting the default action with units selected makes it a move.
    const uint32_t none = ZUC_MOVE;
    // The "cmd" numbers are single bits that do not follow the order of the rows: stand is 1 <<
    // 14, lay is 1 << 15 and kneel is 1 << 16.
    const Case cases[] = {
        {"CMDEXIT", {"cmd 32"}, none},
        {"CMDDEPLOY", {"cmd 4096"}, none},
        {"CMDSWITCH", {"cmd 8192"}, none},
        {"CMDSTAND", {"cmd 16384"}, none},
        {"CMDKNEEL", {"cmd 65536"}, none},
        {"CMDLAY", {"cmd 32768"}, none},
        {"CMDSTOP", {"msg 19 0 2 from 23808"}, none}, // from the sheet that holds the box
        {"CMDMOVE", {}, ZUC_MOVE},
        {"CMDATTACK", {}, ZUC_ATTACK},
        {"CMDGUARD", {}, ZUC_GUARD},
        {"CMDENTER", {}, ZUC_ENTER},
        {"CMDHEAL", {}, ZUC_HEAL},
        {"CMDREPAIR", {}, ZUC_REPAIR},
        {"CMDTIMEBOMB", {}, ZUC_TIMEBOMB},
        {"CMDGRANATE", {}, ZUC_GRENADE},
        {"CMDDEMINE", {}, ZUC_DEMINE},
    };
    for (const Case& c : cases) {
        // Without the reset, an action armed by one row would still be set in the next.
        ZGUI::ResetDefaultAction();
        EXPECT_TRUE(Fire(c.Name)) << c.Name;
        // The expected value repeats the row's list three times, once per unit, so the tank must
        // get the same as the soldiers.
        EXPECT_EQ(Calls(), (std::vector<Strings>(3, c.EachUnit))) << c.Name;
        EXPECT_EQ(ZGUI::DefaultAction, c.Action) << c.Name;
    }
}

TEST_F(EngineCallbacks, StopResetsTheArmedCommandAlsoWithNothingSelected)
{
    // Arm something first. Otherwise the check below could pass without any reset having happened.
    ZGUI::SetDefaultAction(ZUC_ATTACK);
    m_Box->Release();
    // An empty box that belongs to no sheet. Stopping must still succeed and reset the action.
    m_Box = new TestSelectionBox(ZGUI_CONTROL_DESC());
    EXPECT_TRUE(ZavexGUIStopAllActions());
    // With nothing selected the reset gives NoAction. With units selected it gives ZUC_MOVE, as
    // the other tests show.
    EXPECT_EQ(ZGUI::DefaultAction, ZGUI::NoAction);
    EXPECT_EQ(Calls(), (std::vector<Strings>(3)));
}

// One button does two things. Soldiers whose bomb is placed set it off at once with command 512,
// and if at least one soldier has none placed, the placing action is armed for the next click. In
// the first row soldier 1 sets his off and soldier 2 causes ZUC_RADIOBOMB to be armed.
TEST_F(EngineCallbacks, RadioBombSetsOffPlacedBombsAndArmsPlacingForTheOthers)
{
    struct Case
    {
        bool Placed[2]; // the two soldiers
        std::vector<Strings> Expected;
        uint32_t Action;
    };
    const Case cases[] = {
        {{true, false}, {{"cmd 512"}, {}, {}}, ZUC_RADIOBOMB},
        {{true, true}, {{"cmd 512"}, {"cmd 512"}, {}}, ZUC_MOVE}, // the tank is no soldier
        {{false, false}, {{}, {}, {}}, ZUC_RADIOBOMB},
    };
    for (const Case& c : cases) {
        ZGUI::ResetDefaultAction();
        for (int i = 0; i < 2; ++i) {
            m_Units[static_cast<size_t>(i)]->Release();
            // New soldiers are made for each row so that a bomb flag from the previous row cannot
            // remain. They get the same names and ids as before.
            m_Units[static_cast<size_t>(i)] =
                new RecordingUnit("Rifleman", UnitID(static_cast<uint32_t>(i) + 1u), ENTID_HUMAN);
            if (c.Placed[i])
                m_Units[static_cast<size_t>(i)]->PlaceRadioBomb();
        }
        m_Box->Release();
        // The previous box lists the previous soldiers, so a new one is filled with the current
        // units.
        m_Box = new TestSelectionBox(ZGUI_CONTROL_DESC());
        for (RecordingUnit* unit : m_Units)
            m_Box->Select(unit);
        EXPECT_TRUE(Fire("CMDRADIOBOMB"));
        EXPECT_EQ(Calls(), c.Expected);
        // In the second row both soldiers have a bomb placed, so nothing is left to place and the
        // action is the plain move. The tank without a bomb does not cause placing to be armed.
        EXPECT_EQ(ZGUI::DefaultAction, c.Action);
    }
}

TEST_F(EngineCallbacks, ModesAreSetOnEverySelectedUnitAndTheCApiRunsThemByName)
{
    struct Case
    {
        const char* Name;
        bool Fire; // a fire mode, else a moving mode
        unsigned long Mode;
    };
    // The modes are single bits in one sequence: 1, 2 and 4 for firing, 8 and 16 for moving. A
    // firing value is therefore not valid as a moving mode, which the calls near the end make use
    // of.
    const Case cases[] = {
        {"FIRE_HOLD", true, 1},    {"FIRE_RETURN", true, 2},  {"FIRE_ATWILL", true, 4},
        {"MOVE_STRICT", false, 8}, {"MOVE_LOOSE", false, 16},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Fire(c.Name)) << c.Name;
        // The result is read from the units themselves, because setting a mode leaves no entry in
        // Calls().
        for (RecordingUnit* unit : m_Units)
            EXPECT_EQ(c.Fire ? unit->GetFireMode() : unit->GetMovingMode(), c.Mode) << c.Name;
    }
    // The C functions take the mode's number, where the callbacks above are chosen by name. 2 is
    // the mode of FIRE_RETURN and 8 that of MOVE_STRICT.
    EXPECT_TRUE(ZavexSetFireMode(2));
    EXPECT_TRUE(ZavexSetMovingMode(8));
    for (RecordingUnit* unit : m_Units) {
        EXPECT_EQ(unit->GetFireMode(), 2u);
        EXPECT_EQ(unit->GetMovingMode(), 8u);
    }
    // Values that name no mode do nothing.
    EXPECT_FALSE(ZavexSetFireMode(3));
    // 3 combines the bits of two fire modes, and 4 is a fire mode, not a moving one. Both are
    // refused.
    EXPECT_FALSE(ZavexSetMovingMode(4));
    EXPECT_FALSE(ZavexSetFormation(static_cast<E_FORMATION_TYPE>(5)));
    // The formation is tried with a value that is too high and with a negative one, since the
    // enum's type does not keep a caller from casting either.
    EXPECT_FALSE(ZavexSetFormation(static_cast<E_FORMATION_TYPE>(-1)));
    // The refused calls must leave the modes set just before in place.
    EXPECT_EQ(m_Units[0]->GetFireMode(), 2u);
    EXPECT_EQ(m_Units[0]->GetMovingMode(), 8u);
}

// Formations work on the units of the player in the scene, so the test has to build that player,
// give it the units and flag them as selected. Being listed in the selection box is not enough.
TEST_F(EngineCallbacks, FormationsMoveThePlayersSelectedUnitsAndResetTheArmedCommand)
{
    ZSceneManager& scene = ZSceneManager::GetInstance();
    auto* player = new ZPlayer();
    // This id makes the player the one whose units are moved. The end of the test changes it to 2
    // and nothing moves.
    player->SetUniqueID(1);
    for (RecordingUnit* unit : m_Units) {
        unit->FlagEnable(2); // selected
        unit->SetPosition(ZVector3(100.0f, 0.0f, 100.0f));
        player->AddObject(unit);
    }
    scene.AddObject(player);
    for (const char* name : {"FORMCOLUMN", "FORMLINE", "FORMVEE", "FORMCIRCLE", "FORMTRIANGLE"}) {
        // Arm an action other than move, so that the reset checked below can be seen.
        ZGUI::SetDefaultAction(ZUC_GUARD);
        EXPECT_TRUE(Fire(name)) << name;
        for (RecordingUnit* unit : m_Units)
            EXPECT_TRUE(unit->IsSearchingPath()) << name;
        for (const Strings& calls : Calls()) {
            ASSERT_EQ(calls.size(), 1u) << name;
            // rfind with position 0 tests whether the text starts with the prefix. Just the kind,
            // parameter and priority are compared; the sender and the destination that follow
            // differ from unit to unit.
            EXPECT_EQ(calls[0].rfind("msg 12 0 2", 0), 0u) << name << ": " << calls[0];
        }
        EXPECT_EQ(ZGUI::DefaultAction, ZUC_MOVE) << name; // reset, with units selected
    }
    // A player of another side moves nothing.
    player->SetUniqueID(2);
    EXPECT_TRUE(ZavexSetFormation(E_FORMATION_LINE));
    // The call still returns true, so success does not mean that a unit was moved.
    EXPECT_EQ(Calls(), (std::vector<Strings>(3)));
    // Detach the units from the player before the scene is cleared, because the fixture still uses
    // them and releases them in TearDown.
    for (RecordingUnit* unit : m_Units)
        player->RemoveObject(unit);
    scene.Clear();
    // Gives up the reference from new, separately from the one the scene held.
    player->Release();
}

// Each row goes through the whole life of a field: null and a control of the wrong type are
// refused and leave it null, the right type is stored, and destroying the control sets it back to
// null. Screens can therefore be loaded and unloaded without leaving stale pointers behind.
TEST_F(EngineCallbacks, InitialisersStoreControlsOfTheirTypeOnly)
{
    struct Case
    {
        const char* Name;
        ZGUI_CONTROL_TYPE Type;
        // The address of the static pointer, not its value, so the same row can be read before and
        // after the callback. It is untyped because the fields point to different control classes.
        const void* Field;
    };
    // Reads the pointer stored at that address. The comparison with the control further down needs
    // the ZGUIControl part to lie at the start of each control class, as the static type is lost
    // here.
    const auto read = [](const void* field) { return *static_cast<void* const*>(field); };
    const Case cases[] = {
        {"INITACTION", ZGUI_FRAME, &ZGUI::pActionFrame},
        {"INITPROFILE", ZGUI_FRAME, &ZGUI::pProfileFrame},
        {"INITPROFILEEDIT", ZGUI_EDITBOX, &ZGUI::ProfileEdit},
        {"INITCREATEBUTTON", ZGUI_BUTTON, &ZGUI::ProfileCreate},
        {"INITLOADBUTTON", ZGUI_BUTTON, &ZGUI::ProfileLoad},
        {"INITBACKBUTTON", ZGUI_BUTTON, &ZGUI::ProfileBack},
        {"INITDELETEBUTTON", ZGUI_BUTTON, &ZGUI::ProfileDelete},
        {"INITSPECOP", ZGUI_FRAME, &ZGUI::pSpecOpFrame},
        {"INITPLAYERNAME", ZGUI_TEXTBOX, &ZGUI::pPlayerName},
        {"INITPLAYERNAME2", ZGUI_TEXTBOX, &ZGUI::pPlayerName2},
        {"INITCOMPASS", ZGUI_RADIOBUTTON, &ZGUI::pCompassRadio},
        {"INITCOMPASS2", ZGUI_RADIOBUTTON, &ZGUI::pCompassRadio2},
        {"VOICETOGGLEBUTTON", ZGUI_CHECKBOX, &ZGUI::VolumeToggle},
        {"MASTERTOGGLEBUTTON", ZGUI_CHECKBOX, &ZGUI::MasterToggle},
        {"MUSICTOGGLEBUTTON", ZGUI_CHECKBOX, &ZGUI::MusicToggle},
        {"SFX2DTOGGLEBUTTON", ZGUI_CHECKBOX, &ZGUI::Sfx2DToggle},
        {"SFX3DTOGGLEBUTTON", ZGUI_CHECKBOX, &ZGUI::Sfx3DToggle},
        {"VOICEFRAME", ZGUI_FRAME, &ZGUI::pVOICEFRAME},
        {"MISSIONDFRAME", ZGUI_FRAME, &ZGUI::pMISSIONDFRAME},
        {"PROF1", ZGUI_RADIOBUTTON, &ZGUI::ProfileButtons[0]},
        {"PROF8", ZGUI_RADIOBUTTON, &ZGUI::ProfileButtons[7]},
        {"PROF1t", ZGUI_TEXTBOX, &ZGUI::pProfileText[0]},
        {"PROF8t", ZGUI_TEXTBOX, &ZGUI::pProfileText[7]},
        {"INITM_01", ZGUI_RADIOBUTTON, &ZGUI::Mission[0]},
        {"INITM_16", ZGUI_RADIOBUTTON, &ZGUI::Mission[15]},
        {"MISSIONPICTURE", ZGUI_PICTUREBOX, &ZGUI::MissionPicture},
        {"MISSIONTEXT", ZGUI_PICTUREBOX, &ZGUI::MissionText},
        {"INITCAMPAIGN", ZGUI_BUTTON, &ZGUI::pCampaign},
        {"INITSINGLE", ZGUI_BUTTON, &ZGUI::pSingle},
        {"INITMAINMENU", ZGUI_FRAME, &ZGUI::MainMenu},
    };
    for (const Case& c : cases) {
        // A picture box serves as the wrong type, except for the callbacks that expect one, which
        // get a frame.
        const ZGUI_CONTROL_TYPE other = c.Type == ZGUI_PICTUREBOX ? ZGUI_FRAME : ZGUI_PICTUREBOX;
        auto* wrong = TypedControl(other);
        auto* right = TypedControl(c.Type);
        EXPECT_FALSE(Fire(c.Name, nullptr)) << c.Name;
        EXPECT_FALSE(Fire(c.Name, wrong)) << c.Name;
        // Also catches a refused control that was stored all the same, and a field left over from
        // an earlier row.
        EXPECT_EQ(read(c.Field), nullptr) << c.Name;
        EXPECT_TRUE(Fire(c.Name, right)) << c.Name;
        EXPECT_EQ(read(c.Field), right) << c.Name;
        if (c.Field == &ZGUI::pSingle) {
            EXPECT_FALSE(right->IsVisible()); // the single-mission button starts hidden
        }
        // A destroyed control leaves no field pointing at it.
        right->Release();
        EXPECT_EQ(read(c.Field), nullptr) << c.Name;
        wrong->Release();
    }
    // Special-option buttons: the reinforcement button by its tooltip, any other as special forces;
    // both disabled.
    auto* reinforcement = TypedControl(ZGUI_BUTTON, "Reinforcement");
    auto* forces = TypedControl(ZGUI_BUTTON, "Special forces");
    // INITSPECOP accepts buttons as well as the frame tested in the table, and the button's
    // tooltip decides which field it goes to.
    EXPECT_TRUE(Fire("INITSPECOP", reinforcement));
    EXPECT_TRUE(Fire("INITSPECOP", forces));
    EXPECT_EQ(static_cast<ZGUIControl*>(ZGUI::Reinforcement), reinforcement);
    EXPECT_EQ(static_cast<ZGUIControl*>(ZGUI::SpecForces), forces);
    // Storing these buttons also disables them, unlike the buttons in the table, for which no such
    // effect is checked.
    EXPECT_TRUE(reinforcement->IsDisabled());
    EXPECT_TRUE(forces->IsDisabled());
    reinforcement->Release();
    forces->Release();
    EXPECT_EQ(ZGUI::Reinforcement, nullptr);
    EXPECT_EQ(ZGUI::SpecForces, nullptr);
}

TEST_F(EngineCallbacks, VolumeBarsStepByTenWithinZeroTo255)
{
    struct Bar
    {
        const char* Init;
        const char* Plus;
        const char* Minus;
        // Points to the static pointer so that it can be checked both while a bar exists and after
        // it is gone.
        ZGUIProgressBar** Field;
    };
    const Bar bars[] = {
        {"PROG_MASTER", "MASTERPLUS", "MASTERMINUS", &ZGUI::MasterProgress},
        {"PROG_MUSIC", "MUSICPLUS", "MUSICMINUS", &ZGUI::MusicProgress},
        {"PROG_SFX2D", "SFX2DPLUS", "SFX2DMINUS", &ZGUI::Sfx2DProgress},
        {"PROG_SFX3D", "SFX3DPLUS", "SFX3DMINUS", &ZGUI::Sfx3DProgress},
    };
    struct Step
    {
        bool Plus;
        float From;
        float To;
    };
    // Steps past an end stop at that end: 246 + 10 = 256 becomes 255, and 5 - 10 = -5 becomes 0.
    // 245 and 10 land exactly on the limits.
    const Step steps[] = {{true, 246, 255}, {true, 245, 255}, {true, 240, 250}, {true, 0, 10},
                          {false, 5, 0},    {false, 10, 0},   {false, 15, 5},   {false, 255, 245}};
    for (const Bar& b : bars) {
        EXPECT_FALSE(Fire(b.Plus)); // no bar yet: nothing, false
        auto* bar = new TestBar();
        EXPECT_TRUE(Fire(b.Init, bar));
        EXPECT_EQ(*b.Field, bar);
        for (const Step& s : steps) {
            bar->SetValue(s.From);
            // The step callbacks return false even when they have moved the bar, so the value has
            // to be checked as well.
            EXPECT_FALSE(Fire(s.Plus ? b.Plus : b.Minus)) << b.Plus;
            EXPECT_FLOAT_EQ(bar->GetValue(), s.To) << (s.Plus ? b.Plus : b.Minus) << " on " << s.From;
        }
        bar->Release();
        EXPECT_EQ(*b.Field, nullptr);
    }
}

TEST_F(EngineCallbacks, ResetTogglesTurnsEveryVolumeSwitchOn)
{
    // These are global switches, turned off first so that the result must come from ResetToggles.
    bool* const switches[] = {&Master_ONOFF, &Music_ONOFF, &Sfx2D_ONOFF, &Sfx3D_ONOFF};
    for (bool* on : switches)
        *on = false;
    ZGUI::ResetToggles();
    for (bool* on : switches)
        EXPECT_TRUE(*on);
}

// The value is the cursor's distance from the bar's left edge, as a share of its width, times 255,
// with the fraction dropped. On this bar, which runs from 300 to 400, x = 350 gives 0.5 * 255 =
// 127.5, stored as 127, and x = 399 gives 252.45, stored as 252.
TEST_F(EngineCallbacks, AClickOnAVolumeBarSetsItFromTheCursor)
{
    auto* bar = new TestBar(ZRect(300, 100, 400, 110));
    Fire("PROG_MUSIC", bar);
    // A value that no row produces, so the first row can show that a click outside leaves the bar
    // alone.
    bar->SetValue(77.0f);
    struct Case
    {
        long CursorX;
        bool Taken;
        float Value;
    };
    // The left edge belongs to the bar and the right edge does not: 300 is taken, 400 is refused.
    // The last row expects 252 because it keeps the value of the row before it.
    const Case cases[] = {
        {299, false, 77.0f}, {300, true, 0.0f}, {350, true, 127.0f}, {399, true, 252.0f}, {400, false, 252.0f}};
    for (const Case& c : cases) {
        // The callback gets no position with the control; it takes the cursor from the scene, here
        // the fake one.
        m_Scene.CursorX = c.CursorX;
        EXPECT_EQ(Fire("PROG_CLICK", bar), c.Taken) << c.CursorX;
        EXPECT_FLOAT_EQ(bar->GetValue(), c.Value) << c.CursorX;
    }
    auto* frame = TypedControl(ZGUI_FRAME);
    EXPECT_FALSE(Fire("PROG_CLICK", frame)); // no bar
    EXPECT_FALSE(Fire("PROG_VALUE", bar));   // does nothing
    EXPECT_FLOAT_EQ(bar->GetValue(), 252.0f);
    frame->Release();
    bar->Release();
}

namespace {
// A dialog callback is a plain function pointer and cannot carry state, so what it saw is kept in
// these two variables.
ZGUIDIALOGRESULT g_seen = ZGUIDR_OPEN;
ZGUIControl* g_pressed = nullptr;
bool SeeResult(ZGUIControl* control)
{
    // The result has to be copied while the callback runs, because it is back at ZGUIDR_OPEN by
    // the time Fire returns.
    g_seen = ZGUI::DialogResult;
    g_pressed = control;
    return true;
}
} // namespace

TEST_F(EngineCallbacks, DialogResultsReachTheOpenDialogsCallbackAndReturnToOpen)
{
    const std::pair<const char*, ZGUIDIALOGRESULT> cases[] = {
        {"SETDLGRESULT_YES", ZGUIDR_YES},       {"SETDLGRESULT_NO", ZGUIDR_NO},
        {"SETDLGRESULT_LOAD", ZGUIDR_LOAD},     {"SETDLGRESULT_CREATE", ZGUIDR_CREATE},
        {"SETDLGRESULT_DELETE", ZGUIDR_DELETE},
    };
    auto* button = TypedControl(ZGUI_BUTTON);
    for (const auto& [name, result] : cases) {
        // First without a dialog's callback: the button is still handled, and the result must not
        // stay set for the next dialog.
        ZGUI::AreYouSureCallBack = nullptr;
        EXPECT_TRUE(Fire(name, button)); // no dialog open: straight back to open
        EXPECT_EQ(ZGUI::DialogResult, ZGUIDR_OPEN);
        ZGUI::AreYouSureCallBack = &SeeResult;
        // Clear what the previous row saw, so that a callback that is not run cannot pass for one
        // that is.
        g_seen = ZGUIDR_OPEN;
        EXPECT_TRUE(Fire(name, button));
        EXPECT_EQ(g_seen, result) << name;
        EXPECT_EQ(g_pressed, button);
        EXPECT_EQ(ZGUI::DialogResult, ZGUIDR_OPEN);
    }
    // The pointer is static and would otherwise still lead to SeeResult in later tests.
    ZGUI::AreYouSureCallBack = nullptr;
    button->Release();
}

TEST_F(EngineCallbacks, AMissionButtonChoosesTheLevelAndShowsItsPictures)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // Textures need a manager for their class in the farm before they can be added or found by
    // name.
    farm.RegisterManagerOf(ZTexture::ClassID);
    std::map<std::string, ZTexture*> textures;
    // The number in the file names is the button's number, 03 for INITM_03. The textures are put
    // in the farm under these names in advance, so the click can find them there.
    for (const char* name : {"GUI/missionTEXT_03.DDS", "GUI/missionPIC_03.DDS"}) {
        auto* texture = new ZTexture(name);
        texture->SetName(name);
        ASSERT_TRUE(farm.ForbidenAddObject(texture));
        textures[name] = texture;
    }
    auto* third = TypedControl(ZGUI_RADIOBUTTON);
    auto* picture = TypedControl(ZGUI_PICTUREBOX);
    auto* text = TypedControl(ZGUI_PICTUREBOX);
    auto* other = TypedControl(ZGUI_RADIOBUTTON);
    // The click compares the pressed control with the stored mission buttons and shows its result
    // in the stored picture boxes, so these three initialisers have to run first.
    ASSERT_TRUE(Fire("INITM_03", third));
    ASSERT_TRUE(Fire("MISSIONPICTURE", picture));
    ASSERT_TRUE(Fire("MISSIONTEXT", text));
    LevelIndex = 0;
    EXPECT_TRUE(Fire("MissionClick", third));
    // The level index counts from 0 and the button names from 1, so INITM_03 gives 2.
    EXPECT_EQ(LevelIndex, 2);
    EXPECT_EQ(text->GetCustomData(), textures["GUI/missionTEXT_03.DDS"]);
    EXPECT_EQ(picture->GetCustomData(), textures["GUI/missionPIC_03.DDS"]);
    EXPECT_TRUE(Fire("MissionClick", other)); // not a mission button: both pictures cleared
    // A button that is no mission button clears the pictures but keeps the level chosen before.
    EXPECT_EQ(LevelIndex, 2);
    EXPECT_EQ(text->GetCustomData(), nullptr);
    EXPECT_EQ(picture->GetCustomData(), nullptr);
    for (ZGUIControl* control : {static_cast<ZGUIControl*>(third), static_cast<ZGUIControl*>(picture),
                                 static_cast<ZGUIControl*>(text), static_cast<ZGUIControl*>(other)})
        control->Release();
    // LevelIndex is global, so it is put back for the tests that follow.
    LevelIndex = 0;
}

TEST_F(EngineCallbacks, DebugTextBoxesWatchTheirValueUnderTheirTitle)
{
    // The type of the variable selects the overload: a long gets a ZGUITextBox<3> and a float a
    // ZGUITextBox<5>. That is why these two are not both float.
    long frames = 7;
    float rate = 0.5f;
    EXPECT_EQ(ZGUI::AddDebugTextBox(&rate, "FPS", -256), nullptr); // no active sheet
    EXPECT_TRUE(Reported("no active GUI sheet"));
    m_Sheet->SetName("ingame");
    ZGUI::SetActiveGUI(m_Sheet);
    // The last argument is the text colour as a signed number: -256 is 0xffffff00, which is
    // checked below.
    auto* fps = dynamic_cast<ZGUITextBox<5>*>(ZGUI::AddDebugTextBox(&rate, "FPS", -256));
    ASSERT_NE(fps, nullptr);
    // The title also serves as the control's name in the sheet.
    EXPECT_EQ(m_Sheet->FindControl("FPS"), fps);
    EXPECT_STREQ(fps->GetText(), "FPS = 0.500000");
    EXPECT_TRUE(fps->GetShowBackground());
    EXPECT_EQ(fps->GetTextColour(), 0xffffff00u);
    auto* count = dynamic_cast<ZGUITextBox<3>*>(ZGUI::AddDebugTextBox(&frames, "Frames", -1));
    ASSERT_NE(count, nullptr);
    EXPECT_STREQ(count->GetText(), "Frames = 7");
    // Auto-size: the long box (5 units wide) grew to its text.
    EXPECT_GT(count->GetWidth(), 5);
    frames = 12;
    float elapsed = 0.1f;
    // The box keeps the variable's address and builds its text anew on each update, so the change
    // to 12 shows after this call. The variable has to live as long as the box is being updated.
    count->Update(elapsed);
    EXPECT_STREQ(count->GetText(), "Frames = 12");
    // Each overload stacks its boxes 23 units apart.
    auto* second = ZGUI::AddDebugTextBox(&rate, "Rate", 0);
    ASSERT_NE(second, nullptr);
    // Compared with the other float box. The long box created in between does not count, because
    // the two overloads stack separately.
    EXPECT_EQ(second->GetBoundRec().MinY - fps->GetBoundRec().MinY, 23);
    ZGUI::SetActiveGUI(nullptr);
}

// Calls the engine scene's Order directly with a command and either a target or a bare point.
// Unlike the buttons, which just arm these commands, this is the step that sends the order to the
// units.
TEST_F(EngineCallbacks, AClickInTheSceneOrdersEverySelectedUnit)
{
    ASSERT_NE(m_EngineScene, nullptr);
    // The enemy is neither in the selection box nor in the routing, so it takes part as a target
    // alone.
    auto* enemy = new RecordingUnit("Enemy", 0x2016u, ENTID_TANK);
    enemy->SetPosition(ZVector3(30.0f, 0.0f, 40.0f));
    const ZVector3 point(10.0f, 2.0f, 20.0f);
    struct Case
    {
        ZUNITCOMMANDS Command;
        bool AtEnemy;
        std::string Expected; // what every unit records; empty: nothing
    };
    // With a target, the order carries the target's position 30,40 and not the clicked point
    // 10,20. Several commands share one kind: heal and repair are 16, and time bomb, grenade and
    // radio bomb are 15, with parameter 1 marking the radio bomb. Enter needs a target, and exit
    // sends nothing from here.
    const Case cases[] = {
        {ZUC_ATTACK, false, "msg 13 0 2 from 23808 at 10,20"},
        {ZUC_ATTACK, true, "msg 13 0 2 from 23808 at 30,40 on Enemy"},
        {ZUC_GUARD, false, "msg 18 0 2 from 23808 at 10,20"},
        {ZUC_GUARD, true, "msg 18 0 2 from 23808 at 30,40 on Enemy"},
        {ZUC_ENTER, true, "msg 22 0 2 from 23808 at 30,40 on Enemy"},
        {ZUC_ENTER, false, ""},
        {ZUC_HEAL, true, "msg 16 0 2 from 23808 at 30,40 on Enemy"},
        {ZUC_REPAIR, true, "msg 16 0 2 from 23808 at 30,40 on Enemy"},
        {ZUC_TIMEBOMB, false, "msg 15 0 2 from 23808 at 10,20"},
        {ZUC_GRENADE, false, "msg 15 0 2 from 23808 at 10,20"},
        {ZUC_RADIOBOMB, false, "msg 15 1 2 from 23808 at 10,20"},
        {ZUC_DEMINE, false, "msg 17 0 2 from 23808 at 10,20"},
        {ZUC_DEPLOY, false, "msg 21 0 2 from 23808 at 10,20"},
        {ZUC_EXIT, false, ""},
    };
    for (const Case& c : cases) {
        m_EngineScene->Order(c.Command, c.AtEnemy ? enemy : nullptr, point);
        const Strings each = c.Expected.empty() ? Strings{} : Strings{c.Expected};
        EXPECT_EQ(Calls(), (std::vector<Strings>(3, each))) << c.Command;
    }
    // Being the target of an order must not itself send the enemy anything.
    EXPECT_TRUE(enemy->Calls.empty());
    enemy->Release();
}

// The destination depends on how near the point is to the group, whose centre and size come from
// the box around the units: x from 100 to 120 and z from 100 to 130. The diagonal is the square
// root of 20 * 20 + 30 * 30, about 36, and the first point is less than 3 from the centre.
TEST_F(EngineCallbacks, AMoveGathersTheGroupOnANearPointAndKeepsItsShapeFarAway)
{
    const float positions[3][2] = {{100, 100}, {120, 100}, {110, 130}};
    for (size_t i = 0; i < 3; ++i)
        m_Units[i]->SetPosition(ZVector3(positions[i][0], 0.0f, positions[i][1]));
    // Move orders carry the unit's own id as sender, not the sheet's, so the expected text differs
    // from unit to unit.
    auto moveFrom = [this](size_t i, const char* at) {
        return Strings{"msg 12 0 2 from " + std::to_string(m_Units[i]->GetObjID()) + " at " + at};
    };
    // Inside the group (centre 110,115, diagonal 36): all gather on the point.
    m_EngineScene->Order(ZUC_MOVE, nullptr, ZVector3(112.0f, 5.0f, 117.0f));
    for (RecordingUnit* unit : m_Units)
        EXPECT_TRUE(unit->IsSearchingPath());
    EXPECT_EQ(Calls(), (std::vector<Strings>{moveFrom(0, "112,117"), moveFrom(1, "112,117"), moveFrom(2, "112,117")}));
    // Far away: each keeps its place in the group, kept within the camera's range.
    m_EngineScene->Order(ZUC_MOVE, nullptr, ZVector3(300.0f, 0.0f, 300.0f));
    // Each unit keeps its offset from the centre 110,115. The first is at -10,-15 and goes to
    // 290,285; the third is at 0,+15 and goes to 300,315. The units only record their orders and
    // have not moved, so the offsets stay the same for the next order.
    EXPECT_EQ(Calls(), (std::vector<Strings>{moveFrom(0, "290,285"), moveFrom(1, "310,285"), moveFrom(2, "300,315")}));
    m_EngineScene->Order(ZUC_MOVE, nullptr, ZVector3(505.0f, 0.0f, 3.0f));
    // Coordinates are held between 0 and 511. The second unit would go to 515,-12 and is sent to
    // 511,0, so the group's shape is squeezed at the border.
    EXPECT_EQ(Calls(), (std::vector<Strings>{moveFrom(0, "495,0"), moveFrom(1, "511,0"), moveFrom(2, "505,18")}));
    // One unit goes exactly to the point.
    m_Box->Release();
    m_Box = new TestSelectionBox(ZGUI_CONTROL_DESC());
    m_Box->Select(m_Units[0]);
    m_EngineScene->Order(ZUC_MOVE, nullptr, ZVector3(600.0f, 0.0f, 250.5f));
    // A single unit has no offset, but the limit still applies: x = 600 becomes 511, while z =
    // 250.5 keeps its fraction. The units that are not selected get nothing.
    EXPECT_EQ(Calls(), (std::vector<Strings>{moveFrom(0, "511,250.5"), {}, {}}));
}

namespace {
// A sheet whose controls are bound to engine callbacks: initialisers run as it loads, clicks run the rest.
const char* const CommandSheet = R"lua(
Loading_RetVal = Z_CreateInstance(29, "commands")
SETACTIVEGUI(Loading_RetVal)
action = GUIADDCONTROL({ ControlType = 7, Title = "Action", BoundRect = {0, 0, 400, 100},
  MESSAGE_MAP = { {21, "INITACTION"} } })
music = GUIADDCONTROL({ Parent = action, ControlType = 9, Title = "Music", BoundRect = {0, 80, 100, 90},
  MESSAGE_MAP = { {21, "PROG_MUSIC"} } })
function Button(title, left, callback)
  return GUIADDCONTROL({ Parent = action, ControlType = 6, Title = title, BoundRect = {left, 0, left + 40, 40},
    MESSAGE_MAP = { {2, callback} } })
end
Button("Exit", 0, "CMDEXIT")
Button("Hold", 50, "FIRE_HOLD")
Button("Stop", 100, "CMDSTOP")
Button("Attack", 150, "CMDATTACK")
Button("Louder", 200, "MUSICPLUS")
Button("Kneel", 250, "CMDKNEEL")
)lua";
} // namespace

// Runs the whole path at once: a script file builds the sheet and binds callback names to
// messages, and mouse messages sent through the C API then reach the callbacks by way of the
// control under the cursor.
TEST_F(EngineCallbacks, ClicksOnASheetsControlsRunTheEngineCallbacksBoundToThem)
{
    // The script functions that the sheet calls must exist before it is loaded.
    ZGUISheetScript::Register(*m_Script);
    const std::filesystem::path folder = AddFolder(ZFSP_GUI);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the sheet is loaded from it.
    std::ofstream(folder / "commands.gui") << CommandSheet;
    // At scale 1 the rectangles in the script are also screen coordinates, so the click positions
    // below can be read straight from the sheet.
    ZGUI::SetScaleFactor(1.0f, 1.0f);
    ASSERT_EQ(ZavexSetActiveGUI("commands"), 0);
    // The initialisers ran as the sheet bound them.
    ASSERT_NE(ZGUI::pActionFrame, nullptr);
    EXPECT_STREQ(ZGUI::pActionFrame->GetTitle(), "Action");
    ASSERT_NE(ZGUI::MusicProgress, nullptr);
    // Chosen so that one step of ten gives 250 and stays clear of the limit of 255, where a second
    // step would be hard to notice.
    ZGUI::MusicProgress->SetValue(240.0f);

    struct Case
    {
        long X; // the click's x; every button spans y 0 to 40
        Strings EachUnit;
        uint32_t Action;
    };
    // Each x is a button's left edge plus 20, the middle of its 40 units. The last button ends at
    // 290, so 350 hits the frame behind them.
    const Case cases[] = {
        {20, {"cmd 32"}, ZUC_MOVE},
        {70, {}, ZUC_MOVE},
        {120, {"msg 19 0 2 from 23808"}, ZUC_MOVE}, // from the sheet holding the box
        {170, {}, ZUC_ATTACK},
        {220, {}, ZUC_MOVE},
        {270, {"cmd 65536"}, ZUC_MOVE},
        {350, {}, ZUC_MOVE}, // the frame itself: nothing bound to a click
    };
    for (const Case& c : cases) {
        ZGUI::ResetDefaultAction();
        // A click is sent as a press followed by a release at the same place.
        for (uint32_t type : {static_cast<uint32_t>(ZGUIM_LEFTPRESS), static_cast<uint32_t>(ZGUIM_LEFTRELEASE)}) {
            ZMessagePacket packet;
            // The position travels packed into the message's first parameter. A y of 20 is the
            // middle of the buttons' height.
            packet.Message = ZMessage{type, ZGUIGeometry::PackedPosition(static_cast<int32_t>(c.X), 20), 0};
            ZavexGUIHandleMessage(&packet);
        }
        EXPECT_EQ(Calls(), (std::vector<Strings>(3, c.EachUnit))) << c.X;
        EXPECT_EQ(ZGUI::DefaultAction, c.Action) << c.X;
    }
    // The click on Hold left no entry in Calls(), so its effect is checked here: 1 is the mode
    // that FIRE_HOLD sets.
    for (RecordingUnit* unit : m_Units)
        EXPECT_EQ(unit->GetFireMode(), 1u);
    // One step from 240, which also shows that the press and the release together ran the callback
    // once.
    EXPECT_FLOAT_EQ(ZGUI::MusicProgress->GetValue(), 250.0f);
    // The sheet is made inactive before it is unloaded, so that ZGUI does not go on using it.
    ZGUI::SetActiveGUI(nullptr);
    // 29 is the class number that the script passed to Z_CreateInstance, so this unloads the sheet
    // it created along with its controls.
    ZClassFarm::GetInstance().GetManager(29)->UnloadAll();
    EXPECT_EQ(ZGUI::pActionFrame, nullptr); // the sheet's controls are gone, and so are the fields
    EXPECT_EQ(ZGUI::MusicProgress, nullptr);
}
