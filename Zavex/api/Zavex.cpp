#include "api/Zavex.h"

#include "ZDisplayModes.h"
#include "ZModulePath.h"
#include "api/ZInputDevice.h"
#include "api/ZavexAPI.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMessageServer.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderWindow.h"
#include "scene/ZSceneManager.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZViewport.h"
#include "units/ZGameServer.h"
#include "world/ZPathManager.h"
#include "core/ZObject.h"
#include "core/ZPLUGIN_TYPE.h"
#include "core/ZPluginManager.h"
#include "render/ZRenderDriver.h"
#include "render/ZViewportManager.h"

#include <new>

#include <cstring>
#include <string>

template <> ZAVEX_API Zavex* ZSingleton<Zavex>::Instance = nullptr;

namespace {
bool IsOption(ZSPECIAL_OPTION option)
{
    return option >= 0 && option < ZSPECIAL_OPTION_COUNT;
}

struct WeatherName
{
    const char* Name;
    uint32_t Flag;
};

const WeatherName WeatherNames[] = {
    {"Sun", ZWEATHER_SUN},       {"Rain", ZWEATHER_RAIN}, {"Thunder", ZWEATHER_THUNDER},
    {"Clouds", ZWEATHER_CLOUDS}, {"Fog", ZWEATHER_FOG},
};

// The render plug-in's module: when it is loaded already, the plug-ins are taken from its folder.
constexpr const char* RenderModuleName = "ZRender.zp";

void DropReference(ZObject*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}
} // namespace

Zavex::Zavex()
    : m_ShowObstacleMap(false)
    , m_ShadowMapDirty(false)
    , m_ObstacleQuadrant(0)
    , m_Playing(false)
    , m_Weather(ZWEATHER_SUN)
    , m_PointerAnimIndex(0)
    , m_SpecialOptions{}
    , m_ShowVoiceText(true)
    , m_OutputString{}
    , m_ActiveViewport(nullptr)
    , m_ViewportManager(nullptr)
    , m_LastViewportID(0)
    , m_ActiveViewportID(0)
    , m_WorkingViewportID(0)
    , m_PluginManager(nullptr)
    , m_SelectedObject(nullptr)
    , m_CurrentProperty(nullptr)
    , m_PointerTextures{}
    , m_PauseShown(false)
    , m_PropertyIndex(0)
    , m_CursorX(0)
    , m_CursorY(0)
    , m_CursorWidth(32)
    , m_CursorHeight(32)
    , m_DrawCursor(true)
    , m_ShowMic(false)
    , m_ShowSelectionBox(false)
    , m_SelectionBox(0, 0, 0, 0)
    , m_Initialised(false)
{
    // The engine-wide record first: every field null until Init and the driver set-up fill them.
    Global = new (std::nothrow) ZGlobal();
    m_ViewportManager = new (std::nothrow) ZViewportManager();
    m_PluginManager = new (std::nothrow) ZPluginManager();
}

Zavex::~Zavex()
{
    if (m_Initialised)
        ShutDown();
    for (ZObject*& texture : m_PointerTextures)
        DropReference(texture);
    DropReference(m_SelectedObject);
    delete m_ViewportManager;
    m_ViewportManager = nullptr;
    m_ActiveViewport = nullptr;
    FreePlugins();
    // The record closes the script state and the logs, deletes the class farm and the file system, and shuts
    // down and deletes the render driver (its plug-in library is still loaded).
    delete Global;
    Global = nullptr;
    if (m_Initialised) {
        ZPathManager::DeleteInstance();
        ZavexSoundDestroy();
        ZInputDevice::Destroy();
    }
}

// Shut-down's first steps: the level's resources (which stops the path thread before the scene goes), the
// scene and the services that live beside it, then the fonts. The viewports, the plug-ins and the record
// follow in the destructor.
void Zavex::ShutDown()
{
    ClearResources();
    ZSceneManager::DeleteInstance();
    ZMessageServer::DeleteInstance();
    ZGameServer::DeleteInstance();
    ZSunMorpher::DeleteInstance();
    ZavexVideoStop();
    ZavexFontReleaseAll();
}

