/*
 * Turns mouse and keyboard input into GUI messages and camera or group commands, and can feed
 * scripted input in by the same way. SetScript parses the script once into single-event steps;
 * each frame Inject pushes the steps due into SDL's queue, and Frame reads the engine's input
 * state, not the steps themselves. Two positions are kept apart: the injected pointer, from which
 * relative motion is worked out, and the software cursor, which Frame moves by the relative motion
 * it reads. Frame also remembers the buttons of the previous frame, since only changes become
 * messages.
 */
#include "DemoControl.h"

#include "ZScanCodes.h"
#include "api/ZavexAPI.h"
#include "core/ZMessagePacket.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUITypes.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
constexpr float PanAmount = 60.0f;
constexpr float SpinAmount = 1.0f;
constexpr float ZoomAmount = 0.5f;

// Empty parts between separators are kept, but a separator at the end adds none: "a;;b;" gives
// "a", "" and "b". Empty text gives no parts at all.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// Accepts a decimal number only if it takes up the whole text: "12" and "-5" pass, "12x" does not.
// Empty text is refused first, because strtol would stop at its terminator and it would pass as 0.
bool Number(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

bool Key(uint8_t code)
{
    return ZavexInputIsKey(code);
}
} // namespace

namespace {
// The game's escape and mission-end panels of the in-game sheet: the demo has neither, so they stay hidden
// (and their entries, never shown, only hide).
bool HidePanel(ZGUIControl* control)
{
    if (control)
        control->Show(false);
    return true;
}

// The game's minimap and compass choice: the demo keeps the minimap (the compass's panel hidden) and its
// buttons choose nothing; the game's main menu is not there either.
bool HideFrame(ZGUIControl* control)
{
    // Controls of other types, and null, are left alone and still answered with true.
    return control && control->GetType() == ZGUI_FRAME ? HidePanel(control) : true;
}

bool Nothing(ZGUIControl*)
{
    return true;
}
} // namespace

void DemoControl::RegisterCallbacks()
{
    ZavexPGUIInit();
    ZavexRegisterPGUICallbackFunction("INGAMEGUIID", &ZGUI::RememberID);
    ZavexRegisterPGUICallbackFunction("ESCINIT", &HidePanel);
    ZavexRegisterPGUICallbackFunction("MISSION", &HidePanel);
    for (const char* entry : {"EscapeEscape", "RESTART", "OPTIONS", "MAINMENU", "QUITDEMO", "MAINMENU2", "MAINMENU3"})
        ZavexRegisterPGUICallbackFunction(entry, &HidePanel);
    ZavexRegisterPGUICallbackFunction("COMPASS", &HideFrame);
    ZavexRegisterPGUICallbackFunction("MAP", &Nothing);
    ZavexRegisterPGUICallbackFunction("SHOWMENU", &Nothing);
}

bool DemoControl::SetScript(const std::string& script)
{
    // The count of numbers each action must have. Inject indexes Numbers without checking its
    // size, so it relies on this table having rejected a step such as "10:move:300".
    static const struct
    {
        const char* Name;
        size_t Count;
    } actions[] = {{"move", 2}, {"ldown", 0}, {"lup", 0},  {"rdown", 0},
                   {"rup", 0},  {"key", 1},   {"drag", 4}, {"rclick", 2}};
    for (const std::string& text : Split(script, ';')) {
        if (text.empty())
            continue;
        const std::vector<std::string> fields = Split(text, ':');
        Step step;
        // The size is tested first, so fields[0] and fields[1] are read only when they exist.
        bool good = fields.size() >= 2 && Number(fields[0], step.Frame) && step.Frame >= 0;
        if (good) {
            step.Action = fields[1];
            for (const std::string& n : fields.size() > 2 ? Split(fields[2], ',') : std::vector<std::string>()) {
                long value = 0;
                good = good && Number(n, value);
                step.Numbers.push_back(value);
            }
            const auto known = std::find_if(std::begin(actions), std::end(actions),
                                            [&](const auto& a) { return step.Action == a.Name; });
            good = good && known != std::end(actions) && known->Count == step.Numbers.size();
        }
        if (!good) {
            std::fprintf(stderr, "EngineDemo: the input step \"%s\" does not read (frame:action:numbers)\n",
                         text.c_str());
            return false;
        }
        // The compound steps as their single events, one frame each.
        const long f = step.Frame;
        const std::vector<long>& n = step.Numbers;
        if (step.Action == "drag") {
            m_Steps.push_back({f, "move", {n[0], n[1]}});
            m_Steps.push_back({f + 1, "ldown", {}});
            m_Steps.push_back({f + 2, "move", {n[2], n[3]}});
            m_Steps.push_back({f + 3, "lup", {}});
        } else if (step.Action == "rclick") {
            m_Steps.push_back({f, "move", {n[0], n[1]}});
            m_Steps.push_back({f + 1, "rdown", {}});
            m_Steps.push_back({f + 2, "rup", {}});
        } else if (step.Action == "key") {
            m_Steps.push_back({f, "keydown", n});
            m_Steps.push_back({f + 1, "keyup", n});
        } else {
            m_Steps.push_back(step);
        }
    }
    return true;
}

