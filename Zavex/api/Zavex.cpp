#include "api/Zavex.h"

#include "core/ZGlobal.h"
#include "core/ZObject.h"
#include "core/ZPLUGIN_TYPE.h"
#include "core/ZPluginManager.h"
#include "render/ZRenderDriver.h"
#include "render/ZViewportManager.h"

#include <new>

#include <cstring>

template<> ZAVEX_API Zavex* ZSingleton<Zavex>::Instance = nullptr;

namespace
{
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
    {"Sun", ZWEATHER_SUN},         {"Rain", ZWEATHER_RAIN}, {"Thunder", ZWEATHER_THUNDER},
    {"Clouds", ZWEATHER_CLOUDS},   {"Fog", ZWEATHER_FOG},
};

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
{
    // The engine-wide record first: every field null until Init and the driver set-up fill them.
    Global = new (std::nothrow) ZGlobal();
    m_ViewportManager = new (std::nothrow) ZViewportManager();
    m_PluginManager = new (std::nothrow) ZPluginManager();
}

Zavex::~Zavex()
{
    for (ZObject*& texture : m_PointerTextures)
        DropReference(texture);
    DropReference(m_SelectedObject);
    delete m_ViewportManager;
    m_ViewportManager = nullptr;
    // The plug-in objects are released; the plug-in libraries stay loaded.
    delete m_PluginManager;
    m_PluginManager = nullptr;
    // The record closes the script state and the logs, deletes the class farm and the file system, and shuts
    // down and deletes the render driver (its plug-in library is still loaded).
    delete Global;
    Global = nullptr;
}

// Start-up, driver and viewports: until the facade's start-up and its viewports are brought up here, Init
// reports failure and the viewport operations do nothing. The driver set-up fills the engine-wide record.

long Zavex::Init(uint64_t, bool, bool)
{
    return E_FAIL;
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

long Zavex::CreateViewportWindow(char*, ZVIEWPORTTYPE, uint64_t, unsigned long*)
{
    return 0;
}

long Zavex::get_ActiveViewport(unsigned long* id)
{
    *id = m_ActiveViewportID;
    return 0;
}

long Zavex::put_ActiveViewport(unsigned long)
{
    return E_FAIL; // no viewport has that id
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

long Zavex::GetViewportSize(unsigned long*, unsigned long*)
{
    return E_FAIL; // no active render window
}

long Zavex::UpdateViewportSize()
{
    return 0;
}

ZViewport* Zavex::CreateViewPort(ZVIEWPORTTYPE, uint64_t)
{
    return nullptr;
}

ZViewport* Zavex::CreateViewPort(ZVIEWPORTTYPE, ZRenderWindow*)
{
    return nullptr;
}

// Camera, picking, frame and level: nothing to act on without a scene and a viewport.

long Zavex::CameraMove(unsigned char, float)
{
    return 0;
}

long Zavex::CameraShowSelected()
{
    return 0;
}

long Zavex::SwitchMode()
{
    return 0;
}

long Zavex::DisplayObjective()
{
    return 0;
}

long Zavex::Click(unsigned long, unsigned long, unsigned long)
{
    return 0;
}

long Zavex::Hover()
{
    return 0;
}

long Zavex::ApplySelectionBox()
{
    return 0;
}

long Zavex::Render(bool, ZRect*)
{
    return 0; // nothing is drawn while no viewport is active
}

long Zavex::LoadGeometry(char*)
{
    return E_FAIL; // no geometry plug-in
}

long Zavex::ClearResources()
{
    m_Weather = 0;
    for (ZObject*& texture : m_PointerTextures)
        DropReference(texture);
    DropReference(m_SelectedObject);
    return 0;
}

// Selected object and its properties (editing tool): without a selected object they fail.

long Zavex::GetSelectedObj(ZObject** object)
{
    *object = m_SelectedObject;
    return m_SelectedObject ? 0 : E_FAIL;
}

long Zavex::SelectNextObject()
{
    return 0;
}

long Zavex::SelectPreviousObject()
{
    return 0;
}

long Zavex::SetSelectObjectNo()
{
    return 0;
}

long Zavex::SelectObject(ZObject*)
{
    return E_FAIL;
}

long Zavex::SelectObject(ZTCLSID, char*)
{
    return E_FAIL;
}

long Zavex::SelectChildObject(ZTCLSID, char*)
{
    return E_FAIL;
}

long Zavex::GetPropertyValue(char*, char**)
{
    return E_FAIL;
}

long Zavex::SetPropertyValue(char*, char*)
{
    return E_FAIL;
}

long Zavex::get_PropertyCount(unsigned long*)
{
    return E_FAIL;
}

long Zavex::get_PropertyIndex(unsigned long* index)
{
    *index = m_PropertyIndex;
    return 0;
}

long Zavex::put_PropertyIndex(unsigned long)
{
    return E_FAIL;
}

long Zavex::get_PropertyName(char**)
{
    return E_FAIL;
}

long Zavex::put_PropertyValue(char*)
{
    return E_FAIL;
}

long Zavex::get_PropertyValue(char*, char**)
{
    return E_FAIL;
}

long Zavex::get_PropertyValue(unsigned long, char**)
{
    return E_FAIL;
}

long Zavex::get_PropertyValue(char**)
{
    return E_FAIL;
}

long Zavex::get_PropertyValueAsString(char*, char*)
{
    return E_FAIL;
}

long Zavex::get_PropertyValueAsString(unsigned long, char*)
{
    return E_FAIL;
}

long Zavex::get_PropertyValueAsString(char*)
{
    return E_FAIL;
}

long Zavex::get_PropertyCLSID(ZTCLSID*)
{
    return E_FAIL;
}

long Zavex::GetFirstFile(ZTFILESYSPATH, char**)
{
    return E_FAIL;
}

long Zavex::GetNextFile(char**)
{
    return E_FAIL;
}

long Zavex::CloseFileFind()
{
    return 0;
}

long Zavex::CreateObject(ZTCLSID, unsigned long, ZObject**)
{
    return E_FAIL;
}

long Zavex::CreateObject(ZTCLSID, char*)
{
    return 0;
}

long Zavex::ReleaseObject(ZTCLSID, char*)
{
    return 0;
}

long Zavex::SaveObject(ZTCLSID, char*)
{
    return E_FAIL;
}

long Zavex::InsertObject(char*, char*, char*)
{
    return E_FAIL;
}

long Zavex::RemoveObjectByName(char*, char*)
{
    return E_FAIL;
}

long Zavex::RemoveObjectByIndex(char*, unsigned long)
{
    return 0;
}

long Zavex::CollectionSize(char*, unsigned long*)
{
    return E_FAIL;
}

long Zavex::SwapByIndex(char*, unsigned long, unsigned long)
{
    return E_FAIL;
}

long Zavex::SwapByName(char*, char*, char*)
{
    return E_FAIL;
}

long Zavex::GetSelectedClassID(ZTCLSID* classId)
{
    if (!m_SelectedObject)
        return E_FAIL;
    *classId = m_SelectedObject->GetClassID();
    return 0;
}

long Zavex::GetSelectedName(char**)
{
    return E_FAIL;
}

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