// Start-up. The results of the record's start-up, of the plug-in loading and of the device creation are not
// checked: the engine goes on with what they produced. Only a missing or failing render driver fails.
long Zavex::Init(uint64_t window, bool fullScreen, bool editorMode)
{
    SetOutputString("");
    m_ShadowMapDirty = true;
    m_Playing = false;
    m_ShowMic = false;
    m_PropertyIndex = 0;
    m_LastViewportID = 0;
    if (!Global || !m_ViewportManager || !m_PluginManager)
        return E_FAIL; // the constructor could not allocate the record or a manager
    if (ZRenderDriver* previous = Global->RenderDriver) {
        // A second start-up: the old driver goes before a new one is made, with its device.
        Global->RenderDriver = nullptr;
        Global->RenderDevice = nullptr;
        previous->Shutdown();
        ZRenderDriver::Release(previous);
    }
    Global->Init();
    m_Initialised = true;
    LoadPlugins();
    ZavexLoadConfiguration();
    // The window is placed at 0, 0 with the configured size by the platform's window layer; headless there
    // is no window to place.
    ZGlobal::EditorMode = editorMode;
    ZGlobal::FullScreenMode = fullScreen;
    const long driverMade = InitializeDriver(window, ZGlobal::FullScreenMode);
    // The window (if any) has its own start of the window system now: the connection the configuration's
    // mode check kept open for it goes.
    ZPlatformReleaseDisplay();
    if (driverMade == E_FAIL) {
        delete m_ViewportManager;
        m_ViewportManager = nullptr;
        m_ActiveViewport = nullptr;
        if (Global->Sun) {
            Global->Sun->Release();
            Global->Sun = nullptr;
        }
        return E_FAIL;
    }
    DropReference(m_SelectedObject);
    if (Global->Sun) {
        m_SelectedObject = Global->Sun;
        m_SelectedObject->AddRef();
    }
    put_PropertyIndex(0);
    m_CursorX = 0;
    m_CursorY = 0;
    m_CursorWidth = 32;
    m_CursorHeight = 32;
    m_DrawCursor = true;
    m_PauseShown = false;
    SpecialOptionsDisableAll();
    ClearResources();
    PreloadTextures();
    return 0;
}

// The Plugins folder beside the loaded render module when there is one, else beside the program; always an
// absolute folder derived from a module's own path, never the current folder.
long Zavex::LoadPlugins()
{
    std::string folder;
    std::string modulePath;
    if (ZPlatformLoadedModulePath(RenderModuleName, modulePath)) {
        // The render module itself lives in the Plugins folder.
        const size_t last = modulePath.find_last_of('/');
        if (last != std::string::npos)
            folder = modulePath.substr(0, last + 1);
    }
    if (folder.empty())
        folder = ZPluginManager::DefaultFolder();
    if (folder.empty()) {
        ZLog::ReportError("The program's folder cannot be read: no plug-ins are loaded.\n");
        return 0;
    }
    if (m_PluginManager)
        m_PluginManager->LoadPlugins(folder.c_str());
    return 0;
}

long Zavex::FreePlugins()
{
    delete m_PluginManager;
    m_PluginManager = nullptr;
    return 0;
}

long Zavex::get_Version(unsigned long* version)
{
    *version = 1;
    return 0;
}

long Zavex::get_DriverCount(unsigned long*)
{
    return 0;
}

long Zavex::GetDriverInfo(unsigned long)
{
    return 0;
}

long Zavex::ConfigureDriver(unsigned long)
{
    if (Global && Global->RenderDriver)
        Global->RenderDriver->Configure();
    return 0;
}

