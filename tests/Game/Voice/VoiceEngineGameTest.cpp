// Voice commands carried out by the engine on a small scene: a squad of three of the player's units, the
// selection panel's commands, and the voice front end listening to a scripted recogniser and then to
// espeak-ng speech through the real one. "select all", "column formation", "move" then a click in the
// scene, and "stop" reach every unit of the squad, each phrase shown green before Space runs it.
#include "PocketSphinxRecogniser.h"
#include "ScriptedRecogniser.h"
#include "VoiceCommands.h"
#include "VoiceEngineGame.h"
#include "VoiceFileSource.h"
#include "VoiceFrontEnd.h"

#include "ZSoundFile.h"

#include "Zavex/gui/GUITestDoubles.h"
#include "api/ZavexAPI.h"
#include "core/IMessageRouting.h"
#include "core/ZClassFarm.h"
#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUISelectionBox.h"
#include "gui/ZGUISheetScript.h"
#include "scene/ZSceneManager.h"
#include "support/ObjectFileFixture.h"
#include "support/VoiceSpeechCorpus.h"
#include "support/WaitUntil.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZHumanEntity.h"
#include "units/ZPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {
using Strings = std::vector<std::string>;

// A soldier that records the orders it gets: "msg <kind> <param> <priority> [at <x>,<z>]".
class RecordingUnit : public ZHumanEntity
{
public:
    // The id passed in is the one SetUp files the unit under in the routing's map, so it has to be
    // set before the unit is entered there.
    RecordingUnit(uint32_t id)
    {
        SetName("Rifleman");
        SetObjID(id);
        SetEntityID(ENTID_HUMAN);
    }
    // Writes one line for each message and stops there: the base class is not called, so no unit
    // moves or changes and the tests see the orders alone. Returning true reports the message as
    // handled.
    bool HandleMessage(ZMessagePacket* packet) override
    {
        std::string call = "msg " + std::to_string(packet->Message.Type) + " " +
                           std::to_string(packet->Message.Param1) + " " + std::to_string(packet->Message.Param2);
        _ZEUnitCommandData data;
        // Only an order that carries unit command data gets the " at x,z" ending. The height is
        // left out, so a click at (112, 5, 117) reads "at 112,117", while "stop" is expected with
        // no ending at all.
        if (packet->GetData(data)) {
            char at[64];
            std::snprintf(at, sizeof(at), " at %g,%g", data.Position.x, data.Position.z);
            call += at;
        }
        Calls.push_back(call);
        return true;
    }
    Strings Calls;
};

// Lets the message server find the squad by id without a game behind it. The map holds plain
// pointers and no references, so the routing has to be taken off the server before the units are
// released.
struct UnitRouting : IMessageRouting
{
    std::map<uint32_t, ZObject*> Units;
    // Messages meant for the game server are dropped; the tests look only at what reaches the
    // units.
    void SendToGameServer(ZMessagePacket*) override {}
    ZObject* FindReceiver(uint32_t id) override
    {
        auto found = Units.find(id);
        if (found == Units.end())
            return nullptr;
        // The pointer goes out with a reference of its own, as the map's entry holds none to give
        // away. An unknown id gives null instead.
        found->second->AddRef();
        return found->second;
    }
};

class SquadBox : public ZGUISelectionBox
{
public:
    explicit SquadBox(const ZGUI_CONTROL_DESC& description)
        : ZGUISelectionBox(description)
    {}
    // Fills the box's selection directly, without mouse or scene. Entries are keyed by the object
    // id written in decimal, so the first unit of the squad goes in as "4630".
    void Select(ZMovableEntity* unit)
    {
        m_ViewMode = 3;
        m_Selected.emplace(std::to_string(unit->GetObjID()), unit);
    }
};

// A bare control that serves only to carry the command flags SetUp puts in its custom data. Its
// Update does nothing, so frames leave those flags alone.
class ActionFrame : public ZGUIControl
{
public:
    ActionFrame()
        : ZGUIControl(ZGUI_CONTROL_DESC())
    {}
    void Update(float&) override {}
};

