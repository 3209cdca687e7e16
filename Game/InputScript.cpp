/*
 * Turns a text script into input events, and live input back into such a text. Read parses the
 * lines into m_Steps, a wait and one action for each step. Tick, called once per tick after
 * loading, plays the steps in order as their waits come true and hands them to the caller's
 * callbacks. InputRecorder works the other way: Observe writes a line for an event it can express,
 * with the ticks since the line before as its wait. Both sides share the word forms, so a change
 * to one needs the same change in the other.
 */
#include "InputScript.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
constexpr long MaxNumber = 100000;
// One less than SDL's text array of 32 bytes, which leaves room for the closing zero.
constexpr size_t MaxTextBytes = 31;
constexpr size_t MaxLineBytes = 4096;

bool Number(const std::string& word, long low, long high, long& value)
{
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The numbers are compared with the state passed to Tick, so they have to match the caller's game
// states. An unknown name leaves state alone.
bool StateByName(const std::string& name, int32_t& state)
{
    static const struct
    {
        const char* Name;
        int32_t State;
    } states[] = {{"menu", 3}, {"mission", 4}, {"paused", 5}, {"movie", 7}};
    for (const auto& entry : states) {
        if (name == entry.Name) {
            state = entry.State;
            return true;
        }
    }
    return false;
}

// The next line of the input (without its '\n') into line; false at the end. A line longer than MaxLineBytes
// is not read further: tooLong is set and the rest of the input stays unread.
bool NextLine(std::streambuf& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    // Read ahead of the loop to tell an empty line from the end: "\n" gives an empty line and
    // true, no bytes at all give false. A last line without '\n' still counts.
    int c = in.sbumpc();
    if (c == std::char_traits<char>::eof())
        return false;
    for (; c != std::char_traits<char>::eof() && c != '\n'; c = in.sbumpc()) {
        // Tested before the byte is added: 4096 bytes and then '\n' pass, a 4097th byte does not.
        if (line.size() == MaxLineBytes) {
            tooLong = true;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return true;
}

void Store(InputScriptStep& step, const SDL_Event& event)
{
    // Kept as raw bytes, which works because the events made here hold no pointers; Tick copies
    // them back.
    step.Event.assign(reinterpret_cast<const uint8_t*>(&event),
                      reinterpret_cast<const uint8_t*>(&event) + sizeof event);
}

// The event part of a line (the words after the wait); false with the reason.
bool ParseEvent(std::istringstream& words, InputScriptStep& step, std::string& reason)
{
    std::string kind;
    words >> kind;
    SDL_Event event;
    // What is not set below stays zero. A windowID of 0 keeps GameEvent from placing the pointer
    // by the motion's position, and the zeros close a text of 31 bytes.
    std::memset(&event, 0, sizeof event);
    std::string a, b, c, extra;
    if (kind == "key") {
        words >> a >> b;
        if ((a != "down" && a != "up") || b.empty()) {
            reason = "a key wants down or up and a key name";
            return false;
        }
        std::string name = b;
        for (char& letter : name)
            letter = letter == '_' ? ' ' : letter; // "Left_Ctrl" names "Left Ctrl"
        const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            reason = "unknown key name \"" + b + "\"";
            return false;
        }
        event.type = a == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = a == "down" ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        // The key code follows the keyboard layout in use when the script is loaded; the scancode
        // does not.
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    } else if (kind == "button") {
        words >> a >> b >> c;
        const uint8_t button = b == "left"    ? SDL_BUTTON_LEFT
                               : b == "right" ? SDL_BUTTON_RIGHT
                                              : (b == "middle" ? SDL_BUTTON_MIDDLE : static_cast<uint8_t>(0));
        long clicks = 1;
        if ((a != "down" && a != "up") || button == 0 || (!c.empty() && !Number(c, 1, 2, clicks))) {
            reason = "a button wants down or up, left, right or middle, and 1 or 2 clicks";
            return false;
        }
        event.type = a == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = a == "down" ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = static_cast<uint8_t>(clicks);
    } else if (kind == "move") {
        words >> a >> b;
        long dx = 0, dy = 0;
        if (!Number(a, -MaxNumber, MaxNumber, dx) || !Number(b, -MaxNumber, MaxNumber, dy)) {
            reason = "a move wants two whole numbers";
            return false;
        }
        event.type = SDL_MOUSEMOTION;
        event.motion.xrel = static_cast<int32_t>(dx);
        event.motion.yrel = static_cast<int32_t>(dy);
    } else if (kind == "wheel") {
        words >> a;
        long notches = 0;
        if (!Number(a, -MaxNumber, MaxNumber, notches)) {
            reason = "a wheel wants a whole number";
            return false;
        }
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = static_cast<int32_t>(notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    } else if (kind == "text") {
        words >> a;
        if (a.empty() || a.size() > MaxTextBytes) {
            reason = "a text wants one word of 1 to 31 bytes";
            return false;
        }
        event.type = SDL_TEXTINPUT;
        std::memcpy(event.text.text, a.data(), a.size());
    } else if (kind == "quit") {
        event.type = SDL_QUIT;
    } else if (kind == "screenshot") {
        words >> a;
        if (a.empty()) {
            reason = "a screenshot wants a file";
            return false;
        }
        step.Kind = InputScriptStep::Action::Screenshot;
        step.Text = a;
    } else if (kind == "say") {
        words >> a;
        if (a.empty()) {
            reason = "a say wants a sound file";
            return false;
        }
        step.Kind = InputScriptStep::Action::Say;
        step.Text = a;
    } else {
        reason = "unknown event \"" + kind + "\"";
        return false;
    }
    // When the optional click count is missing, the stream has already failed and this read fails
    // too, as it should at the end of a line. "0 quit now" is refused here.
    if (words >> extra) {
        reason = "more words than the event takes";
        return false;
    }
    if (step.Kind == InputScriptStep::Action::Event)
        Store(step, event);
    return true;
}
} // namespace

bool InputScript::Parse(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    return Read(lines, error);
}

bool InputScript::Read(std::istream& in, std::string& error)
{
    m_Steps.clear();
    m_Next = 0;
    m_Waited = 0;
    std::streambuf* bytes = in.rdbuf();
    std::string line;
    int number = 0;
    uint32_t heardWaits = 0;
    bool tooLong = false;
    while (bytes && NextLine(*bytes, line, tooLong)) {
        ++number;
        // The steps read so far are dropped, so a script with a bad line plays nothing instead of
        // its first part.
        const auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + reason;
            m_Steps.clear();
            return false;
        };
        if (tooLong)
            return fail("longer than 4096 bytes");
        // A '#' begins a comment even inside a word, so a file name in a script cannot hold one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::istringstream words(line);
        std::string wait;
        // Blank and comment lines make no step but are counted, so that an error names the line's
        // place in the file.
        if (!(words >> wait))
            continue;
        InputScriptStep step;
        step.Line = number;
        if (wait == "@heard") {
            step.Wait = InputScriptStep::WaitKind::Heard;
            // These waits are numbered through the script and compared with the total heard: the
            // second @heard needs two phrases. If both came before it is reached, it is due at
            // once.
            step.Heard = ++heardWaits;
        } else if (wait[0] == '@') {
            step.Wait = InputScriptStep::WaitKind::State;
            if (!StateByName(wait.substr(1), step.State))
                return fail("unknown game state \"" + wait.substr(1) + "\" (menu, mission, paused, movie, or heard)");
        } else {
            long ticks = 0;
            if (!Number(wait, 0, MaxNumber, ticks))
                return fail("a line starts with a wait: whole ticks from 0 to 100000, or @state");
            step.Ticks = static_cast<uint32_t>(ticks);
        }
        std::string reason;
        if (!ParseEvent(words, step, reason))
            return fail(reason);
        m_Steps.push_back(std::move(step));
    }
    return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot be read";
        return false;
    }
    return Read(file, error);
}

