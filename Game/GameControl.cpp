/*
 * Turns each frame's mouse, keyboard and window events into pointer movement, GUI messages, engine
 * calls and state switches. CursorAndKeyboardStep settles the pointer first, then offers a changed
 * key word to the shortcuts or passes it to the active sheet, and ends with Escape.
 * InGameControlStep and GameWindowProc use the pointer position that step left behind. The
 * middle-button flag set by the window procedure holds the pointer still and turns mouse movement
 * into camera movement.
 */
#include "GameControl.h"

#include "GameContext.h"
#include "GameFlow.h"
#include "GameKeys.h"

#include "ZWindowMessageQueue.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "core/ZNode.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIRadioButton.h"
#include "scene/ZSceneManager.h"
#include "units/ZUnitTypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr long ShiftBits = 1 | 2;
constexpr long CtrlBits = 4 | 8;
constexpr long EdgeMargin = 6;
constexpr float PanelSlideSeconds = 0.25f;

long RoundHalfUp(float value)
{
    // Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2, where std::lround
    // would give -3.
    return static_cast<long>(std::floor(value + 0.5f));
}

Zavex* Facade()
{
    return Zavex::FindInstance();
}

long CameraMove(unsigned char direction, float amount)
{
    // Without an engine the answer is 0, which VoiceCameraStep takes as an accepted move, so the
    // voice moves stay set.
    Zavex* facade = Facade();
    return facade ? facade->CameraMove(direction, amount) : 0;
}

bool IsSheetActive(const char* name)
{
    ZGUI* active = ZavexGetActiveGUI();
    return active && std::strcmp(active->GetName(), name) == 0;
}
} // namespace

void GameControl::ManualCameraMove(unsigned char direction, float amount)
{
    // The engine's answer is not looked at: a manual move ends the voice moves even when the
    // engine refuses it.
    CameraMove(direction, amount);
    ResetVoiceCameraMoves();
}

// The selection shortcuts with Ctrl; true when the key had one.
bool GameControl::CtrlShortcut(long keyWord)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (!scene)
        return false;
    // The key sits above the low 16 bits and the modifier bits below: key 30 with bit 4 set is 30
    // x 65536 + 4 = 1966084, and the shift gives 30 again.
    const long key = keyWord >> 16;
    const bool add = (keyWord & ShiftBits) != 0;
    ENTID kind;
    switch (key) {
    case KeyA:
        scene->Select(nullptr, true);
        if (m_Game.Trace)
            std::printf("selected %ld units\n", scene->SelectedObjectCount());
        TraceSelection("selected");
        return true;
    case KeyS:
        kind = ENTID_HUMAN;
        break;
    case KeyV:
        kind = ENTID_CAR;
        break;
    case KeyT:
        kind = ENTID_TANK;
        break;
    case KeyC:
        kind = ENTID_AIR;
        break;
    case KeyE:
    case KeyM: {
        // Engineers and medics by their sub-type, added to what stays selected.
        if (!add)
            scene->DeSelect(nullptr);
        // Arrays give the call writable text, which a string literal is not.
        char engineer[] = "Marine_Engineer";
        char medic[] = "Marine_Medic";
        ZavexEngineSelectBySubType(key == KeyE ? engineer : medic, false);
        return true;
    }
    // Leaving here, before the deselection below, keeps the selection when the key has no Ctrl
    // shortcut, and the caller passes the key to the active sheet.
    default:
        return false;
    }
    // Only the keys that set kind get this far. The old selection has to go before the new one is
    // made, unless Shift asks to keep it.
    if (!add)
        scene->DeSelect(nullptr);
    scene->SelectByEntID(kind);
    return true;
}

bool GameControl::PlainShortcut(long keyWord)
{
    // Tab and C count as handled even without an engine, so they never reach the active sheet as
    // typed keys during a mission.
    Zavex* facade = Facade();
    switch (keyWord >> 16) {
    case KeyTab:
        if (facade)
            facade->DisplayObjective();
        return true;
    case KeyC:
        if (facade)
            facade->CameraShowSelected();
        return true;
    case KeyM:
        m_Flow.SelectMapOrCompass(true);
        return true;
    case KeyT:
        m_Flow.SelectMapOrCompass(false);
        return true;
    default:
        return false;
    }
}

