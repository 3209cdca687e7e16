#include "GameControl.h"

#include "GameFlow.h"
#include "GameLoop.h"

#include "ZScanCodes.h"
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
#include "gui/ZGUIRadioButton.h"
#include "scene/ZSceneManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// DirectInput scan codes the game reads.
enum : uint8_t
{
    KeyEscape = 0x01,
    KeyTab = 0x0F,
    KeyT = 0x14,
    KeyE = 0x12,
    KeyA = 0x1E,
    KeyS = 0x1F,
    KeyC = 0x2E,
    KeyV = 0x2F,
    KeyM = 0x32,
    KeyComma = 0x33,
    KeyPeriod = 0x34,
    KeyLeftShift = 0x2A,
    KeyRightShift = 0x36,
    KeyLeftCtrl = 0x1D,
    KeyRightCtrl = 0x9D,
    KeyLeftAlt = 0x38,
    KeyRightAlt = 0xB8,
    KeyOne = 0x02, // the main row's 1 to 0 are 0x02 to 0x0B
    KeyF6 = 0x40,
    KeyF10 = 0x44,
    KeyPause = 0xC5,
    KeyUp = 0xC8,
    KeyDown = 0xD0,
    KeyLeft = 0xCB,
    KeyRight = 0xCD,
};
constexpr long ShiftBits = 1 | 2;
constexpr long CtrlBits = 4 | 8;
constexpr long EdgeMargin = 6;
constexpr float PanelSlideSeconds = 0.25f;

SoftwareCursor g_cursor;
ControlState g_controls;

// Where the system pointer was last seen over the game's window, as a share of the window's size; taken by
// the next cursor step.
struct
{
    bool Pending = false;
    float X = 0.0f, Y = 0.0f;
} g_systemPointer;

long RoundHalfUp(float value)
{
    return static_cast<long>(std::floor(value + 0.5f));
}

Zavex* Facade()
{
    return Zavex::FindInstance();
}

long CameraMove(unsigned char direction, float amount)
{
    Zavex* facade = Facade();
    return facade ? facade->CameraMove(direction, amount) : 0;
}

// A manual camera move, which ends the voice camera moves.
void ManualCameraMove(unsigned char direction, float amount)
{
    CameraMove(direction, amount);
    ResetVoiceCameraMoves();
}

bool IsSheetActive(const char* name)
{
    ZGUI* active = ZavexGetActiveGUI();
    return active && std::strcmp(active->GetName(), name) == 0;
}

// The selection shortcuts with Ctrl; true when the key had one.
bool CtrlShortcut(long keyWord)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (!scene)
        return false;
    const long key = keyWord >> 16;
    const bool add = (keyWord & ShiftBits) != 0;
    ENTID kind;
    switch (key) {
    case KeyA:
        scene->Select(nullptr, true);
        if (Game().Trace)
            std::printf("selected %ld units\n", scene->SelectedObjectCount());
        TraceSelection("selected");
        return true;
    case KeyS:
        kind = static_cast<ENTID>(1);
        break;
    case KeyV:
        kind = static_cast<ENTID>(2);
        break;
    case KeyT:
        kind = static_cast<ENTID>(3);
        break;
    case KeyC:
        kind = static_cast<ENTID>(4);
        break;
    case KeyE:
    case KeyM: {
        // Engineers and medics by their sub-type, added to what stays selected.
        if (!add)
            scene->DeSelect(nullptr);
        char engineer[] = "Marine_Engineer";
        char medic[] = "Marine_Medic";
        ZavexEngineSelectBySubType(key == KeyE ? engineer : medic, false);
        return true;
    }
    default:
        return false;
    }
    if (!add)
        scene->DeSelect(nullptr);
    scene->SelectByEntID(kind);
    return true;
}

bool PlainShortcut(long keyWord)
{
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
        SelectMapOrCompass(true);
        return true;
    case KeyT:
        SelectMapOrCompass(false);
        return true;
    default:
        return false;
    }
}

void CloseEscapePanel()
{
    ShowControl(Panels().EscapePanel, false);
    ZavexEngineShowPause(false);
    SwitchGameState(Game().PreviousState);
    FrameTimerReset();
}

void EscapeStep()
{
    if (!ZavexInputIsKeyUp(KeyEscape))
        return;
    RememberedPanels& panels = Panels();
    const GameState state = Game().State;
    if (state == InGame) {
        if (panels.MissionEndPanel && panels.MissionEndPanel->IsVisible())
            return;
        if (ZGUI::SpecialOption != ZSPECIAL_OPTION_NONE && ZGUI::GetPointer() == 1) {
            ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
            return;
        }
        g_controls.LastKeyWord = (g_controls.LastKeyWord & 0xFFFF) | (static_cast<long>(KeyEscape) << 16);
        PostGUIMessage(ZGUIM_KEYPRESSED, 0, static_cast<uint32_t>(g_controls.LastKeyWord));
        SwitchGameState(Paused);
        EscapeHandler(nullptr);
    } else if (state == Paused) {
        const bool pictureShown = (panels.WonPicture && panels.WonPicture->IsVisible()) ||
                                  (panels.LostPicture && panels.LostPicture->IsVisible());
        if (!pictureShown)
            CloseEscapePanel();
        else if (panels.EscapePanel && panels.EscapePanel->IsVisible() && !IsSheetActive("options") &&
                 !IsSheetActive("ays"))
            CloseEscapePanel();
    }
}
} // namespace