// The first render-driver class of the plug-ins becomes the record's driver and fills the record's device.
// A driver already there is shut down before it is released, so its device and the render statics do not
// outlive it. The window handle is passed whole: the platform's handles are 64-bit.
long Zavex::InitializeDriver(uint64_t window, bool fullScreen)
{
    if (!Global || !m_PluginManager || m_PluginManager->TypeCount(ZPLUGIN_RENDER) == 0)
        return E_FAIL;
    auto* driver = static_cast<ZRenderDriver*>(
        m_PluginManager->CreateInstance(m_PluginManager->GetIndexedTypeID(ZPLUGIN_RENDER, 0), ZPLUGIN_RENDER));
    if (!driver)
        return E_FAIL;
    if (ZRenderDriver* previous = Global->RenderDriver) {
        Global->RenderDriver = nullptr;
        Global->RenderDevice = nullptr;
        previous->Shutdown();
        ZRenderDriver::Release(previous);
    }
    Global->RenderDriver = driver;
    if (driver->Initialize(window, fullScreen) != 0)
        return E_FAIL;
    driver->CreateDevice(&Global->RenderDevice);
    return 0;
}

// Only in windowed mode: in full screen the render plug-in registers its own window (CreateViewPort).
long Zavex::CreateViewportWindow(char* name, ZVIEWPORTTYPE type, uint64_t window, unsigned long* id)
{
    if (ZGlobal::FullScreenMode)
        return 0;
    ZViewport* viewport = CreateViewPort(type, window);
    if (!viewport)
        return 0;
    if (id)
        *id = viewport->GetID();
    viewport->SetName(name);
    return 0;
}

long Zavex::get_ActiveViewport(unsigned long* id)
{
    *id = m_ActiveViewportID;
    return 0;
}

long Zavex::put_ActiveViewport(unsigned long id)
{
    ZViewport* viewport = m_ViewportManager ? m_ViewportManager->GetViewportByID(static_cast<uint32_t>(id)) : nullptr;
    if (!viewport || !Global)
        return E_FAIL;
    ZRenderWindow* window = viewport->GetRenderWindow();
    Global->ActiveWindow = window;
    Global->ActiveCamera = viewport->GetCamera();
    if (window)
        window->AttachDevice(Global->RenderDevice);
    m_ActiveViewportID = static_cast<uint32_t>(id);
    m_ActiveViewport = viewport;
    if (window && window->GetHeight() != 0)
        ZGlobal::CurrentAspectC = static_cast<float>(static_cast<unsigned long>(window->GetWidth())) /
                                  static_cast<float>(static_cast<unsigned long>(window->GetHeight()));
    if (Global->RenderDevice)
        Global->RenderDevice->SetActiveViewport(viewport);
    if (Global->RenderDriver) {
        Global->RenderDriver->SetRenderWindow(window);
        Global->RenderDriver->SetBackColor(static_cast<float>(viewport->GetR()) / 255.0f,
                                           static_cast<float>(viewport->GetG()) / 255.0f,
                                           static_cast<float>(viewport->GetB()) / 255.0f);
    }
    return 0;
}

long Zavex::get_WorkingViewport(unsigned long* id)
{
    *id = m_WorkingViewportID;
    return 0;
}

long Zavex::put_WorkingViewport(unsigned long id)
{
    m_WorkingViewportID = static_cast<uint32_t>(id);
    return 0;
}

long Zavex::GetViewportSize(unsigned long* width, unsigned long* height)
{
    if (!Global || !Global->ActiveWindow)
        return E_FAIL; // no active render window to measure
    *width = static_cast<unsigned long>(Global->ActiveWindow->GetWidth());
    *height = static_cast<unsigned long>(Global->ActiveWindow->GetHeight());
    return 0;
}

// Every viewport gets a new render window for its native window; the record's active window follows at the
// next activation.
long Zavex::UpdateViewportSize()
{
    if (!m_ViewportManager || !Global || !Global->RenderDriver)
        return 0;
    for (long i = 0; i < m_ViewportManager->ViewportCount(); ++i) {
        ZViewport* viewport = m_ViewportManager->GetViewport(i);
        ZRenderWindow* old = viewport ? viewport->GetRenderWindow() : nullptr;
        if (!old)
            continue;
        const uint64_t handle = old->GetHandle();
        if (Global->ActiveWindow == old)
            Global->ActiveWindow = nullptr; // never left pointing at a released window
        old->Release();
        ZRenderWindow* fresh = nullptr;
        Global->RenderDriver->CreateRenderWindow(handle, &fresh);
        viewport->SetRenderWindow(fresh);
    }
    return 0;
}