void GameControl::CloseEscapePanel()
{
    ShowControl(m_Flow.Panels.EscapePanel, false);
    ZavexEngineShowPause(false);
    m_Game.SwitchGameState(m_Game.PreviousState);
    // Restarting the clock here makes the next measured frame begin at the resume instead of at an
    // earlier call.
    m_Game.Timer.Reset();
}

void GameControl::EscapeStep()
{
    // In a mission, Escape does nothing while the mission-end panel is visible; next it cancels a
    // chosen special option, and only when there is none does it pause and open the escape panel.
    // When paused, it closes that panel and resumes.
    if (!ZavexInputIsKeyUp(KeyEscape))
        return;
    RememberedPanels& panels = m_Flow.Panels;
    const GameState state = m_Game.State;
    if (state == InGame) {
        if (panels.MissionEndPanel && panels.MissionEndPanel->IsVisible())
            return;
        if (ZGUI::SpecialOption != ZSPECIAL_OPTION_NONE && ZGUI::GetPointer() == 1) {
            ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
            return;
        }
        // Escape replaces the key half and the modifier bits stay. The message is posted before
        // the pause, while the state is still InGame.
        Controls.LastKeyWord = (Controls.LastKeyWord & 0xFFFF) | (static_cast<long>(KeyEscape) << 16);
        PostGUIMessage(ZGUIM_KEYPRESSED, 0, static_cast<uint32_t>(Controls.LastKeyWord));
        m_Game.SwitchGameState(Paused);
        m_Flow.EscapeHandler(nullptr);
    } else if (state == Paused) {
        // With a won or lost picture visible, Escape resumes only if the escape panel itself is
        // open and neither the options nor the question sheet is active, so it cannot dismiss a
        // mission's end or act beneath another dialog.
        const bool pictureShown = (panels.WonPicture && panels.WonPicture->IsVisible()) ||
                                  (panels.LostPicture && panels.LostPicture->IsVisible());
        if (!pictureShown)
            CloseEscapePanel();
        else if (panels.EscapePanel && panels.EscapePanel->IsVisible() && !IsSheetActive("options") &&
                 !IsSheetActive("ays"))
            CloseEscapePanel();
    }
}

void SoftwareCursor::Move(long dx, long dy)
{
    // The old position is stored even for a zero move, so Changed() compares exactly one step.
    PreviousX = X;
    PreviousY = Y;
    X += static_cast<float>(dx) * Speed;
    Y += static_cast<float>(dy) * Speed;
    // The upper bound is exclusive: with MaxX 800, a pointer at 790 moved by 20 stops at 799.
    X = X < MinX ? MinX : (X > MaxX - 1.0f ? MaxX - 1.0f : X);
    Y = Y < MinY ? MinY : (Y > MaxY - 1.0f ? MaxY - 1.0f : Y);
}

void SoftwareCursor::SetPosition(float x, float y)
{
    PreviousX = X;
    PreviousY = Y;
    X = x;
    Y = y;
    // Move(0, 0) is called for its clamping, but it also overwrites the previous position with the
    // new one. Going from 100 to 300 would then leave 300 in both, and Changed() would miss the
    // jump; hence the saved values.
    const float keepX = PreviousX, keepY = PreviousY;
    Move(0, 0);
    PreviousX = keepX;
    PreviousY = keepY;
}

void SoftwareCursor::SetBounds(long minX, long minY, long maxX, long maxY)
{
    // New bounds do not move the pointer by themselves; the next Move or SetPosition applies them.
    MinX = static_cast<float>(minX);
    MinY = static_cast<float>(minY);
    MaxX = static_cast<float>(maxX);
    MaxY = static_cast<float>(maxY);
}

long SoftwareCursor::RoundedX() const
{
    return RoundHalfUp(X);
}

long SoftwareCursor::RoundedY() const
{
    return RoundHalfUp(Y);
}

