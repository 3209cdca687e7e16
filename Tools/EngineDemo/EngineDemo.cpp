// EngineDemo [--level FILE] [--frames N] [--order move]: the engine's life cycle from the command line,
// headless.
//
// Starts the engine through the flat API in full-screen mode with no window (the render plug-in makes its
// own headless window), loads the level (default: the demo level Data/Levels/main.map under the engine's
// root, two folders above this program), draws the frames (default 10) on the recording device, shuts down
// and prints what was drawn. Errors go to standard error as they happen. Exit status 0 when the engine
// started and the level loaded without an error; 1 for a bad command line or an engine that did not start;
// 2 when the level did not load or its scripts failed.
// The level is a file, or the name of a demo level (battle: Data/Levels/battle.map under the root). Every
// frame runs the game as the game program does (messages, then the scene with its units) at 30 frames a
// second, so the units of a level move, search for enemies and fight.
// With --order move every unit of the player "US" is ordered across the map (as the GUI's move does: the unit
// to itself, priority 2) before the frames run (150 of them unless --frames says otherwise: a unit first
// waits for its path), and the units' positions and health are printed before and after. --units prints
// them without an order.
//
// The render plug-in makes its own window: OpenGL when a display is there or ZAVEX_RENDER_DEVICE=opengl,
// else the headless recording device. The level is lit by its own sun (its time of day); the demo gives the
// device a shadow map when the configuration names none. Esc or q in the window ends the demo (in play
// mode Esc only: there Q spins the camera). Further options:
//   --screenshot FILE  after the last frame, writes it as a PNG (OpenGL only)
//   --fade F           draws the fade quad at factor F (0 none, 1 black)
//   --moving-sun       turns the sun around the sky, one turn in 20 seconds of game time
//   --until-closed     draws until the window is closed or a quit key is pressed (--frames counts nothing)
//   --shadow-map N     the shadow map's size (default 1024; 0 none)
//   --seed N           starts the engine's random generator at N and finds paths on the main thread, so
//                      that a run repeats exactly (the same seed, the same fight)
//   --press N:KEY      before frame N, queues a press of KEY (an SDL key name, e.g. Escape or Q) in the
//                      window's events as the window system would: a scripted run's key
//   --play             the in-game control (DemoControl): select with the mouse, order with a right click,
//                      move the camera with the keys; with --until-closed a person plays in the window
//   --input SCRIPT     (implies --play) window-system events injected at given frames, e.g.
//                      "10:drag:300,200,500,400;20:rclick:600,300"; prints the selection after the last frame
//   --special NAME     calls the level's special option NAME (e.g. reinforcement) before the first frame, as
//                      its button does, and runs the game's clock of special options every frame
// After the load the demo prints what the level set up ("level state:": weather, special options, water
// surfaces, reinforcements waiting); after the frames, over rain, how many drops the last frame showed.
#include "DemoControl.h"
#include "ZD3DRecordingDevice.h"
#include "ZGLDevice.h"
#include "ZRand.h"
#include "ZRenderPluginDevice.h"
#include "ZRenderPluginDriver.h"
#include "ZWindowMessageQueue.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "render/ZCamera.h"
#include "render/ZLevelOptions.h"
#include "render/ZRain.h"
#include "render/ZRainSeed.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZPlayer.h"
#include "units/ZWater.h"
#include "world/ZMap.h"
#include "world/ZPathManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The height of the middle of a soldier's body over its feet.
constexpr float BodyMiddle = 0.9f;

// Every unit's place and health; over a window (window not null) also where it shows.
void PrintUnits(ZSceneManager& scene, const char* when, ZRenderWindow* window)
{
    for (long p = 0; p < scene.GetNumPlayers(); ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        for (long i = 0; player && i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit)
                continue;
            const ZVector3& at = unit->GetPosition();
            std::printf("%s: %s unit %ld at (%.2f, %.2f) health %d", when, player->GetName(), i, at.x, at.z,
                        static_cast<int>(unit->GetHealth()));
            // Over a window: where the middle of the soldier's body lands in the picture.
            ZVector3 screen;
            if (window)
                window->Project(at + ZVector3(0.0f, BodyMiddle, 0.0f), screen);
            if (window && screen.z > 0.0f && screen.z < 1.0f)
                std::printf(" on screen (%.0f, %.0f)", screen.x, screen.y);
            std::printf("\n");
        }
    }
}