void SoftwareCursor::Move(long dx, long dy)
{
    PreviousX = X;
    PreviousY = Y;
    X += static_cast<float>(dx) * Speed;
    Y += static_cast<float>(dy) * Speed;
    X = X < MinX ? MinX : (X > MaxX - 1.0f ? MaxX - 1.0f : X);
    Y = Y < MinY ? MinY : (Y > MaxY - 1.0f ? MaxY - 1.0f : Y);
}

void SoftwareCursor::SetPosition(float x, float y)
{
    PreviousX = X;
    PreviousY = Y;
    X = x;
    Y = y;
    const float keepX = PreviousX, keepY = PreviousY;
    Move(0, 0);
    PreviousX = keepX;
    PreviousY = keepY;
}

void SoftwareCursor::SetBounds(long minX, long minY, long maxX, long maxY)
{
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

SoftwareCursor& Cursor()
{
    return g_cursor;
}

ControlState& Controls()
{
    return g_controls;
}

void ResetControls()
{
    g_cursor = SoftwareCursor();
    g_controls = ControlState();
    g_systemPointer.Pending = false;
}

void SystemPointerAt(long x, long y, long windowWidth, long windowHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0)
        return;
    g_systemPointer.Pending = true;
    g_systemPointer.X = static_cast<float>(x) / static_cast<float>(windowWidth);
    g_systemPointer.Y = static_cast<float>(y) / static_cast<float>(windowHeight);
}

uint32_t PackPosition(long x, long y)
{
    return (static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) & 0xFFFFu) << 16;
}

void PostGUIMessage(uint32_t type, uint32_t param1, uint32_t param2)
{
    ZGUI* gui = ZavexGetActiveGUI();
    if (!gui)
        return;
    ZMessage message{type, param1, param2};
    ZMessageServer::GetInstance().PostLocalMessage(message, gui, gui, 0.0f, ZMP_LOW, nullptr, 0);
}

void CursorAndKeyboardStep()
{
    GameProgram& game = Game();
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
            if (ZGUI::selecting) {
                ZRect rect;
                ZGUI::InGameFrame->GetAbsolutePosition(rect);
                bottom = rect.MinY;
            }
        }
        g_cursor.SetBounds(0, 0, width, bottom);
    } else {
        if (ZGUI::InGameFrame)
            ZGUI::InGameFrame->Show(false);
        g_cursor.SetBounds(0, 0, width, height);
    }
    // Over a window the pointer is where the system's pointer is; injected input (and a pointer outside the
    // window) moves it by the relative motion.
    if (g_controls.MiddleButton)
        g_cursor.Move(0, 0);
    else if (g_systemPointer.Pending)
        g_cursor.SetPosition(g_systemPointer.X * static_cast<float>(width),
                             g_systemPointer.Y * static_cast<float>(height));
    else
        g_cursor.Move(dx, dy);
    g_systemPointer.Pending = false;
    if (Zavex* facade = Facade())
        facade->SetCursorPos(static_cast<unsigned long>(g_cursor.RoundedX()),
                             static_cast<unsigned long>(g_cursor.RoundedY()));
    if (g_cursor.Changed())
        PostGUIMessage(ZGUIM_POINTERMOVED, PackPosition(g_cursor.RoundedX(), g_cursor.RoundedY()));

    const long keyWord = ZavexInputGetKeyPressed();
    if (keyWord != g_controls.LastKeyWord) {
        g_controls.LastKeyWord = keyWord;
        bool handled = false;
        if ((keyWord & CtrlBits) != 0)
            handled = game.State == InGame && CtrlShortcut(keyWord);
        else if (game.State == InGame)
            handled = PlainShortcut(keyWord);
        if (!handled && (keyWord >> 16) != 0)
            PostGUIMessage(ZGUIM_KEYPRESSED, 0, static_cast<uint32_t>(keyWord));
    }
    EscapeStep();
}

void PauseKeyStep()
{
    GameProgram& game = Game();
    // A press toggles once, however many frames the key is held.
    const bool held = ZavexInputIsKey(KeyPause);
    const bool pressed = held && !g_controls.PauseHeld;
    g_controls.PauseHeld = held;
    if (game.State != InGame && game.State != Paused)
        return;
    if (!pressed)
        return;
    if (Panels().EscapePanel && Panels().EscapePanel->IsVisible())
        return;
    if (game.State == InGame) {
        SwitchGameState(Paused);
        ZavexEngineShowPause(true);
    } else {
        SwitchGameState(game.PreviousState);
        FrameTimerReset();
        ZavexEngineShowPause(false);
    }
}

