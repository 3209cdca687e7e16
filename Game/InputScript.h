#pragma once
// Input scripts: a text file of window-system input events that drives the game as a player would, and the
// recorder that writes one while a player plays.
//
// One event a line; '#' starts a comment, blank lines are skipped. Each line is a wait and an event:
//   <ticks> <event>     the event comes that many input reads after the previous line's event (0: the same)
//   @<state> <event>    the event comes at the first input read in that game state: menu, mission, paused or
//                       movie
//   @heard <event>      the event comes at the first input read after the game has shown the n-th phrase that
//                       the voice commands heard, for the script's n-th "@heard" (a phrase heard before the
//                       wait is reached counts: speech and frames do not keep pace)
// Events: "key down|up NAME" (an SDL key name, '_' for its spaces: Return, Escape, Space, A, Left_Ctrl ...), "button
// down|up left|right|middle [CLICKS]", "move DX DY" (relative pointer movement), "wheel N", "text WORD" (typed
// characters, at most 31 bytes), "quit" (the window is closed), "screenshot FILE" (the screen is saved as
// a PNG; headless it only counts) and "say FILE" (the sound file is spoken to the voice commands, when they
// listen to sound files). Numbers are whole and bounded (ticks and movement to 100000 in size).
// A malformed line is refused with its line number; nothing of the file is used then.
//
// The script's events go to the game through a sink, one input read (tick) at a time. Main thread only.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

union SDL_Event;

struct InputScriptStep
{
    enum class WaitKind
    {
        Ticks,
        State,
        Heard,
    };
    enum class Action
    {
        Event,      // an SDL event
        Screenshot, // Text: the file
        Say,        // Text: the sound file
    };
    WaitKind Wait = WaitKind::Ticks;
    uint32_t Ticks = 0;
    int32_t State = 0;
    uint32_t Heard = 0; // the phrase a Heard wait waits for, from 1
    Action Kind = Action::Event;
    std::vector<uint8_t> Event; // the SDL_Event's bytes
    std::string Text;
    int Line = 0;
};

class InputScript
{
public:
    using Sink = void (*)(const SDL_Event& event, void* context);
    using ScreenshotSink = void (*)(const std::string& file, void* context);
    using SpeechSink = void (*)(const std::string& file, void* context);

    // False with "line N: reason" in error; the script is then empty.
    bool Parse(const std::string& text, std::string& error);
    // Reads line by line; a line over 4096 bytes is refused as soon as it is read that far, unread beyond.
    bool Read(std::istream& in, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);

    // One input read in that game state: every step that is due now goes to its sink, in order.
    void Tick(int32_t state, Sink sink, ScreenshotSink screenshots, void* context, SpeechSink speech = nullptr);
    // The number of heard phrases the game has shown so far (the "@heard" waits count them).
    void SetHeard(uint32_t phrases) { m_Heard = phrases; }
    bool Finished() const { return m_Next >= m_Steps.size(); }
    size_t StepCount() const { return m_Steps.size(); }
    const std::vector<InputScriptStep>& Steps() const { return m_Steps; }

private:
    std::vector<InputScriptStep> m_Steps;
    size_t m_Next = 0;
    uint32_t m_Waited = 0;
    uint32_t m_Heard = 0;
};

// Writes a script of the events a player makes (keys, buttons, movement, wheel, text, close), each with
// the input reads since the previous one.
class InputRecorder
{
public:
    void Observe(const SDL_Event& event);
    void Tick() { ++m_Ticks; }
    const std::string& Text() const { return m_Text; }
    bool Save(const std::string& path) const;

private:
    void Add(const std::string& line);

    std::string m_Text = "# recorded input script\n";
    uint32_t m_Ticks = 0;
    uint32_t m_LastTick = 0;
};