void OrderMove(ZSceneManager& scene)
{
    for (long p = 0; p < scene.GetNumPlayers(); ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        if (!player || std::strcmp(player->GetName(), "US") != 0)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit)
                continue;
            ZMessage message{12, 0, 2};
            _ZEUnitCommandData record(nullptr, ZVector3(40.5f + 2.0f * static_cast<float>(i), 0.0f, 44.5f));
            ZMessageServer::GetInstance().PostLocalMessage(message, unit, unit, 0.0f, ZMP_LOW, record);
        }
    }
}

// The special options by the names --special takes (the words of their buttons).
struct SpecialOptionName
{
    const char* Name;
    const char* Shown;
    ZSPECIAL_OPTION Option;
};
constexpr SpecialOptionName SpecialOptionNames[] = {
    {"airstrike", "air strike", AirStrike},
    {"artillery", "artillery strike", Artillery},
    {"laserbomb", "laser bomb", LaserBomb},
    {"satellite", "satellite reconnaissance", SatelliteReconnaissance},
    {"specialforces", "special force team", Special_forces},
    {"reinforcement", "reinforcement", Reinforcement},
    {"intelligence", "intelligence activity", IntelligenceActivity},
    {"missile", "long range missile", long_range_missile},
};

// What the level's map script set up besides its units: weather, special options, water, reinforcements.
void PrintLevelState(ZSceneManager& scene)
{
    const uint32_t weather = Zavex::GetInstance().GetWeather();
    const struct
    {
        uint32_t Flag;
        const char* Name;
    } weathers[] = {{ZWEATHER_SUN, "sun"},
                    {ZWEATHER_RAIN, "rain"},
                    {ZWEATHER_FOG, "fog"},
                    {ZWEATHER_CLOUDS, "clouds"},
                    {ZWEATHER_THUNDER, "thunder"}};
    std::string weatherText;
    for (const auto& w : weathers) {
        if (weather & w.Flag)
            weatherText += std::string(weatherText.empty() ? "" : " ") + w.Name;
    }
    std::string options;
    for (const SpecialOptionName& entry : SpecialOptionNames) {
        if (ZavexSpecialOptionsIsEnabled(entry.Option))
            options += std::string(options.empty() ? "" : ", ") + entry.Shown;
    }
    long water = 0;
    for (long i = 0; i < scene.GetNumUpdEnt(); ++i)
        water += dynamic_cast<ZWater*>(scene.GetUpdEnt(i)) ? 1 : 0;
    std::printf("level state: weather %s; special options: %s; water surfaces: %ld; reinforcements waiting: %ld\n",
                weatherText.empty() ? "none" : weatherText.c_str(), options.empty() ? "none" : options.c_str(), water,
                scene.GetReinforcementCount());
}

// How many of the rain's drops land inside the active window's picture, in front of the camera.
long RainDropsInView(ZSceneManager& scene)
{
    ZRenderWindow* window = Global ? Global->ActiveWindow : nullptr;
    const ZRain* rain = scene.GetRain();
    if (!window || !rain->GetDrops())
        return 0;
    const float width = static_cast<float>(ZavexGetScreenWidth());
    const float height = static_cast<float>(ZavexGetScreenHeight());
    long inView = 0;
    for (int32_t i = 0; i < rain->GetDropCount(); ++i) {
        ZVector3 screen;
        window->Project(rain->GetDrops()[i], screen);
        if (screen.z > 0.0f && screen.z < 1.0f && screen.x >= 0.0f && screen.x < width && screen.y >= 0.0f &&
            screen.y < height)
            ++inView;
    }
    return inView;
}

