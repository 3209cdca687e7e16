#pragma once
// GameProgram: the game program as one object, above the parts its frame loop calls. It is the program's
// state (GameContext) and owns its menus and mission flow (GameFlow), its keyboard, mouse and pointer
// (GameControl), its voice commands (the front end and the game's side of them), the input script it plays
// or records and its options; main makes it and passes it by reference to what needs it. It is the one
// GameContext: the engine's callbacks that carry no user data (the GUI callbacks, the seed source) reach it
// through GameContext::Current(), which its constructor sets and its destructor clears; the window's and the
// input script's callbacks get it as their user-data pointer.
//
// Frames: UpdateFrame smooths the frame time (never above 0.5 s), keeps the frames-per-second figure as the
// mean of the last 16 values, and, by state, checks the mission status every 3 seconds, delivers messages,
// runs the cursor and keyboard step and updates the scene or only the GUI. In the Movie state update and
// render do nothing. Main thread only.
#include "GameContext.h"
#include "GameControl.h"
#include "GameFlow.h"
#include "GameOptions.h"
#include "GameVoice.h"
#include "InputScript.h"
#include "VoiceFrontEnd.h"

#include <functional>
#include <set>
#include <string>

class GameProgram final : public GameContext
{
public:
    explicit GameProgram(GameOptions options = {});
    ~GameProgram() override;

    void UpdateFrame(float dt);
    void RenderFrame();
    // The current profile's progress after the mission at this level index was won, in the campaign or as a
    // replay as CampaignMode says (GameCampaign.h); saved when it moves.
    void RecordMissionWon(int level);
    bool LoadGameLevel(const char* path) override;
    void EnterMainMenu() override;
    // Plays the movie of the movie folder in the Movie state, with the program's own player or else the
    // engine's; a key ends it. A movie that does not exist is told once and skipped.
    void PlayMovie(const char* name) override;
    GameFlow& Flow() override { return m_Flow; }

    // The one place where the game reads its input devices: the input script (when one plays) feeds the
    // events due now and the recorder (when one runs) counts the read, then the engine reads the devices.
    // The movie loops read through it too.
    void GameInputUpdate();

private:
    GameFlow m_Flow;

public:
    GameControl Control;
    VoiceFrontEnd Voice;
    GameVoiceControl VoiceControl;
    GameOptions CommandLine; // the options of the command line
    InputScript Script;
    InputRecorder Recorder;
    bool Replaying = false;
    bool Recording = false;
    long Screenshots = 0;
    // The frame's voice step, run by UpdateFrame after the keyboard and mouse in every state but Movie: the
    // voice front end's (nothing while voice is off).
    std::function<void()> VoiceStep;

private:
    void MissionStatusStep(float s);
    // The input script's and the recorder's part of an input read.
    void InputTick();

    std::set<std::string> m_TooLongTold;
    std::set<std::string> m_MissingMoviesTold;
};

// The pointer's picture (0 to 7) after clock seconds: ten pictures a second, round and round.
int PointerFrame(float clock);
// The frame's first step: the smoothed frame time after a frame of dt seconds.
float SmoothFrameTime(float smoothed, float dt);
