#pragma once
// ZRenderDriver: the render plug-in's driver (plug-in type 1). The engine keeps it in Global, configures and
// initialises it, has it create the device and the windows, and frames every picture with it. Declaration
// order is the slot order, binding for plug-ins; unnamed slots are placeholders that do nothing. Status
// results are 0 on success.
//
// The render statics below are exported data. The plug-in publishes its device and the matrices of the
// camera set last with ZRenderDevice::SetCamera; the engine writes the pass flag RenderAlphaBlended and the
// loading screen's R, G, B. The matrices follow the engine's convention (ZMatrix4: column vectors, the
// memory image of the row-vector matrix the device takes): ViewMatrix V maps world to camera space (right-handed,
// looking along -z), ProjectionMatrix P camera to clip space (depth -1 near, 1 far, as ZMatrix4's
// projections make it), ProjectionView = P * V, and ViewIT = V inverted (camera to world: its 3 by 3 block
// turns camera-space offsets into world directions). The Shadow* matrices are the same for the shadow camera;
// ShadowBiasMat maps clip space to shadow-map texture space and ShadowBiasProjectionView =
// ShadowBiasMat * ShadowProjectionView.
#include "ZExport.h"
#include "core/ZMatrix4.h"

#include <cstdint>

class ZRect;
class ZRenderDevice;
class ZRenderWindow;

class ZAVEX_API ZRenderDriver
{
public:
    ZRenderDriver() = default;
    ZRenderDriver(const ZRenderDriver&) = default;
    ZRenderDriver& operator=(const ZRenderDriver&) = default;

    /* 0 */ virtual ~ZRenderDriver();
    // Deletes the driver through its destructor.
    /* 1 */ virtual void Release();
    /* 2 */ virtual void Reserved2();
    /* 3 */ virtual long Configure() = 0;
    // 0 on success; any other value makes the engine give up the driver set-up. The handle is the native
    // window handle, widened to 64 bits.
    /* 4 */ virtual long Initialize(uint64_t windowHandle, bool fullScreen) = 0;
    // Called before the engine deletes the driver.
    /* 5 */ virtual long Shutdown() = 0;
    // Creates the device, stores it in *device and publishes it in RenderDevice and ZRenderDevice::Device.
    /* 6 */ virtual long CreateDevice(ZRenderDevice** device) = 0;
    // Makes the window (borrowed) the target of the following frames.
    /* 7 */ virtual long SetRenderWindow(ZRenderWindow* window) = 0;
    /* 8 */ virtual void Reserved8();
    // A new window for the native handle; the caller owns it (Release).
    /* 9 */ virtual long CreateRenderWindow(uint64_t windowHandle, ZRenderWindow** window) = 0;
    /* 10 */ virtual long Clear(bool all) = 0;
    // rect: the screen rectangle of the frame, or null for the whole target.
    /* 11 */ virtual long BeginScene(ZRect* rect) = 0;
    /* 12 */ virtual long EndScene() = 0;
    // Clear colour of following clears, each channel 0 to 1.
    /* 13 */ virtual long SetBackColor(float red, float green, float blue) = 0;
    /* 14 */ virtual void Reserved14();
    /* 15 */ virtual void Reserved15();
    /* 16 */ virtual void Reserved16();
    /* 17 */ virtual void Reserved17();
    // 1 (and only 1) lets drawers bind the shadow map; any non-zero value lets the shadow pass run.
    /* 18 */ virtual long IsShadowMappingUsable() = 0;
    // Either capability non-zero (the second is asked only when the first is 0) allows the shadow pass.
    /* 19 */ virtual long ShadowCapability1() = 0;
    /* 20 */ virtual long ShadowCapability2() = 0;
    /* 21 */ virtual void Reserved21();
    /* 22 */ virtual long BeginShadowPass() = 0;
    /* 23 */ virtual long EndShadowPass() = 0;
    /* 24 */ virtual void Reserved24();

    // Release for a pointer that may be null: a null driver is ignored.
    static void Release(ZRenderDriver* driver);

    // Render statics.
    static ZRenderDevice* RenderDevice;       // plug-in: the device also kept in Global; borrowed
    static const char* ShaderVersion;         // plug-in: effect file version text, e.g. "20"
    static ZMatrix4 ProjectionView;           // plug-in
    static ZMatrix4 ShadowProjectionView;     // plug-in
    static ZMatrix4 ShadowBiasProjectionView; // plug-in
    static ZMatrix4 ViewMatrix;               // plug-in
    static ZMatrix4 ViewIT;                   // plug-in: the view inverted
    static ZMatrix4 ProjectionMatrix;         // plug-in
    static ZMatrix4 ShadowProjectionMatrix;   // plug-in
    static ZMatrix4 ShadowViewMatrix;         // plug-in
    static ZMatrix4 ShadowBiasMat;            // plug-in
    static float ZBias;                       // plug-in: depth bias constant
    static int32_t TextureAddresMode;         // plug-in: sampler address mode drawers restore (1 = wrap)
    static bool RenderAlphaBlended;           // engine: true while the transparent pass draws
    static float R;                           // engine: reset by the loading screen; read by nothing
    static float G;
    static float B;
};