// Plays steps until one is not due, so several can go in one call. With "0 key down A" and "3 key
// up A" the first call plays the press and leaves m_Waited at 1, the next two raise it to 3, and
// the fourth plays the release, 3 ticks after the press.
void InputScript::Tick(int32_t state, Sink sink, ScreenshotSink screenshots, void* context, SpeechSink speech)
{
    while (m_Next < m_Steps.size()) {
        const InputScriptStep& step = m_Steps[m_Next];
        bool due = false;
        switch (step.Wait) {
        case InputScriptStep::WaitKind::Ticks:
            due = m_Waited >= step.Ticks;
            break;
        case InputScriptStep::WaitKind::State:
            // The state is the one at the call of Tick: a change that a callback makes counts from
            // the next call.
            due = state == step.State;
            break;
        case InputScriptStep::WaitKind::Heard:
            due = m_Heard >= step.Heard;
            break;
        }
        if (!due)
            break;
        // The reference step is still used after this, so a callback must not load another script
        // into this object.
        ++m_Next;
        // Waits count from the step before: after an "@menu" step the next one counts its ticks
        // from when that step was played, not from the script's start.
        m_Waited = 0;
        if (step.Kind == InputScriptStep::Action::Screenshot) {
            if (screenshots)
                screenshots(step.Text, context);
        } else if (step.Kind == InputScriptStep::Action::Say) {
            if (speech)
                speech(step.Text, context);
        } else if (sink) {
            SDL_Event event;
            std::memcpy(&event, step.Event.data(), sizeof event);
            sink(event, context);
        }
    }
    ++m_Waited;
}

