/*
 * Shows frames, maps between window pixels and world space, and saves pictures. The mappings read
 * the shared view and projection statics and the window's size, which Present refreshes from the
 * OpenGL device after each frame, so pixels follow the last presented size. A device must be
 * attached before ScreenShot, while Present can be handed one directly.
 */
#include "ZRenderPluginWindow.h"

#include "ZGLDevice.h"
#include "ZImageFile.h"
#include "ZRenderPluginDevice.h"
#include "ZWinTypes.h"
#include "ZWindowMessageQueue.h"
#include "core/ZMatrix4.h"
#include "core/ZStartUpClock.h"
#include "core/ZVector4.h"
#include "render/ZRenderDriver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {
ZGLDevice* GLDeviceOf(ZRenderDevice* device)
{
    auto* plugin = dynamic_cast<ZRenderPluginDevice*>(device);
    return plugin ? plugin->GetGLDevice() : nullptr;
}

// A point of normalised device space (x, y, depth) taken back to the world; false when w vanishes.
bool ToWorld(const ZMatrix4& inverse, float x, float y, float depth, ZVector3& out)
{
    const ZVector4 p = inverse * ZVector4(x, y, depth, 1.0f);
    // Dividing by a w this small would give huge or infinite coordinates.
    if (std::fabs(p.w) < 1e-12f)
        return false;
    out = ZVector3(p.x / p.w, p.y / p.w, p.z / p.w);
    return true;
}
} // namespace

ZRenderPluginWindow::ZRenderPluginWindow(uint64_t handle, long width, long height, ZRenderCallLogPtr log)
    : m_Handle(handle)
    , m_Width(width > 0 ? width : 1)
    , m_Height(height > 0 ? height : 1)
    , m_Log(std::move(log))
{}

long ZRenderPluginWindow::AttachDevice(ZRenderDevice* device)
{
    m_Device = device;
    ZRenderLogCall(m_Log, "AttachDevice");
    return 0;
}

long ZRenderPluginWindow::Present(ZRenderDevice* device)
{
    ++m_Presents;
    ZRenderLogCall(m_Log, "Present");
    if (ZGLDevice* gl = GLDeviceOf(device ? device : m_Device)) {
        gl->Present();
        ZWindowMessageQueue::Get().RunPump();
        // Read after the pump, so a resize handled there already counts for the next Project or
        // Unproject.
        m_Width = static_cast<long>(gl->GetWidth());
        m_Height = static_cast<long>(gl->GetHeight());
    }
    ZStartUpClock::FramePresented();
    return 0;
}

long ZRenderPluginWindow::Unproject(float x, float y, ZVector3& origin, ZVector3& direction)
{
    const ZMatrix4& view = ZRenderDriver::ViewMatrix;
    const ZMatrix4& projection = ZRenderDriver::ProjectionMatrix;
    const ZMatrix4 inverse = (projection * view).Inverted();
    // Pixel rows grow downwards and device y upwards, hence the flip: in an 800 x 600 window,
    // pixel (400, 0) becomes (0, 1), the middle of the top edge.
    const float nx = 2.0f * x / static_cast<float>(m_Width) - 1.0f;
    const float ny = 1.0f - 2.0f * y / static_cast<float>(m_Height);
    ZVector3 nearPoint;
    ZVector3 midPoint;
    if (!ToWorld(inverse, nx, ny, -1.0f, nearPoint) || !ToWorld(inverse, nx, ny, 0.0f, midPoint)) {
        origin = direction = ZVector3();
        return E_FAIL;
    }
    direction = midPoint - nearPoint;
    direction.Normalize();
    // A perspective projection divides by depth (its last row is not (0, 0, 0, 1)): rays leave the eye.
    const bool perspective = projection[3] != 0.0f || projection[7] != 0.0f || projection[11] != 0.0f;
    // The inverse view's translation is the eye position. The direction still fits, as the near
    // and middle points lie on one line through the eye.
    origin = perspective ? view.Inverted().GetTranslateVector() : nearPoint;
    return 0;
}

ZVector3 ZRenderPluginWindow::Project(ZVector3 world, ZVector3& screen)
{
    const ZVector4 clip =
        (ZRenderDriver::ProjectionMatrix * ZRenderDriver::ViewMatrix) * ZVector4(world.x, world.y, world.z, 1.0f);
    // Guards the division. Points outside the view still get a position, which can lie beyond
    // 0..m_Width or 0..m_Height.
    if (clip.w == 0.0f) {
        screen = ZVector3();
        return screen;
    }
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    screen = ZVector3((nx + 1.0f) * 0.5f * static_cast<float>(m_Width),
                      (1.0f - ny) * 0.5f * static_cast<float>(m_Height), clip.z / clip.w);
    return screen;
}

long ZRenderPluginWindow::ScreenShot()
{
    ZRenderLogCall(m_Log, "ScreenShot");
    // Only the attached device counts here, not one that was passed to Present.
    ZGLDevice* gl = GLDeviceOf(m_Device);
    if (!gl)
        return E_FAIL;
    ZImage image;
    image.Pixels = gl->ReadPixels(image.Width, image.Height);
    for (size_t i = 3; i < image.Pixels.size(); i += 4)
        image.Pixels[i] = 255; // the frame is opaque whatever alpha was drawn
    std::string path;
    if (const char* file = std::getenv("ZAVEX_SCREENSHOT_FILE"); file && *file) {
        path = file;
    } else {
        // Stops at the first free name. With ScreenShot000.png to ScreenShot999.png all taken,
        // path stays empty and the result is E_FAIL.
        for (int n = 0; n < 1000 && path.empty(); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "ScreenShot%03d.png", n);
            if (!std::filesystem::exists(name))
                path = name;
        }
    }
    return !path.empty() && ZImageFile::WritePNG(path, image) ? 0 : E_FAIL;
}