// The game in a mission, with Space released on every frame the test says; the voice line in a log.
class MissionGame : public VoiceEngineGame
{
public:
    // Say drives this: false for the frame that shows a phrase, true for the frame that runs it,
    // then false again so that the next phrase is not run on sight.
    bool Space = false;
    // Text and colour share one log, so a test can check their order as well as their values.
    Strings Hud;

    VoiceGameState State() const override { return VoiceGameState::InGame; }
    bool IsPanelHidden() const override { return false; }
    float CameraSpeed() const override { return 1.0f; }
    void ResetVoiceCameraMoves() override {}
    void StartVoicePan(char) override {}
    void StartVoiceZoom(char) override {}
    void StartVoiceRotate(float) override {}
    void CameraShowSelected() override {}
    void SelectMapOrCompass(bool) override {}
    void SlidePanel(bool) override {}
    void PauseGame() override {}
    void ResumeGame() override {}
    void ExitAtOnce() override {}
    bool IsVoiceEnabled() const override { return true; }
    bool IsSpaceReleased() const override { return Space; }
    void SetOutputString(const std::string& text) override { Hud.push_back(text); }
    // Only the colour of an available command is logged as "green"; whatever other value comes in
    // reads "white".
    void SetVoiceTextColor(uint32_t argb) override { Hud.push_back(argb == VoiceColourAvailable ? "green" : "white"); }
    void DisplayVoice(bool) override {}
};

// Shifts bind tighter than the bitwise or, so n sits above bit 12 and the lower bits are the same
// for all units: 1 gives 4096 + 512 + 22 = 4630, 2 gives 8726 and 3 gives 12822.
uint32_t UnitID(uint32_t n)
{
    return n << 12 | 1u << 9 | 22u;
}

