#pragma once
// DemoControl: the demo's in-game control, as the game program does it: every frame the input object's
// relative mouse movement moves the software cursor (kept on the screen), mouse buttons and movement become
// GUI messages for the active sheet (which selects with the rubber band and gives orders with a right
// click), and the keys move the camera (W A S D or the arrows pan, Q E spin, R F zoom, Space centres on
// the selection, 0 to 9 select a group and with Ctrl make one).
//
// Injection for tests and demonstrations: a script of "frame:action:numbers" steps separated by ';' whose
// window-system events are pushed into SDL's queue at their frame, so that they travel the same road as a
// person's input. Actions: move:x,y  ldown  lup  rdown  rup  key:code (an SDL scan code, pressed one frame,
// released the next)  drag:x0,y0,x1,y1 (move, press, move, release on four frames)  rclick:x,y (move,
// press, release).
#include <cstdint>
#include <string>
#include <vector>

class DemoControl
{
public:
    // Sets up the GUI callbacks the demo's sheet uses; call before the level loads.
    static void RegisterCallbacks();
    // False with a message on standard error for a script that does not read.
    bool SetScript(const std::string& script);
    // Pushes the events of this frame's steps (before the frame is drawn: the window's pump reads them).
    void Inject(long frame);
    // Reads the input of the frame and hands it on; dt in seconds.
    void Frame(float dt);
    long GetCursorX() const { return m_X; }
    long GetCursorY() const { return m_Y; }

private:
    struct Step
    {
        long Frame;
        std::string Action;
        std::vector<long> Numbers;
    };
    void PushMotion(long x, long y);
    void PushButton(uint8_t button, bool down);
    void PushKey(int scancode, bool down);
    void SendToGUI(uint32_t type);

    std::vector<Step> m_Steps;
    long m_InjectX = 0; // where the injected pointer stands
    long m_InjectY = 0;
    long m_X = 0; // the software cursor
    long m_Y = 0;
    bool m_Left = false;
    bool m_Right = false;
};
