#pragma once
// Input scripts: a text file of window-system input events that drives the game as a player would, and the
// recorder that writes one while a player plays.
//
// One event a line; '#' starts a comment, blank lines are skipped. Each line is a wait and an event:
//   <ticks> <event>     the event comes that many input reads after the previous line's event (0: the same)
//   @<state> <event>    the event comes at the first input read in that game state: menu, mission, paused or
//                       movie
// Events: "key down|up NAME" (an SDL key name, '_' for its spaces: Return, Escape, Space, A, Left_Ctrl ...), "button
// down|up left|right|middle [CLICKS]", "move DX DY" (relative pointer movement), "wheel N", "text WORD" (typed
// characters, at most 31 bytes), "quit" (the window is closed) and "screenshot FILE" (the screen is saved as
// a PNG; headless it only counts). Numbers are whole and bounded (ticks and movement to 100000 in size).
// A malformed line is refused with its line number; nothing of the file is used then.
//
// The script's events go to the game through a sink, one input read (tick) at a time. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

struct InputScriptStep
{
    enum class WaitKind
    {
        Ticks,
        State,
    };
    enum class Action
    {
        Event,      // an SDL event
        Screenshot, // Text: the file
    };
    WaitKind Wait = WaitKind::Ticks;
    uint32_t Ticks = 0;
    int32_t State = 0;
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

    // False with "line N: reason" in error; the script is then empty.
    bool Parse(const std::string& text, std::string& error);
    bool LoadFile(const std::string& path, std::string& error);

    // One input read in that game state: every step that is due now goes to its sink, in order.
    void Tick(int32_t state, Sink sink, ScreenshotSink screenshots, void* context);
    bool Finished() const { return m_Next >= m_Steps.size(); }
    size_t StepCount() const { return m_Steps.size(); }
    const std::vector<InputScriptStep>& Steps() const { return m_Steps; }

private:
    std::vector<InputScriptStep> m_Steps;
    size_t m_Next = 0;
    uint32_t m_Waited = 0;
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