class VoiceSquad : public objecttest::EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // Registered anew for each test, because TearDown deletes the callback manager's instance.
        ZClassFarm::GetInstance().RegisterManager(&ZGUICallbackManager::GetInstance());
        ZavexPGUIInit();
        // The engine's own scene is kept before the fake one takes its place: CheckSquadObeys
        // gives the click to the engine's scene, while the GUI works with the fake.
        m_EngineScene = ZGUI::GetScene();
        ZGUI::SetScene(&m_Scene);
        ZGUI::ResetDefaultAction();
        // Messages left in the queue are dropped before the routing is set, so that none of them
        // can end up in a unit's record.
        ZMessageServer::GetInstance().ResetMessages();
        ZMessageServer::SetRouting(&m_Routing);
        m_Sheet = new ZGUI();
        m_Sheet->SetObjID(0x5D00u);
        ZGUI::SetActiveGUI(nullptr);
        ZGUI_CONTROL_DESC description;
        description.GUI = m_Sheet;
        m_Box = new SquadBox(description);
        // The custom data is a pointer by type, but here it holds the command flags themselves as
        // a number; it must not be dereferenced.
        m_Frame.SetCustomData(reinterpret_cast<void*>(uintptr_t(ZUC_MOVE | ZUC_NOTUSED)));
        ZGUI::pActionFrame = &m_Frame;
        m_Player = new ZPlayer();
        // The same number as in SetActivePlayerID below, which makes this player, and so its
        // units, the active one.
        m_Player->SetUniqueID(1);
        // The x and z of each unit; the height is 0. The three points differ, and so does the spot
        // clicked later, (112, 117), so a recorded position cannot be mistaken for a unit's own.
        const float positions[3][2] = {{100, 100}, {120, 100}, {110, 130}};
        for (uint32_t i = 0; i < 3; ++i) {
            auto* unit = new RecordingUnit(UnitID(i + 1));
            unit->SetPosition(ZVector3(positions[i][0], 0.0f, positions[i][1]));
            // Each unit is entered in four places: the routing for delivery, the box for the
            // selection, the player as owner, and m_Units for reading the records and for the
            // release in TearDown.
            m_Routing.Units[unit->GetObjID()] = unit;
            m_Box->Select(unit);
            m_Player->AddObject(unit);
            m_Units.push_back(unit);
        }
        ZSceneManager& scene = ZSceneManager::GetInstance();
        scene.AddObject(m_Player);
        scene.SetActivePlayerID(1);
    }

    void TearDown() override
    {
        // The frame is a member of the fixture, so the GUI's static pointer to it has to be
        // cleared before the fixture goes.
        ZGUI::pActionFrame = nullptr;
        ZSceneManager& scene = ZSceneManager::GetInstance();
        scene.DeSelect(nullptr);
        for (RecordingUnit* unit : m_Units)
            m_Player->RemoveObject(unit);
        scene.Clear();
        m_Player->Release();
        ZMessageServer::GetInstance().ResetMessages();
        // The routing goes before the units do, as its map would otherwise hand out pointers to
        // released objects.
        ZMessageServer::SetRouting(nullptr);
        m_Box->Release();
        m_Sheet->Release();
        // The units are released only after the player, the scene, the routing and the box, each
        // of which was given pointers to them.
        for (RecordingUnit* unit : m_Units)
            unit->Release();
        // The fake scene is a member too and ends with the fixture, so the GUI must not keep its
        // address.
        ZGUI::SetScene(nullptr);
        ZGUI::ResetDefaultAction();
        EngineObjectsTest::TearDown();
        ZGUICallbackManager::DeleteInstance();
        ZGUISheetScript::SetGUIUnderConstruction(nullptr);
    }

    // What each unit recorded (delivering queued orders first), then cleared.
    std::vector<Strings> Calls()
    {
        ZMessageServer::GetInstance().Update(0.0f);
        std::vector<Strings> calls;
        for (RecordingUnit* unit : m_Units) {
            calls.push_back(unit->Calls);
            // Clearing here makes each call return only the orders since the last one; a unit that
            // got none gives an empty list.
            unit->Calls.clear();
        }
        return calls;
    }

    // The source's samples heard, one frame shown without Space and one with it; the codes of both frames.
    std::pair<int, int> Say(VoiceFrontEnd& voice, VoiceFileSource& source, std::span<const int16_t> samples)
    {
        source.Append(samples);
        // Recognition runs on a thread of its own. A frame updated before the samples are taken
        // could find no phrase yet, so the wait has to come before the first Update.
        EXPECT_TRUE(fixtures::WaitUntil([&] { return source.IsDrained(); }))
            << "the recognition thread did not take the phrase's " << samples.size() << " samples";
        m_Game.Space = false;
        const int shown = voice.Update(m_Game);
        m_Game.Space = true;
        const int run = voice.Update(m_Game);
        m_Game.Space = false;
        return {shown, run};
    }

    // The squad after each order: "select all", "column formation", "move" and a click, "stop".
    void CheckSquadObeys(VoiceFrontEnd& voice, VoiceFileSource& source, std::span<const int16_t> formation,
                         std::span<const int16_t> move, std::span<const int16_t> stop)
    {
        // The orders go to the selection, so the caller must have all three units selected, by
        // voice or directly.
        ASSERT_EQ(ZSceneManager::GetInstance().SelectionCount(), 3);
        m_Game.Hud.clear();
        EXPECT_EQ(Say(voice, source, formation), std::make_pair(64, 64));
        // The text is written once, when the phrase is new, but the colour on both frames.
        EXPECT_EQ(m_Game.Hud, (Strings{"column formation", "green", "green"}));
        for (const Strings& calls : Calls()) {
            ASSERT_EQ(calls.size(), 1u);
            // Only the start is compared, because the line may go on with a position, which this
            // test leaves open for each unit.
            EXPECT_EQ(calls[0].rfind("msg 12 0 2", 0), 0u) << calls[0];
        }
        // Another action is armed first, so that finding ZUC_MOVE afterwards proves the spoken
        // word set it.
        ZGUI::SetDefaultAction(ZUC_ATTACK);
        EXPECT_EQ(Say(voice, source, move), std::make_pair(66, 66));
        EXPECT_EQ(ZGUI::DefaultAction, ZUC_MOVE);
        // "move" only arms the command: three empty lists show that no unit hears of it before the
        // click.
        EXPECT_EQ(Calls(), std::vector<Strings>(3));
        // The click on the ground, as the GUI gives the armed command.
        m_EngineScene->Order(ZGUI::DefaultAction, nullptr, ZVector3(112.0f, 5.0f, 117.0f));
        EXPECT_EQ(Calls(), std::vector<Strings>(3, Strings{"msg 12 0 2 at 112,117"}));
        EXPECT_EQ(Say(voice, source, stop), std::make_pair(67, 67));
        // "stop" needs no click and reaches the units during the same Say.
        EXPECT_EQ(Calls(), std::vector<Strings>(3, Strings{"msg 19 0 2"}));
    }

    guitest::FakeScene m_Scene;
    ZGUIScene* m_EngineScene = nullptr;
    UnitRouting m_Routing;
    ZGUI* m_Sheet = nullptr;
    SquadBox* m_Box = nullptr;
    ActionFrame m_Frame;
    ZPlayer* m_Player = nullptr;
    std::vector<RecordingUnit*> m_Units;
    MissionGame m_Game;
};

} // namespace