void GameControl::SystemPointerAt(long x, long y, long windowWidth, long windowHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0)
        return;
    // The position is kept as a share of the window because window and game screen may differ in
    // size: x 960 in a window 1920 wide is 0.5, which becomes 400 on a screen 800 wide. A later
    // call before the cursor step replaces an earlier one.
    m_SystemPointer.Pending = true;
    m_SystemPointer.X = static_cast<float>(x) / static_cast<float>(windowWidth);
    m_SystemPointer.Y = static_cast<float>(y) / static_cast<float>(windowHeight);
}

void PostGUIMessage(uint32_t type, uint32_t param1, uint32_t param2)
{
    ZGUI* gui = ZavexGetActiveGUI();
    if (!gui)
        return;
    ZMessage message{type, param1, param2};
    ZMessageServer::GetInstance().PostLocalMessage(message, gui, gui, 0.0f, ZMP_LOW, nullptr, 0);
}

void GameControl::CursorAndKeyboardStep()
{
    GameContext& game = m_Game;
    // During a movie nothing is consumed: a pending pointer position and the last key word wait
    // for the first step after it.
    if (game.State == Movie)
        return;
    const long dx = ZavexInputGetMouseX();
    const long dy = ZavexInputGetMouseY();
    const long width = static_cast<long>(game.ScreenWidth);
    const long height = static_cast<long>(game.ScreenHeight);
    if (game.State == InGame) {
        long bottom = height;
        if (ZGUI::InGameFrame) {
            ZGUI::InGameFrame->Show(true);
            // While a selection is being made the pointer stops above the in-game frame: a frame
            // whose top is at 480 limits it to 479.
            if (ZGUI::selecting) {
                ZRect rect;
                ZGUI::InGameFrame->GetAbsolutePosition(rect);
                bottom = rect.MinY;
            }
        }
        Cursor.SetBounds(0, 0, width, bottom);
    } else {
        if (ZGUI::InGameFrame)
            ZGUI::InGameFrame->Show(false);
        Cursor.SetBounds(0, 0, width, height);
    }
    // Over a window the pointer is where the system's pointer is; injected input (and a pointer outside the
    // window) moves it by the relative motion.
    if (Controls.MiddleButton)
        Cursor.Move(0, 0);
    else if (m_SystemPointer.Pending)
        Cursor.SetPosition(m_SystemPointer.X * static_cast<float>(width),
                           m_SystemPointer.Y * static_cast<float>(height));
    else
        Cursor.Move(dx, dy);
    // Cleared even when the middle button kept the position from being used, so a stale one cannot
    // make the pointer jump later.
    m_SystemPointer.Pending = false;
    if (Zavex* facade = Facade())
        facade->SetCursorPos(static_cast<unsigned long>(Cursor.RoundedX()),
                             static_cast<unsigned long>(Cursor.RoundedY()));
    // The engine gets the position every frame, the active sheet only when it changed.
    if (Cursor.Changed())
        PostGUIMessage(ZGUIM_POINTERMOVED, ZGUIGeometry::PackedPosition(static_cast<int32_t>(Cursor.RoundedX()),
                                                                        static_cast<int32_t>(Cursor.RoundedY())));

    const long keyWord = ZavexInputGetKeyPressed();
    // The whole word is compared, so a modifier going down or up while a key is held counts as a
    // change too.
    if (keyWord != Controls.LastKeyWord) {
        Controls.LastKeyWord = keyWord;
        bool handled = false;
        // Ctrl decides which set of shortcuts is tried, with no falling back: Ctrl+M never selects
        // the map. A key that neither set handles goes to the sheet, while a word with an empty
        // key half is not posted.
        if ((keyWord & CtrlBits) != 0)
            handled = game.State == InGame && CtrlShortcut(keyWord);
        else if (game.State == InGame)
            handled = PlainShortcut(keyWord);
        if (!handled && (keyWord >> 16) != 0)
            PostGUIMessage(ZGUIM_KEYPRESSED, 0, static_cast<uint32_t>(keyWord));
    }
    EscapeStep();
}

