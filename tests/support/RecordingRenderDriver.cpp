/*
 * Stands in for a screen-bound render driver by logging each call and answering with preset
 * results. The driver, its device and its windows write to one shared log, so their lines appear
 * in true call order. CreateDevice makes the device and publishes it with the shader settings in
 * the ZRenderDriver statics; Shutdown releases it, and a new one can be made afterwards.
 */
#include "RecordingRenderDriver.h"

#include "ZWinTypes.h"
#include "core/ZRect.h"
#include "render/ZRenderDevice.h"

#include <new>

RecordingRenderDriver::RecordingRenderDriver(long width, long height)
    : m_width(width), m_height(height), m_log(std::make_shared<RecordingRenderLog>())
{
}

RecordingRenderDriver::~RecordingRenderDriver()
{
    // Skipped once Shutdown has run, so destruction adds no second "Shutdown" line to a log the
    // test may still hold.
    if (m_device)
        Shutdown();
}

long RecordingRenderDriver::Configure()
{
    m_log->Add("Configure");
    return 0;
}

long RecordingRenderDriver::Initialize(uint64_t windowHandle, bool fullScreen)
{
    m_log->Add("Initialize(%llu,%d)", static_cast<unsigned long long>(windowHandle), fullScreen ? 1 : 0);
    return InitializeResult;
}

long RecordingRenderDriver::Shutdown()
{
    m_log->Add("Shutdown");
    if (m_device) {
        // The device's destructor clears the statics that point at it.
        m_device->Release();
        // Nulled so that another Shutdown, or the destructor, does not release the device twice.
        m_device = nullptr;
    }
    return 0;
}

long RecordingRenderDriver::CreateDevice(ZRenderDevice** device)
{
    m_log->Add("CreateDevice");
    if (!device)
        return E_FAIL;
    // A repeated call returns the same device without adding a reference, so the driver remains
    // its one owner.
    if (!m_device)
        m_device = new RecordingRenderDevice(m_width, m_height, m_log);
    *device = m_device;
    // The statics are written on every call, so a changed ShaderVersionText takes effect at the
    // next CreateDevice.
    ZRenderDriver::RenderDevice = m_device;
    ZRenderDriver::ShaderVersion = ShaderVersionText;
    ZRenderDriver::TextureAddresMode = 1;
    return 0;
}

long RecordingRenderDriver::SetRenderWindow(ZRenderWindow* window)
{
    m_window = window;
    m_log->Add("SetRenderWindow");
    return 0;
}

// The driver keeps no pointer to the new window, which takes the driver's own size.
long RecordingRenderDriver::CreateRenderWindow(uint64_t windowHandle, ZRenderWindow** window)
{
    m_log->Add("CreateRenderWindow(%llu)", static_cast<unsigned long long>(windowHandle));
    if (!window)
        return E_FAIL;
    *window = new RecordingRenderWindow(windowHandle, m_width, m_height, m_log);
    return 0;
}

long RecordingRenderDriver::Clear(bool all)
{
    m_log->Add("Clear(%d)", all ? 1 : 0);
    return 0;
}

long RecordingRenderDriver::BeginScene(ZRect* rect)
{
    if (rect)
        m_log->Add("BeginScene(%d,%d,%d,%d)", rect->MinX, rect->MinY, rect->MaxX, rect->MaxY);
    else
        m_log->Add("BeginScene(null)");
    m_inScene = true;
    return 0;
}

long RecordingRenderDriver::EndScene()
{
    m_log->Add("EndScene");
    m_inScene = false;
    return 0;
}

long RecordingRenderDriver::SetBackColor(float red, float green, float blue)
{
    m_log->Add("SetBackColor(%g,%g,%g)", red, green, blue);
    BackColor[0] = red;
    BackColor[1] = green;
    BackColor[2] = blue;
    return 0;
}

// The answer is whatever the field holds, so a test can steer the engine's choice of shadow path.
long RecordingRenderDriver::IsShadowMappingUsable()
{
    m_log->Add("IsShadowMappingUsable");
    return ShadowMappingUsable;
}

long RecordingRenderDriver::ShadowCapability1()
{
    m_log->Add("ShadowCapability1");
    return Capability1;
}

long RecordingRenderDriver::ShadowCapability2()
{
    m_log->Add("ShadowCapability2");
    return Capability2;
}

long RecordingRenderDriver::BeginShadowPass()
{
    m_log->Add("BeginShadowPass");
    return 0;
}

long RecordingRenderDriver::EndShadowPass()
{
    m_log->Add("EndShadowPass");
    return 0;
}
