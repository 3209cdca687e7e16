#pragma once
// ZRenderPluginWindow: the render stand-in's window, headless: a size and a native handle, no screen. Project
// and Unproject follow the render statics ZRenderDriver::ViewMatrix and ZRenderDriver::ProjectionMatrix (the
// scene camera set last on the device) over the whole window, with clip depth -1 at the near plane as the
// engine's projections make it. Present counts the frames shown; over the OpenGL device it also shows the
// frame and runs the window's event pump (ZWindowMessageQueue). ScreenShot writes the last frame as a PNG:
// to the file the environment variable ZAVEX_SCREENSHOT_FILE names, else to "ScreenShotNNN.png" (the
// first number not taken) in the current folder; headless there is no picture (E_FAIL).
#include "ZRenderCallLog.h"
#include "render/ZRenderWindow.h"

class ZRenderPluginWindow : public ZRenderWindow
{
public:
    // A size below 1 is taken as 1. log may be null (no call list).
    ZRenderPluginWindow(uint64_t handle, long width, long height, ZRenderCallLogPtr log);

    long AttachDevice(ZRenderDevice* device) override;
    long Present(ZRenderDevice* device) override;
    long GetWidth() override { return m_Width; }
    long GetHeight() override { return m_Height; }
    uint64_t GetHandle() override { return m_Handle; }
    // Perspective views: the ray starts at the eye. Orthographic views: at the near plane. E_FAIL (and a
    // zero ray) when the matrices cannot be inverted.
    long Unproject(float x, float y, ZVector3& origin, ZVector3& direction) override;
    // x, y in window pixels, z the clip depth (-1 near, 1 far); zero for a point in the eye plane.
    ZVector3 Project(ZVector3 world, ZVector3& screen) override;
    long ScreenShot() override;

    ZRenderDevice* GetAttachedDevice() const { return m_Device; }
    int GetPresentCount() const { return m_Presents; }

private:
    uint64_t m_Handle;
    long m_Width;
    long m_Height;
    ZRenderCallLogPtr m_Log;
    ZRenderDevice* m_Device = nullptr;
    int m_Presents = 0;
};