void GameControl::PauseKeyStep()
{
    GameContext& game = m_Game;
    // A press toggles once, however many frames the key is held.
    const bool held = ZavexInputIsKey(KeyPause);
    const bool pressed = held && !Controls.PauseHeld;
    // Updated ahead of the returns below, so a key held since a menu or movie does not count as a
    // new press once the mission runs.
    Controls.PauseHeld = held;
    if (game.State != InGame && game.State != Paused)
        return;
    if (!pressed)
        return;
    // The escape panel has its own way out; resuming here would leave it open over a running
    // mission.
    if (m_Flow.Panels.EscapePanel && m_Flow.Panels.EscapePanel->IsVisible())
        return;
    if (game.State == InGame) {
        game.SwitchGameState(Paused);
        ZavexEngineShowPause(true);
    } else {
        game.SwitchGameState(game.PreviousState);
        game.Timer.Reset();
        ZavexEngineShowPause(false);
    }
}

void GameControl::InGameControlStep()
{
    GameContext& game = m_Game;
    if (ZavexInputIsKeyUp(KeyF6) && game.Ingame) {
        // PanelHidden starts at 1, so the first press moves the sheet to offset 0 and the second
        // one moves it by PanelSlideDistance.
        Controls.PanelHidden = !Controls.PanelHidden;
        game.Ingame->Move(0, Controls.PanelHidden ? game.PanelSlideDistance : 0, PanelSlideSeconds);
    }
    if (ZavexInputIsKeyUp(KeyF10))
        ZavexEngineScreenShot();
    // Groups 0 to 9 on the main row's 1 to 0, while a key is down: with Ctrl made from the selection, else
    // selected; with Alt the group is then disbanded as well (so Alt selects it first).
    const bool ctrl = ZavexInputIsKey(KeyLeftCtrl) || ZavexInputIsKey(KeyRightCtrl);
    // The loop relies on the ten key codes being consecutive from KeyOne on.
    for (int group = 0; group < 10; ++group) {
        if (!ZavexInputIsKey(static_cast<unsigned char>(KeyOne + group)))
            continue;
        if (ctrl)
            ZavexEngineCreateGroup(group);
        else
            ZavexEngineSelectGroup(group);
    }
    if (ZavexInputIsKey(KeyLeftAlt) || ZavexInputIsKey(KeyRightAlt)) {
        for (int group = 0; group < 10; ++group) {
            if (ZavexInputIsKey(static_cast<unsigned char>(KeyOne + group)))
                ZavexEngineDisbandGroup(group);
        }
    }
    // The voice moves run before the manual controls, so a manual move in this frame ends them
    // from the next frame on.
    VoiceCameraStep();
    const float speed = Controls.CameraSpeed;
    // These two keys call the engine directly and so leave the voice moves running, unlike the
    // controls further down. At camera speed 17 the amount is 0.17.
    if (ZavexInputIsKey(KeyPeriod))
        CameraMove('q', speed * 0.01f);
    else if (ZavexInputIsKey(KeyComma))
        CameraMove('q', -speed * 0.01f);
    const long dx = ZavexInputGetMouseX();
    // A drag of 12 to the right gives -0.12; Shift changes which camera move it drives.
    if (Controls.MiddleButton && dx != 0) {
        const bool shift = ZavexInputIsKey(KeyLeftShift) || ZavexInputIsKey(KeyRightShift);
        ManualCameraMove(shift ? 'q' : 'f', static_cast<float>(-dx) * 0.01f);
    }
    // Reaching the screen's edge while a selection is being made must not move the camera.
    if (!ZGUI::selecting) {
        const long x = Cursor.RoundedX();
        const long y = Cursor.RoundedY();
        // On a screen 600 high the edges are y below 6 and y above 594. Each direction is tested
        // on its own, so a corner moves the camera both ways, while a key and its edge together
        // still count once.
        if (ZavexInputIsKey(KeyUp) || y < EdgeMargin)
            ManualCameraMove('w', speed);
        if (ZavexInputIsKey(KeyDown) || y > static_cast<long>(game.ScreenHeight) - EdgeMargin)
            ManualCameraMove('s', speed);
        if (ZavexInputIsKey(KeyLeft) || x < EdgeMargin)
            ManualCameraMove('d', speed);
        if (ZavexInputIsKey(KeyRight) || x > static_cast<long>(game.ScreenWidth) - EdgeMargin)
            ManualCameraMove('a', speed);
    }
    if (ZavexInputIsWheelUp())
        ManualCameraMove('t', speed * 0.13f);
    if (ZavexInputIsWheelDown())
        ManualCameraMove('g', speed * 0.13f);
}

