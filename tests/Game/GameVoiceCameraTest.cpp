// The voice camera moves of the game: phrases heard by the scripted recogniser and confirmed by Space start
// a pan, a zoom or a turn of the working viewport's camera that the in-game control repeats every frame
// through the engine's camera, until "camera stop", another camera phrase or any manual camera input. The
// panel phrases share F6's flag and slide; the pause phrases pause and resume the game.
#include "GameControl.h"
#include "GameLoop.h"
#include "GameVoice.h"
#include "ScriptedRecogniser.h"
#include "VoiceFileSource.h"
#include "VoiceCommands.h"
#include "VoiceFrontEnd.h"

#include "api/ZCameraMotion.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "gui/ZGUI.h"
#include "gui/ZGUISelectionBox.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"
#include "support/RecordingRenderWindow.h"
#include "support/WaitUntil.h"

#include "Zavex/scene/SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr float Dt = 1.0f / 30.0f;
constexpr size_t SamplesPerPhrase = 320;

// The game's voice control with voice on and Space released when the test says so.
class TestVoiceControl : public GameVoiceControl
{
public:
    explicit TestVoiceControl(GameProgram& game)
        : GameVoiceControl(game, game.Control, game.Flow())
    {}
    bool IsVoiceEnabled() const override { return true; }
    bool IsSpaceReleased() const override
    {
        if (Space)
            TraceOrder();
        return Space;
    }
    bool Space = false;
};

const std::vector<std::string> Phrases = {"camera pan left", "pan right",  "camera pan up",      "pan down",
                                          "camera zoom in",  "zoom out",   "camera rotate left", "rotate right",
                                          "camera stop",     "center unit"};

class GameVoiceCamera : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        Game().State = InGame;
        Cursor().SetPosition(400.0f, 300.0f); // away from the scrolling edges
        AddPlayer("US", 1);
        ZViewport* viewport = Zavex::GetInstance().CreateViewPort(static_cast<ZVIEWPORTTYPE>(2),
                                                                  new RecordingRenderWindow(1, 640, 480, nullptr));
        ASSERT_NE(viewport, nullptr);
        camera = viewport->GetCamera();
        ASSERT_NE(camera, nullptr);
        Listen(Phrases);
        Place();
    }

    // The recogniser hears phrase i once the samples of i + 1 phrases have come; a phrase in rejected is
    // heard but rejected.
    void Listen(const std::vector<std::string>& phrases, const std::vector<std::string>& rejected = {})
    {
        voice.ShutDown();
        std::vector<ScriptedRecogniser::Line> script;
        for (size_t i = 0; i < phrases.size(); ++i)
            script.push_back(
                {SamplesPerPhrase * (i + 1),
                 VoiceResult{phrases[i], std::find(rejected.begin(), rejected.end(), phrases[i]) == rejected.end()}});
        ASSERT_TRUE(
            voice.StartUp(std::make_unique<ScriptedRecogniser>(script), std::make_unique<VoiceFileSource>(16000), {}));
    }
    void TearDown() override
    {
        voice.ShutDown();
        scene->Clear();
        ZCameraMotion::Get().Reset();
        SceneFixture::TearDown();
    }

    // The camera at rest over the same spot, looking along +z and down.
    void Place()
    {
        ZCameraMotion::Get().Reset();
        camera->SetPosition(ZVector3(100.0f, 40.0f, 80.0f));
        camera->SetLookAt(ZVector3(100.0f, 10.0f, 110.0f));
        // A frame sets the pan speed limit (0 before the first).
        ZCameraMotion::Get().Step(*camera, nullptr, Dt);
        ZavexGameUpdate(Dt);
    }

    // The next phrase of the script is heard, shown, and confirmed with Space.
    void SayNext()
    {
        auto* source = dynamic_cast<VoiceFileSource*>(voice.Source());
        ASSERT_NE(source, nullptr);
        const std::vector<int16_t> silence(SamplesPerPhrase, 0);
        source->Append(silence);
        ASSERT_TRUE(fixtures::WaitUntil([&] { return source->IsDrained(); }))
            << "the recognition thread did not take the phrase's silence";
        control.Space = true;
        voice.Update(control);
        control.Space = false;
    }

    // Frames of a mission: the in-game control (which repeats the voice camera moves), then the engine's
    // camera motion.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            game.Control.InGameControlStep();
            ZCameraMotion::Get().Step(*camera, nullptr, Dt);
        }
    }

    GameProgram& Game() { return game; }
    ControlState& Controls() { return game.Control.Controls; }
    SoftwareCursor& Cursor() { return game.Control.Cursor; }

    GameProgram game;
    VoiceFrontEnd voice;
    TestVoiceControl control{game};
    ZCamera* camera = nullptr;
};