// Frame works from relative movement, so xrel and yrel are taken from the last injected position,
// which starts at (0, 0): a move to (300, 200) and then to (500, 400) gives (200, 200) the second
// time. This position is not clamped to the screen as the software cursor is, so script
// coordinates should stay inside it.
void DemoControl::PushMotion(long x, long y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Sint32>(x);
    event.motion.y = static_cast<Sint32>(y);
    event.motion.xrel = static_cast<Sint32>(x - m_InjectX);
    event.motion.yrel = static_cast<Sint32>(y - m_InjectY);
    m_InjectX = x;
    m_InjectY = y;
    SDL_PushEvent(&event);
}

void DemoControl::PushButton(uint8_t button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<Sint32>(m_InjectX);
    event.button.y = static_cast<Sint32>(m_InjectY);
    SDL_PushEvent(&event);
}

void DemoControl::PushKey(int scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    SDL_PushEvent(&event);
}

// Steps that share a frame are pushed in the order of the script. The whole list is scanned each
// time, so the steps need not be sorted by frame.
void DemoControl::Inject(long frame)
{
    for (const Step& step : m_Steps) {
        if (step.Frame != frame)
            continue;
        if (step.Action == "move")
            PushMotion(step.Numbers[0], step.Numbers[1]);
        else if (step.Action == "ldown" || step.Action == "lup")
            PushButton(SDL_BUTTON_LEFT, step.Action == "ldown");
        else if (step.Action == "rdown" || step.Action == "rup")
            PushButton(SDL_BUTTON_RIGHT, step.Action == "rdown");
        else if (step.Action == "keydown" || step.Action == "keyup")
            PushKey(static_cast<int>(step.Numbers[0]), step.Action == "keydown");
    }
}

// Packs the cursor into one 32-bit value, y in the high 16 bits and x in the low: (300, 200) gives
// 200 * 65536 + 300 = 13107500.
void DemoControl::SendToGUI(uint32_t type)
{
    ZMessagePacket packet;
    packet.Message = ZMessage{type, static_cast<uint32_t>(m_Y) << 16 | static_cast<uint32_t>(m_X & 0xFFFF), 0};
    ZavexGUIHandleMessage(&packet);
}

void DemoControl::Frame(float dt)
{
    ZavexInputUpdate();
    const long dx = ZavexInputGetMouseX();
    const long dy = ZavexInputGetMouseY();
    const long width = static_cast<long>(ZavexGetScreenWidth());
    const long height = static_cast<long>(ZavexGetScreenHeight());
    // The inner max keeps the upper bound at 0 or more when the screen size is 0, as std::clamp
    // needs a low bound not above the high one.
    m_X = std::clamp(m_X + dx, 0L, std::max(0L, width - 1));
    m_Y = std::clamp(m_Y + dy, 0L, std::max(0L, height - 1));
    ZavexEngineSetCursorPos(static_cast<unsigned long>(m_X), static_cast<unsigned long>(m_Y));
    // Movement goes out before the button changes, and both carry the position just updated, so a
    // press lands where the pointer now is.
    if (dx != 0 || dy != 0)
        SendToGUI(ZGUIM_POINTERMOVED);
    const bool left = ZavexInputIsMouse(0);
    const bool right = ZavexInputIsMouse(1);
    if (left != m_Left)
        SendToGUI(left ? ZGUIM_LEFTPRESS : ZGUIM_LEFTRELEASE);
    if (right != m_Right)
        SendToGUI(right ? ZGUIM_RIGHTPRESS : ZGUIM_RIGHTRELEASE);
    m_Left = left;
    m_Right = right;

    // The camera.
    const struct
    {
        uint8_t Key;
        uint8_t Other;
        unsigned char Letter;
        float Amount;
    } camera[] = {{17, 200, 'W', PanAmount}, {31, 208, 'S', PanAmount}, {30, 203, 'A', PanAmount},
                  {32, 205, 'D', PanAmount}, {16, 0, 'F', SpinAmount},  {18, 0, 'H', -SpinAmount},
                  {19, 0, 'T', ZoomAmount},  {33, 0, 'G', ZoomAmount}};
    // Other is 0 where there is no second key. The amount is applied once per frame while a key is
    // held and is not scaled by dt, so camera speed follows the frame rate.
    for (const auto& c : camera) {
        if (Key(c.Key) || (c.Other && Key(c.Other)))
            ZavexEngineCameraMove(c.Letter, c.Amount);
    }
    if (ZavexInputIsKeyUp(57))
        ZavexEngineCameraShowSelected();
    const bool control = Key(29) || Key(157);
    for (int group = 0; group < 10; ++group) {
        // Group 0 has code 11, after the 9: group 1 gives 2 and group 9 gives 10.
        const uint8_t code = static_cast<uint8_t>(group == 0 ? 11 : 1 + group); // the digit row
        if (!ZavexInputIsKeyUp(code))
            continue;
        if (control)
            ZavexEngineCreateGroup(group);
        else
            ZavexEngineSelectGroup(group);
    }
    ZavexGUIUpdate(dt, nullptr);
}