const char Usage[] = "usage: EngineDemo [--level FILE|NAME] [--frames N] [--order move] [--units]\n"
                     "  --level FILE  the level to load (default: Data/Levels/main.map under the root);\n"
                     "                a bare NAME is the demo level Data/Levels/NAME.map\n"
                     "  --frames N    frames to draw, 0 to 100000 (default: 10, with --order 150)\n"
                     "  --order move  order the units of the player US across the map first\n"
                     "  --units       print every unit's place and health before and after\n"
                     "  --seed N      start the random generator at N (0 to 2147483647): the same seed,\n"
                     "                the same run\n"
                     "  --press N:KEY queue a press of KEY (an SDL key name) in the window before frame N\n"
                     "  --screenshot FILE, --fade F, --moving-sun, --until-closed, --shadow-map N\n"
                     "                over OpenGL: save the last frame, fade to black, turn the sun, draw\n"
                     "                until the window closes, size the shadow map\n"
                     "  --play        select, order and move the camera with the mouse and keys\n"
                     "  --input SCRIPT  (with --play) inject window events: frame:action:numbers;...\n"
                     "  --special NAME  call the level's special option NAME first (airstrike, artillery,\n"
                     "                laserbomb, satellite, specialforces, reinforcement, intelligence, missile)\n"
                     "  --help        this text\n";

// A level argument: a bare name (no folder, no extension) is a demo level under the root.
std::string LevelPath(const char* value)
{
    const std::string text = value;
    if (text.find_first_of("/\\.") != std::string::npos)
        return text;
    return std::string(ZFileSystem::Root()) + "Data/Levels/" + text + ".map";
}

// A whole decimal number in [low, high], nothing else.
bool ParseCount(const char* text, long low, long high, long& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}
} // namespace

namespace {
// The sun's direction (towards the sun) at a time: around the sky at a fixed height.
ZVector3 SunAt(double seconds)
{
    const double angle = seconds * 2.0 * 3.14159265358979 / 20.0;
    ZVector3 direction(static_cast<float>(std::cos(angle)) * 0.6f, 0.8f, static_cast<float>(std::sin(angle)) * 0.6f);
    direction.Normalize();
    return direction;
}

// The window a person sees, or null when drawing headless.
ZRenderWindow* OnScreenWindow()
{
    const bool headless = dynamic_cast<ZD3DRecordingDevice*>(static_cast<IDirect3DDevice9*>(ZRenderDevice::Device));
    return Global && !headless ? Global->ActiveWindow : nullptr;
}

// Queues a press of the SDL key KEY in the window's events, as the window system would.
bool PressKey(SDL_Scancode code)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    if (SDL_Window* focus = SDL_GetKeyboardFocus())
        event.key.windowID = SDL_GetWindowID(focus);
    return SDL_PushEvent(&event) == 1;
}

// Esc or q (the engine's key codes) held in the window; in play mode Esc only, Q being a camera key there.
// Reads the input first unless the in-game control already read it this frame (a second read would take the
// mouse's movement away from it).
bool QuitKeyDown(bool play)
{
    constexpr unsigned char KeyEscape = 0x01;
    constexpr unsigned char KeyQ = 0x10;
    if (!play)
        ZavexInputUpdate();
    return ZavexInputIsKey(KeyEscape) || (!play && ZavexInputIsKey(KeyQ));
}

// --seed's value, the seed the rain takes in a seeded run.
uint32_t g_seed = 0;

uint32_t Seed()
{
    return g_seed;
}
} // namespace

