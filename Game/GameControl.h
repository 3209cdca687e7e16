#pragma once
// The game's own mouse pointer, its keyboard and mouse steps of the frame, and the window procedure.
//
// The pointer moves by the mouse's relative movement times its speed and stays inside its bounds (at most
// max - 1); over a window it follows the system pointer instead (SystemPointerAt). Positions sent to the
// engine and the GUI are the cursor's coordinates rounded (halves up), x in the low and y in the high 16
// bits. Button and character events of the window become GUI messages at the cursor's position, posted from
// and to the active sheet. Keys are read from the engine's input devices: the key word fires its shortcut
// once per change. GameControl owns the pointer and the control state; the program's state and the menus'
// panels it reads and changes are the program's, passed by reference. Main thread only.
#include "ZWindowEvent.h"

#include <cstdint>

struct SoftwareCursor
{
    float MinX = 0.0f, MinY = 0.0f, MaxX = 800.0f, MaxY = 600.0f;
    float Speed = 1.0f;
    float X = 0.0f, Y = 0.0f;
    float PreviousX = 0.0f, PreviousY = 0.0f;

    void Move(long dx, long dy);
    void SetPosition(float x, float y);
    void SetBounds(long minX, long minY, long maxX, long maxY);
    bool Changed() const { return X != PreviousX || Y != PreviousY; }
    long RoundedX() const;
    long RoundedY() const;
};

struct ControlState
{
    long LastKeyWord = 0;
    bool MiddleButton = false;
    bool DoubleClick = false;
    bool RightPress = false;
    int PanelHidden = 1;
    float CameraSpeed = 17.0f;
    // The Pause key was down at the previous pause step.
    bool PauseHeld = false;
    // The voice camera moves, repeated every frame of a mission while set (VoiceCameraStep).
    bool VoicePan = false;
    unsigned char VoicePanDirection = 'w';
    bool VoiceZoom = false;
    unsigned char VoiceZoomDirection = 'g';
    bool VoiceRotate = false;
    float VoiceRotateAmount = 0.0f;
};

class GameContext;
class GameFlow;

class GameControl
{
public:
    GameControl(GameContext& game, GameFlow& flow)
        : m_Game(game)
        , m_Flow(flow)
    {}
    GameControl(const GameControl&) = delete;
    GameControl& operator=(const GameControl&) = delete;

    // The system pointer moved to (x, y) in the game's window of that size (pixels): the next cursor step puts
    // the game's pointer at the same place of the screen (within its bounds) instead of moving it by the
    // mouse's relative movement. A window of no size is ignored.
    void SystemPointerAt(long x, long y, long windowWidth, long windowHeight);

    // The frame's input step: mouse, cursor bounds, the mouse-move message, the key word and Escape.
    void CursorAndKeyboardStep();
    // The Pause key, pausing or resuming once per press.
    void PauseKeyStep();
    // In a mission only: panel slide, screenshot, group keys, the voice camera moves and the camera keys,
    // edges, middle-button drag and wheel (any of the last four ends the voice camera moves).
    void InGameControlStep();
    // The voice camera moves of one frame through the engine's camera: pan (its direction, camera speed),
    // rotate ('f', its amount) and zoom (its direction, camera speed x 0.01); a move the engine refuses
    // (nonzero) ends.
    void VoiceCameraStep();
    // Ends the voice camera moves.
    void ResetVoiceCameraMoves();
    // The window procedure: buttons and characters become GUI messages; close ends the loop.
    void GameWindowProc(const ZWindowEvent& event);

    // With --trace: where each selected unit stands, as "<when> unit <i> at <x> <y> <z>".
    void TraceSelection(const char* when) const;

    SoftwareCursor Cursor;
    ControlState Controls;

private:
    bool CtrlShortcut(long keyWord);
    bool PlainShortcut(long keyWord);
    void CloseEscapePanel();
    void EscapeStep();
    // A manual camera move, which ends the voice camera moves.
    void ManualCameraMove(unsigned char direction, float amount);

    GameContext& m_Game;
    GameFlow& m_Flow;
    // Where the system pointer was last seen over the game's window, as a share of the window's size; taken
    // by the next cursor step.
    struct
    {
        bool Pending = false;
        float X = 0.0f, Y = 0.0f;
    } m_SystemPointer;
};

// A GUI message from and to the active sheet (nothing without one).
void PostGUIMessage(uint32_t type, uint32_t param1, uint32_t param2 = 0);