void InGameControlStep()
{
    GameProgram& game = Game();
    if (ZavexInputIsKeyUp(KeyF6) && game.Ingame) {
        g_controls.PanelHidden = !g_controls.PanelHidden;
        game.Ingame->Move(0, g_controls.PanelHidden ? game.PanelSlideDistance : 0, PanelSlideSeconds);
    }
    if (ZavexInputIsKeyUp(KeyF10))
        ZavexEngineScreenShot();
    // Groups 0 to 9 on the main row's 1 to 0, while a key is down: with Ctrl made from the selection, else
    // selected; with Alt the group is then disbanded as well (so Alt selects it first).
    const bool ctrl = ZavexInputIsKey(KeyLeftCtrl) || ZavexInputIsKey(KeyRightCtrl);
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
    VoiceCameraStep();
    const float speed = g_controls.CameraSpeed;
    if (ZavexInputIsKey(KeyPeriod))
        CameraMove('q', speed * 0.01f);
    else if (ZavexInputIsKey(KeyComma))
        CameraMove('q', -speed * 0.01f);
    const long dx = ZavexInputGetMouseX();
    if (g_controls.MiddleButton && dx != 0) {
        const bool shift = ZavexInputIsKey(KeyLeftShift) || ZavexInputIsKey(KeyRightShift);
        ManualCameraMove(shift ? 'q' : 'f', static_cast<float>(-dx) * 0.01f);
    }
    if (!ZGUI::selecting) {
        const long x = g_cursor.RoundedX();
        const long y = g_cursor.RoundedY();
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

void VoiceCameraStep()
{
    const float speed = g_controls.CameraSpeed;
    if (g_controls.VoicePan && CameraMove(g_controls.VoicePanDirection, speed) != 0)
        g_controls.VoicePan = false;
    if (g_controls.VoiceRotate && CameraMove('f', g_controls.VoiceRotateAmount) != 0)
        g_controls.VoiceRotate = false;
    if (g_controls.VoiceZoom && CameraMove(g_controls.VoiceZoomDirection, speed * 0.01f) != 0)
        g_controls.VoiceZoom = false;
}

void ResetVoiceCameraMoves()
{
    g_controls.VoicePan = false;
    g_controls.VoiceZoom = false;
    g_controls.VoiceRotate = false;
}

void GameWindowProc(const ZWindowEvent& event)
{
    const uint32_t position = PackPosition(g_cursor.RoundedX(), g_cursor.RoundedY());
    switch (event.Kind) {
    case ZWindowEventKind::LeftButtonDown:
        PostGUIMessage(ZGUIM_LEFTPRESS, position);
        break;
    case ZWindowEventKind::LeftButtonUp:
        if (g_controls.DoubleClick)
            g_controls.DoubleClick = false;
        else
            PostGUIMessage(ZGUIM_LEFTRELEASE, position);
        break;
    case ZWindowEventKind::LeftDoubleClick:
        g_controls.DoubleClick = true;
        PostGUIMessage(ZGUIM_LEFTDOUBLECLICK, position);
        break;
    case ZWindowEventKind::RightButtonDown:
        if (ZGUI::SpecialOption != ZSPECIAL_OPTION_NONE && ZGUI::GetPointer() == 1)
            g_controls.RightPress = true;
        else
            PostGUIMessage(ZGUIM_RIGHTPRESS, position);
        break;
    case ZWindowEventKind::RightButtonUp:
        if (g_controls.RightPress)
            ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
        else
            PostGUIMessage(ZGUIM_RIGHTRELEASE, position);
        g_controls.RightPress = false;
        break;
    case ZWindowEventKind::MiddleButtonDown:
        g_controls.MiddleButton = true;
        break;
    case ZWindowEventKind::MiddleButtonUp:
        g_controls.MiddleButton = false;
        break;
    case ZWindowEventKind::Character:
        PostGUIMessage(ZGUIM_CHARACTER, event.Value);
        break;
    case ZWindowEventKind::Close:
        // The quit message ends a movie's loop as well as the main loop.
        Game().QuitRequested = true;
        ZWindowMessageQueue::Get().Post(ZWindowMessage{ZWindowMessageKind::Quit, 0, 0, 0, 0});
        break;
    case ZWindowEventKind::Activate:
        Game().WindowActive = event.Value != 0;
        break;
    default:
        break;
    }
}

void TraceSelection(const char* when)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    if (!scene || !Game().Trace)
        return;
    for (long i = 0; i < scene->SelectedObjectCount(); ++i) {
        auto* node = dynamic_cast<ZNode*>(scene->GetSelectedObject(i));
        if (!node)
            continue;
        const ZVector3& at = node->GetPosition();
        std::printf("%s unit %ld at %.1f %.1f %.1f\n", when, i, at.x, at.y, at.z);
    }
}