void GameControl::VoiceCameraStep()
{
    const float speed = Controls.CameraSpeed;
    // Each voice move ends on its own: a refused pan leaves the rotation and the zoom running.
    if (Controls.VoicePan && CameraMove(Controls.VoicePanDirection, speed) != 0)
        Controls.VoicePan = false;
    if (Controls.VoiceRotate && CameraMove('f', Controls.VoiceRotateAmount) != 0)
        Controls.VoiceRotate = false;
    if (Controls.VoiceZoom && CameraMove(Controls.VoiceZoomDirection, speed * 0.01f) != 0)
        Controls.VoiceZoom = false;
}

void GameControl::ResetVoiceCameraMoves()
{
    Controls.VoicePan = false;
    Controls.VoiceZoom = false;
    Controls.VoiceRotate = false;
}

void GameControl::GameWindowProc(const ZWindowEvent& event)
{
    // Messages carry the game pointer's position from the last cursor step, not a position from
    // the window event.
    const uint32_t position =
        ZGUIGeometry::PackedPosition(static_cast<int32_t>(Cursor.RoundedX()), static_cast<int32_t>(Cursor.RoundedY()));
    switch (event.Kind) {
    case ZWindowEventKind::LeftButtonDown:
        PostGUIMessage(ZGUIM_LEFTPRESS, position);
        break;
    case ZWindowEventKind::LeftButtonUp:
        // The release that follows a double click is swallowed: down, up, double click, up reaches
        // the sheet as press, release, double click.
        if (Controls.DoubleClick)
            Controls.DoubleClick = false;
        else
            PostGUIMessage(ZGUIM_LEFTRELEASE, position);
        break;
    case ZWindowEventKind::LeftDoubleClick:
        Controls.DoubleClick = true;
        PostGUIMessage(ZGUIM_LEFTDOUBLECLICK, position);
        break;
    case ZWindowEventKind::RightButtonDown:
        // With a special option chosen, the right button only cancels it. The press is remembered
        // so that its release clears the option and neither half of the click reaches the sheet.
        if (ZGUI::SpecialOption != ZSPECIAL_OPTION_NONE && ZGUI::GetPointer() == 1)
            Controls.RightPress = true;
        else
            PostGUIMessage(ZGUIM_RIGHTPRESS, position);
        break;
    case ZWindowEventKind::RightButtonUp:
        if (Controls.RightPress)
            ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
        else
            PostGUIMessage(ZGUIM_RIGHTRELEASE, position);
        Controls.RightPress = false;
        break;
    case ZWindowEventKind::MiddleButtonDown:
        Controls.MiddleButton = true;
        break;
    case ZWindowEventKind::MiddleButtonUp:
        Controls.MiddleButton = false;
        break;
    case ZWindowEventKind::Character:
        PostGUIMessage(ZGUIM_CHARACTER, event.Value);
        break;
    case ZWindowEventKind::Close:
        // The quit message ends a movie's loop as well as the main loop.
        m_Game.QuitRequested = true;
        ZWindowMessageQueue::Get().Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
        break;
    case ZWindowEventKind::Activate:
        m_Game.WindowActive = event.Value != 0;
        break;
    default:
        break;
    }
}

void GameControl::TraceSelection(const char* when) const
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (!scene || !m_Game.Trace)
        return;
    for (long i = 0; i < scene->SelectedObjectCount(); ++i) {
        auto* node = dynamic_cast<ZNode*>(scene->GetSelectedObject(i));
        // A selected object that is no ZNode is passed over but keeps its number, so the printed
        // indices can have gaps.
        if (!node)
            continue;
        const ZVector3& at = node->GetPosition();
        std::printf("%s unit %ld at %.1f %.1f %.1f\n", when, i, at.x, at.y, at.z);
    }
}