TEST_F(VoiceSquad, ScriptedPhrasesCommandTheSquad)
{
    // The numbers count samples since the start. Each Say adds 100, so the first reaches the mark
    // of "select all", the second that of "column formation", and so on.
    auto recogniser = std::make_unique<ScriptedRecogniser>(std::vector<ScriptedRecogniser::Line>{
        {100, {"select all", true}},
        {200, {"column formation", true}},
        {300, {"move", true}},
        {400, {"stop", true}},
    });
    auto source = std::make_unique<VoiceFileSource>(16000);
    // Taken before the source is moved into the front end, which owns it from then on; the
    // reference is used only while the front end is running.
    VoiceFileSource& input = *source;
    VoiceFrontEnd voice;
    ASSERT_TRUE(voice.StartUp(std::move(recogniser), std::move(source), {}));
    const std::vector<int16_t> phrase(100, 0);
    EXPECT_EQ(Say(voice, input, phrase), std::make_pair(84, 84));
    EXPECT_EQ(m_Game.Hud, (Strings{"select all", "green", "green"}));
    CheckSquadObeys(voice, input, phrase, phrase, phrase);
    voice.ShutDown();
    EXPECT_FALSE(voice.IsOn());
    // With Space released, a 0 can come only from the voice being off, not from a missing key.
    m_Game.Space = true;
    EXPECT_EQ(voice.Update(m_Game), 0) << "voice off: no step";
}

TEST_F(VoiceSquad, SpokenOrdersCommandTheSquadThroughTheRealRecogniser)
{
    std::vector<SpokenPhrase> phrases;
    std::string error;
    ASSERT_TRUE(LoadVoiceSpeech(ZAVEX_TEST_VOICE_SPEECH_GEN, ZAVEX_TEST_BUILD_DIR "/voice-speech-squad", 1, phrases,
                                error, {"move", "column formation", "stop"}))
        << error;
    // One voice: the female one, slow.
    std::map<std::string, std::vector<int16_t>> speech;
    for (const SpokenPhrase& phrase : phrases) {
        if (phrase.File.find(".f2130.") == std::string::npos)
            continue;
        ZSoundFile file;
        ASSERT_TRUE(file.Open(phrase.File.c_str()) && file.ReadAllMono(speech[phrase.Text])) << file.GetError();
    }
    auto recogniser = PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    // The source has to run at the recogniser's rate, since opening it at another rate fails.
    auto source = std::make_unique<VoiceFileSource>(PocketSphinxRecogniser::Rate);
    VoiceFileSource& input = *source;
    VoiceFrontEnd voice;
    ASSERT_TRUE(voice.StartUp(std::move(recogniser), std::move(source), {}));
    // "select all" is not among the phrases loaded, so the squad is selected directly to meet what
    // CheckSquadObeys requires.
    ZSceneManager::GetInstance().Select(nullptr, false);
    CheckSquadObeys(voice, input, speech["column formation"], speech["move"], speech["stop"]);
}
