#pragma once
// ZRenderWindow: a render target window of the render plug-in, one per viewport. Declaration order is the
// slot order, binding for plug-ins; unnamed slots are placeholders that do nothing. Status results are 0 on
// success. Window pixels have their origin at the top left, x to the right and y down.
#include "ZExport.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZRenderDevice;

class ZAVEX_API ZRenderWindow
{
public:
    ZRenderWindow() = default;
    ZRenderWindow(const ZRenderWindow&) = default;
    ZRenderWindow& operator=(const ZRenderWindow&) = default;

    /* 0 */ virtual ~ZRenderWindow();
    // Deletes the window through its destructor.
    /* 1 */ virtual void Release();
    /* 2 */ virtual void Reserved2();
    /* 3 */ virtual long AttachDevice(ZRenderDevice* device) = 0;
    // Shows the finished frame.
    /* 4 */ virtual long Present(ZRenderDevice* device) = 0;
    /* 5 */ virtual void Reserved5();
    // Size in pixels, never 0.
    /* 6 */ virtual long GetWidth() = 0;
    /* 7 */ virtual long GetHeight() = 0;
    // The native window handle the window was made for.
    /* 8 */ virtual uint64_t GetHandle() = 0;
    // The world ray through the window pixel (x, y) of the current camera: origin and unit direction. Pixels
    // outside the window give rays outside the view.
    /* 9 */ virtual long Unproject(float x, float y, ZVector3& origin, ZVector3& direction) = 0;
    // The window position of a world point: x and y in pixels, z the depth; also written to screen.
    /* 10 */ virtual ZVector3 Project(ZVector3 world, ZVector3& screen) = 0;
    // Saves a picture of the window; 0 on success.
    /* 11 */ virtual long ScreenShot() = 0;

    // Another name of GetHandle.
    uint64_t GetWindowHandle() { return GetHandle(); }

    // Release for a pointer that may be null: a null window is ignored.
    static void Release(ZRenderWindow* window);
};
