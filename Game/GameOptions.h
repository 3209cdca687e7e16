#pragma once
// The game's command line. The switches "/skipintro" and "/frate" count wherever their text occurs in the
// lower-cased command line; the options:
//   --frames N        run at most N frames (0 to 10000000), then end as if the window closed
//   --replay FILE     play the input script FILE (InputScript.h) as the player's input
//   --record FILE     write the player's input as an input script to FILE when the game ends
//   --mission N       start the campaign's mission N (1 to the campaign's last, checked once the data
//                     is read) at once, after the main menu is up
//   --skipintro       the same as "/skipintro"
//   --seed N          start the random generator at N (0 to 2147483647) and find paths on the main
//                     thread within the frame, so that a run with the same input repeats exactly
//   --trace           print game states, levels, movies, mission ends, selections and voice commands on
//                     standard output
//   --help            the list of options
#include <string>

struct GameOptions
{
    long Frames = -1; // -1: until the window closes
    std::string Replay;
    std::string Record;
    int Mission = 0; // 0: none
    bool SkipIntro = false;
    bool FrameRate = false;
    bool Trace = false;
    bool Help = false;
    std::string VoiceFile; // speech from this sound file instead of the microphone
    long Seed = -1;        // -1: the random generator as it starts, paths on their own thread
};

extern const char GameUsage[];

// False with the reason in error.
bool ParseGameOptions(int argc, const char* const* argv, GameOptions& options, std::string& error);