void InputRecorder::Add(const std::string& line)
{
    // After a line at tick 10, events at ticks 10 and 25 get the waits 0 and 15.
    m_Text += std::to_string(m_Ticks - m_LastTick) + " " + line + "\n";
    m_LastTick = m_Ticks;
}

void InputRecorder::Observe(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key sends repeated presses; the script gets the first press and the release.
        if (event.key.repeat)
            break;
        const char* known = SDL_GetScancodeName(event.key.keysym.scancode);
        std::string name = known ? known : "";
        // Read back, a '#' would begin a comment and a '_' would turn into a space, so the name
        // would not match.
        if (name.empty() || name.find_first_of("#_") != std::string::npos)
            break; // a key that a script cannot name
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        Add(std::string("key ") + (event.type == SDL_KEYDOWN ? "down " : "up ") + name);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const char* button = event.button.button == SDL_BUTTON_LEFT     ? "left"
                             : event.button.button == SDL_BUTTON_RIGHT  ? "right"
                             : event.button.button == SDL_BUTTON_MIDDLE ? "middle"
                                                                        : nullptr;
        if (!button)
            break;
        Add(std::string("button ") + (event.type == SDL_MOUSEBUTTONDOWN ? "down " : "up ") + button + " " +
            std::to_string(event.button.clicks >= 2 ? 2 : 1));
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.xrel != 0 || event.motion.yrel != 0)
            Add("move " + std::to_string(event.motion.xrel) + " " + std::to_string(event.motion.yrel));
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its sign reversed, while a script's wheel counts as normal: a
        // flipped y of -2 is written as 2. A purely sideways turn gives 0 and no line.
        const int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0)
            Add("wheel " + std::to_string(notches));
        break;
    }
    case SDL_TEXTINPUT: {
        const std::string text(event.text.text, strnlen(event.text.text, sizeof event.text.text));
        // The text has to come back as one word of one line: a blank would split it and a '#'
        // would cut it off. A typed space is therefore not recorded.
        if (!text.empty() && text.find_first_of(" \t#\r\n") == std::string::npos && text.size() <= MaxTextBytes)
            Add("text " + text);
        break;
    }
    case SDL_QUIT:
        Add("quit");
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            Add("quit");
        break;
    default:
        break;
    }
}

bool InputRecorder::Save(const std::string& path) const
{
    // Written under another name first, so that a failed write leaves an earlier script at path as
    // it was. The inner block closes the file before the rename.
    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        // The flush brings out a write error, such as a full disk, while it can still be returned;
        // the closing in the destructor would hide it.
        if (!file || !(file << m_Text) || !file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