float Heading(ZCamera* camera)
{
    const ZVector3 view = camera->GetLookAt() - camera->GetPosition();
    return std::atan2(view.x, view.z);
}

TEST_F(GameVoiceCamera, EachCameraPhraseMovesTheCameraFrameAfterFrameUntilCameraStop)
{
    struct Moved
    {
        float Dx, Dz, Height, Turn;
    };
    std::vector<Moved> moved;
    // Pans, zooms and turns, each from the same place, over 10 frames and then 10 more (it keeps going).
    for (int phrase = 0; phrase < 8; ++phrase) {
        Place();
        const ZVector3 lookAt = camera->GetLookAt();
        const float height = camera->GetPosition().y;
        const float heading = Heading(camera);
        SayNext();
        Frames(10);
        const ZVector3 halfway = camera->GetLookAt();
        const float halfTurn = Heading(camera) - heading;
        Frames(10);
        moved.push_back({camera->GetLookAt().x - lookAt.x, camera->GetLookAt().z - lookAt.z,
                         camera->GetPosition().y - height, Heading(camera) - heading});
        const ZVector3 second = camera->GetLookAt() - halfway;
        const Moved& m = moved.back();
        SCOPED_TRACE(Phrases[phrase]);
        // Still moving in the second ten frames, the same way.
        if (phrase < 4) {
            EXPECT_GT(second.x * m.Dx + second.z * m.Dz, 0.0f);
        } else if (phrase >= 6) {
            EXPECT_GT(std::abs(m.Turn), std::abs(halfTurn));
        }
    }
    const Moved &left = moved[0], &right = moved[1], &up = moved[2], &down = moved[3];
    EXPECT_GT(std::abs(left.Dx), 1.0f);
    EXPECT_NEAR(left.Dz, 0.0f, 0.01f);
    EXPECT_LT(left.Dx * right.Dx, 0.0f);
    EXPECT_NEAR(right.Dz, 0.0f, 0.01f);
    EXPECT_GT(up.Dz, 1.0f); // forward, the way the camera looks
    EXPECT_LT(down.Dz, -1.0f);
    EXPECT_LT(moved[4].Height, -1.0f); // zoom in: down towards the ground
    EXPECT_GT(moved[5].Height, 1.0f);
    EXPECT_GT(std::abs(moved[6].Turn), 0.01f);
    EXPECT_LT(moved[6].Turn * moved[7].Turn, 0.0f);

    // "rotate right" is still turning; "camera stop" ends it and the camera comes to rest.
    EXPECT_TRUE(Controls().VoiceRotate);
    SayNext();
    EXPECT_FALSE(Controls().VoiceRotate || Controls().VoicePan || Controls().VoiceZoom);
    Frames(60);
    const float heading = Heading(camera);
    Frames(10);
    EXPECT_FLOAT_EQ(Heading(camera), heading);
}