int main(int argc, char** argv)
{
    std::string level = std::string(ZFileSystem::Root()) + "Data/Levels/main.map";
    long frames = 10;
    bool framesGiven = false;
    bool orderMove = false;
    bool printUnits = false;
    std::string screenshot;
    float fade = 0.0f;
    bool movingSun = false;
    bool untilClosed = false;
    long shadowMap = 1024;
    long seed = -1;
    bool play = false;
    DemoControl control;
    long pressFrame = -1;
    SDL_Scancode pressKey = SDL_SCANCODE_UNKNOWN;
    ZSPECIAL_OPTION special = ZSPECIAL_OPTION_NONE;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--help" || option == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (option == "--level" && value) {
            level = LevelPath(value);
            ++i;
        } else if (option == "--units") {
            printUnits = true;
        } else if (option == "--order" && value && std::strcmp(value, "move") == 0) {
            orderMove = true;
            ++i;
        } else if (option == "--screenshot" && value) {
            screenshot = value;
            ++i;
        } else if (option == "--fade" && value) {
            fade = static_cast<float>(std::atof(value));
            ++i;
        } else if (option == "--play") {
            play = true;
        } else if (option == "--input" && value) {
            play = true;
            if (!control.SetScript(value))
                return 1;
            ++i;
        } else if (option == "--moving-sun") {
            movingSun = true;
        } else if (option == "--until-closed") {
            untilClosed = true;
        } else if (option == "--shadow-map" && value) {
            if (!ParseCount(value, 0, 4096, shadowMap)) {
                std::fprintf(stderr, "EngineDemo: --shadow-map wants a whole number from 0 to 4096, not \"%s\"\n",
                             value);
                return 1;
            }
            ++i;
        } else if (option == "--seed" && value) {
            if (!ParseCount(value, 0, 2147483647L, seed)) {
                std::fprintf(stderr, "EngineDemo: --seed wants a whole number from 0 to 2147483647, not \"%s\"\n",
                             value);
                return 1;
            }
            ++i;
        } else if (option == "--press" && value) {
            const char* colon = std::strchr(value, ':');
            const std::string frame = colon ? std::string(value, colon) : std::string();
            pressKey = colon ? SDL_GetScancodeFromName(colon + 1) : SDL_SCANCODE_UNKNOWN;
            if (!ParseCount(frame.c_str(), 0, 100000, pressFrame) || pressKey == SDL_SCANCODE_UNKNOWN) {
                std::fprintf(stderr, "EngineDemo: --press wants FRAME:KEY (an SDL key name), not \"%s\"\n", value);
                return 1;
            }
            ++i;
        } else if (option == "--special" && value) {
            for (const SpecialOptionName& entry : SpecialOptionNames) {
                if (std::strcmp(value, entry.Name) == 0)
                    special = entry.Option;
            }
            if (special == ZSPECIAL_OPTION_NONE) {
                std::fprintf(stderr, "EngineDemo: --special wants a special option's name (see --help), not \"%s\"\n",
                             value);
                return 1;
            }
            ++i;
        } else if (option == "--frames" && value) {
            if (!ParseCount(value, 0, 100000, frames)) {
                std::fprintf(stderr, "EngineDemo: --frames wants a whole number from 0 to 100000, not \"%s\"\n", value);
                return 1;
            }
            framesGiven = true;
            ++i;
        } else {
            const bool known = option == "--level" || option == "--frames" || option == "--order" ||
                               option == "--screenshot" || option == "--fade" || option == "--shadow-map" ||
                               option == "--seed" || option == "--input" || option == "--press" ||
                               option == "--special";
            std::fprintf(stderr, "EngineDemo: %s \"%s\"\n%s", known ? "missing value for" : "unknown option", argv[i],
                         Usage);
            return 1;
        }
    }

    // The rain, made with the engine, reseeds the generator: from the seed in a seeded run.
    if (seed >= 0) {
        g_seed = static_cast<uint32_t>(seed);
        ZRainSetSeedSource(&Seed);
    }
    if (ZavexEngineInit(0, 1, nullptr, false) != 0) {
        std::fprintf(stderr, "EngineDemo: the engine did not start (no render plug-in?)\n");
        ZavexEngineRelease();
        return 1;
    }
    std::printf("engine started: root %s, screen %lux%lu\n", ZFileSystem::Root(), ZavexGetScreenWidth(),
                ZavexGetScreenHeight());
    // The render plug-in's driver is this program's own render driver class (the same code, loaded as a
    // plug-in), so its device can be given a shadow map here.
    if (auto* driver = static_cast<ZRenderPluginDriver*>(Global ? Global->RenderDriver : nullptr);
        driver && driver->GetDevice() && !driver->GetDevice()->GetShadowMap() && shadowMap > 0)
        driver->GetDevice()->CreateShadowMap(static_cast<unsigned long>(shadowMap));
    if (seed >= 0) {
        ZSRand(static_cast<unsigned int>(seed));
        ZPathManager::GetInstance().SetThreadless(true);
    }
    if (play) {
        DemoControl::RegisterCallbacks();
        ZavexGUISetScaleFactor(static_cast<float>(ZavexGetScreenWidth()) / 1024.0f,
                               static_cast<float>(ZavexGetScreenHeight()) / 768.0f);
    }
    const uint32_t errorsBefore = ZLog::ErrorCount();
    const uint32_t causesBefore = ZLog::CauseCount();
    ZavexEngineLoadLevel(const_cast<char*>(level.c_str()));
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMap* map = scene.GetMap();
    const uint32_t loadErrors = ZLog::ErrorCount() - errorsBefore;
    // The errors are told once each: the summary counts what went wrong, not how often it was asked for
    // (an error already told before the level, asked for again, still counts as one).
    const uint32_t loadCauses = std::max<uint32_t>(ZLog::CauseCount() - causesBefore, loadErrors > 0 ? 1 : 0);
    if (!map)
        std::fprintf(stderr, "EngineDemo: the level %s did not load (the reasons are above)\n", level.c_str());
    else if (loadErrors > 0)
        std::fprintf(stderr, "EngineDemo: the level %s loaded with %u error(s) (above)\n", level.c_str(), loadCauses);
    const bool loaded = map && loadErrors == 0;
    std::printf("level %s: %s\n", level.c_str(), loaded ? "loaded" : (map ? "loaded with errors" : "NOT loaded"));
    std::printf("path thread: %s\n", ZPathManager::GetInstance().IsPathThreadRunning() ? "running"
                                     : ZPathManager::GetInstance().IsThreadless() ? "none (paths found in the frame)"
                                                                                  : "not running");

    // The player starts looking at the squad of "US".
    if (play) {
        for (long p = 0; p < scene.GetNumPlayers(); ++p) {
            ZPlayer* player = scene.GetPlayer(p);
            ZEntity* first = player && std::strcmp(player->GetName(), "US") == 0 && player->GetObjectCount() > 0
                                 ? player->GetObjectAt(0)
                                 : nullptr;
            ZCamera* camera = Zavex::GetInstance().WorkingCamera();
            if (first && camera) {
                // Looking at it from near by; the view keeps its margin from the map's edges, so a squad at
                // an edge is seen from further in.
                const ZVector3 at = first->GetPosition();
                camera->SetLookAt(at);
                camera->SetPosition(ZVector3(at.x - 14.0f, at.y + 14.0f, at.z));
            }
        }
    }
    PrintLevelState(scene);
    if (special != ZSPECIAL_OPTION_NONE) {
        const bool enabled = ZavexSpecialOptionsIsEnabled(special);
        ZavexGameInitiateSpecialOption(special);
        std::printf("special option called: %s%s\n", SpecialOptionNames[special].Shown,
                    enabled ? "" : " (not offered by the level: nothing happens)");
    }
    if (orderMove && !framesGiven)
        frames = 150;
    printUnits = printUnits || orderMove;
    if (printUnits)
        PrintUnits(scene, "before", OnScreenWindow());
    if (orderMove)
        OrderMove(scene);

    // The recording device counts draws and keeps them; the OpenGL device counts the draws it sends.
    auto* raw = dynamic_cast<ZD3DRecordingDevice*>(static_cast<IDirect3DDevice9*>(ZRenderDevice::Device));
    auto* pluginDriver = static_cast<ZRenderPluginDriver*>(Global ? Global->RenderDriver : nullptr);
    const ZGLDevice* gl =
        pluginDriver && pluginDriver->GetDevice() ? pluginDriver->GetDevice()->GetGLDevice() : nullptr;
    // Over OpenGL, the SDL video driver says whether a person can see the window.
    const char* video = pluginDriver && gl ? pluginDriver->GetVideoDriver() : nullptr;
    const bool offscreen = video && (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0);
    std::printf("render device: %s%s%s%s\n",
                raw  ? "recording (headless)"
                : gl ? "OpenGL"
                     : "unknown",
                video ? " (SDL video driver " : "", video ? video : "",
                video ? (offscreen ? ": drawn off screen, no window shows)" : ")") : "");
    ZavexSetFadeFactor(fade);
    if (raw) {
        raw->SetRecording(true);
        raw->ClearRecords();
    }
    const uint64_t glDrawsBefore = gl ? gl->GetDrawCount() : 0;
    size_t draws = 0;
    long maxVisible = 0;
    long maxUnits = 0;
    long drawn = 0;
    bool quitByKey = false;
    bool closed = false;
    for (long i = 0; untilClosed || i < frames; ++i) {
        if (i == pressFrame && !PressKey(pressKey))
            std::fprintf(stderr, "EngineDemo: --press: no window takes keys (headless)\n");
        // The game's frame: messages, then the scene (paths handed over, units stepped, the level's sun
        // moved on), 30 per second.
        if (play || special != ZSPECIAL_OPTION_NONE)
            ZavexGameUpdate(1.0f / 30.0f);
        if (play) {
            control.Inject(i);
            control.Frame(1.0f / 30.0f);
        }
        ZMessageServer::GetInstance().Update(1.0f / 30.0f);
        scene.Update(1.0f / 30.0f);
        if (movingSun && ZSunMorpher::GetSun())
            *ZSunMorpher::GetSun()->GetDirectionPtr() = SunAt(static_cast<double>(i) / 30.0);
        // E_FAIL: drawn, but the camera was pushed back from the map's edge first.
        const long rendered = ZavexEngineRender(true, nullptr);
        if (rendered == 0 || rendered == E_FAIL)
            ++drawn;
        if (raw) {
            draws += raw->GetDrawCount();
            raw->ClearRecords();
        }
        maxVisible = std::max(maxVisible, scene.VisibleNodeCount());
        maxUnits = std::max(maxUnits, scene.DrawnUnitCount());
        if (ZWindowMessageQueue::Get().HasQuit()) {
            closed = true;
            break;
        }
        if (QuitKeyDown(play)) {
            quitByKey = true;
            break;
        }
    }
    if (gl)
        draws = static_cast<size_t>(gl->GetDrawCount() - glDrawsBefore);
    if (raw)
        raw->SetRecording(false);
    if (!screenshot.empty()) {
        setenv("ZAVEX_SCREENSHOT_FILE", screenshot.c_str(), 1);
        const long shot = ZavexEngineScreenShot();
        std::printf("screenshot %s: %s\n", screenshot.c_str(), shot == 0 ? "written" : "not written (headless?)");
    }

    if (printUnits)
        PrintUnits(scene, "after", OnScreenWindow());
    if (Zavex::GetInstance().GetWeather() & ZWEATHER_RAIN)
        std::printf("rain: %ld of %d drops in view\n", RainDropsInView(scene), ZRain::DropCount);
    if (special != ZSPECIAL_OPTION_NONE)
        std::printf("reinforcements waiting: %ld\n", scene.GetReinforcementCount());
    if (play)
        std::printf("selected: %lu units; cursor at (%ld, %ld)\n", ZavexEngineSelectionCount(), control.GetCursorX(),
                    control.GetCursorY());
    long units = 0;
    for (long p = 0; p < scene.GetNumPlayers(); ++p)
        units += scene.GetPlayerUnitCount(p);
    if (untilClosed)
        std::printf("frames: %ld drawn until %s\n", drawn, quitByKey ? "a quit key" : "the window closed");
    else
        std::printf("frames: %ld drawn of %ld%s\n", drawn, frames,
                    quitByKey ? " (a quit key ended the run)" : (closed ? " (the window closed)" : ""));
    std::printf("draw calls: %zu (%.1f per frame)\n", draws, drawn > 0 ? static_cast<double>(draws) / drawn : 0.0);
    std::printf("scene: %ld players, %ld units, %ld updatable entities, up to %ld nodes and %ld units in view\n",
                scene.GetNumPlayers(), units, scene.GetNumUpdEnt(), maxVisible, maxUnits);

    ZavexEngineRelease();
    std::printf("engine shut down\n");
    return loaded ? 0 : 2;
}