ZViewport* Zavex::CreateViewPort(ZVIEWPORTTYPE type, uint64_t window)
{
    if (!Global || !Global->RenderDriver)
        return nullptr;
    ZRenderWindow* renderWindow = nullptr;
    if (Global->RenderDriver->CreateRenderWindow(window, &renderWindow) != 0 || !renderWindow)
        return nullptr;
    ZViewport* viewport = CreateViewPort(type, renderWindow);
    if (!viewport)
        renderWindow->Release();
    return viewport;
}

ZViewport* Zavex::CreateViewPort(ZVIEWPORTTYPE type, ZRenderWindow* window)
{
    if (!m_ViewportManager || !window)
        return nullptr;
    auto* viewport = new (std::nothrow) ZViewport(window, type, nullptr);
    if (!viewport)
        return nullptr;
    m_ViewportManager->AddViewort(viewport);
    viewport->SetID(++m_LastViewportID);
    put_ActiveViewport(viewport->GetID());
    m_WorkingViewportID = m_LastViewportID;
    return viewport;
}

// The selected object, its properties, collections, object creation and the file search: ZavexObjects.cpp.

// HUD switches and cursor.

long Zavex::DrawCursor(bool draw)
{
    m_DrawCursor = draw;
    return 0;
}

long Zavex::SetCursorPos(unsigned long x, unsigned long y)
{
    m_CursorX = static_cast<uint32_t>(x);
    m_CursorY = static_cast<uint32_t>(y);
    return 0;
}

long Zavex::ShowMic(bool show)
{
    m_ShowMic = show;
    return 0;
}

long Zavex::DisplayVoice(bool show)
{
    m_ShowVoiceText = show;
    return 0;
}

long Zavex::ShowPause(bool show)
{
    m_PauseShown = show;
    return 0;
}

long Zavex::IsPaused(bool* paused)
{
    *paused = m_PauseShown;
    return 0;
}

long Zavex::ShowSelectionBox(bool show)
{
    m_ShowSelectionBox = show;
    return 0;
}

long Zavex::SetSelectionBox(ZRect& box)
{
    m_SelectionBox = box;
    return 0;
}

// Weather, shadow map and special options.

long Zavex::SetWeather(char* name)
{
    if (!name)
        return 0;
    for (const WeatherName& weather : WeatherNames) {
        if (std::strcmp(name, weather.Name) == 0) {
            m_Weather |= weather.Flag;
            break;
        }
    }
    return 0;
}

long Zavex::ShadowMapUpdate()
{
    m_ShadowMapDirty = true;
    return 0;
}

long Zavex::SpecialOptionsDisableAll()
{
    for (uint32_t& counter : m_SpecialOptions)
        counter = 0;
    return 0;
}

long Zavex::SpecialOptionsEnable(ZSPECIAL_OPTION option)
{
    if (IsOption(option))
        ++m_SpecialOptions[option];
    return 0;
}

long Zavex::SpecialOptionsDisable(ZSPECIAL_OPTION option)
{
    if (IsOption(option))
        m_SpecialOptions[option] = 0;
    return 0;
}

long Zavex::SpecialOptionsIsEnabled(ZSPECIAL_OPTION option, bool* enabled)
{
    *enabled = IsSpecialOptionEnabled(option);
    return 0;
}

bool Zavex::IsSpecialOptionEnabled(ZSPECIAL_OPTION option) const
{
    return IsOption(option) && m_SpecialOptions[option] != 0;
}

void Zavex::SetOutputString(const char* text)
{
    std::strncpy(m_OutputString, text ? text : "", OutputStringSize - 1);
    m_OutputString[OutputStringSize - 1] = '\0';
}