TEST_F(GameVoiceCamera, ManualCameraInputEndsTheVoiceMove)
{
    SayNext(); // camera pan left
    Frames(5);
    EXPECT_TRUE(Controls().VoicePan);
    EXPECT_EQ(Controls().VoicePanDirection, 'd');
    Cursor().SetPosition(2.0f, 300.0f); // on the left edge: the camera scrolls by hand
    Frames(1);
    EXPECT_FALSE(Controls().VoicePan);
    // Another camera phrase takes the place of the move under way.
    Cursor().SetPosition(400.0f, 300.0f);
    SayNext(); // pan right
    Frames(1);
    EXPECT_TRUE(Controls().VoicePan);
    EXPECT_EQ(Controls().VoicePanDirection, 'a');
    SayNext(); // camera pan up
    EXPECT_EQ(Controls().VoicePanDirection, 'w');
    SayNext(); // pan down
    SayNext(); // camera zoom in
    EXPECT_FALSE(Controls().VoicePan);
    EXPECT_TRUE(Controls().VoiceZoom);
    EXPECT_EQ(Controls().VoiceZoomDirection, 't');
}

TEST_F(GameVoiceCamera, CenterUnitPutsTheSelectedUnitInTheMiddleOfTheView)
{
    scenetest::FakeUnit* unit = AddUnit(1, 1, 160.0f, 170.0f);
    ZGUISelectionBox box{ZGUI_CONTROL_DESC()};
    scene->Select(unit, false);
    float elapsed = 0.0f;
    box.Update(elapsed);
    for (size_t i = 0; i + 1 < Phrases.size(); ++i)
        SayNext(); // up to "camera stop"
    SayNext();     // center unit
    EXPECT_FLOAT_EQ(camera->GetLookAt().x, 160.0f);
    EXPECT_FLOAT_EQ(camera->GetLookAt().z, 170.0f);
}

TEST_F(GameVoiceCamera, ThePanelPhrasesShareTheF6FlagAndThePausePhrasesPause)
{
    Listen({"menu hide", "menu show", "menu hide", "menu show", "game pause", "game resume"});
    // Right after start-up the flag says hidden, so "menu show" is the one available.
    EXPECT_TRUE(control.IsPanelHidden());
    SayNext(); // menu hide: not available, and it does nothing
    EXPECT_TRUE(control.IsPanelHidden());
    SayNext(); // menu show, but without the in-game sheet nothing changes
    EXPECT_TRUE(control.IsPanelHidden());
    auto* sheet = new ZGUI();
    Game().Ingame = sheet;
    SayNext(); // menu hide: still hidden by the flag, nothing to do
    EXPECT_TRUE(control.IsPanelHidden());
    SayNext(); // menu show
    EXPECT_FALSE(control.IsPanelHidden());
    EXPECT_EQ(Controls().PanelHidden, 0);
    Game().Ingame = nullptr;
    sheet->Release();

    SayNext(); // game pause
    EXPECT_EQ(Game().State, Paused);
    SayNext(); // game resume
    EXPECT_EQ(Game().State, InGame);
}

// What the player sees and the trace says of each phrase: a command that can be given now in green, one that
// cannot in white, speech that was rejected as "not understood" in white, after which Space gives nothing.
TEST_F(GameVoiceCamera, APhraseShowsGreenWhenItCanBeGivenAndRejectedSpeechIsToldAndGivesNothing)
{
    Game().Trace = true;
    Listen({"center unit", "select all", "move"}, {"move"});
    const struct
    {
        const char* What;
        const char* Shown;
        uint32_t Colour;
        const char* Trace;
    } cases[] = {
        {"nothing selected: not now", "center unit", VoiceColourUnavailable,
         "voice: \"center unit\"\nvoice order \"center unit\"\n"},
        {"always available", "select all", VoiceColourAvailable, "voice: \"select all\"\nvoice order \"select all\"\n"},
        {"rejected", "not understood", VoiceColourUnavailable, "voice: not understood\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        SayNext();
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_STREQ(Zavex::GetInstance().GetOutputString(), c.Shown) << c.What;
        EXPECT_EQ(ZavexGetVoiceTextColor(), c.Colour) << c.What;
        EXPECT_EQ(trace.substr(0, std::string(c.Trace).size()), c.Trace) << c.What;
        if (std::string(c.Shown) == "not understood") {
            EXPECT_EQ(trace, c.Trace) << "Space after rejected speech gives no order";
        }
    }
    Game().Trace = false;
}
} // namespace
