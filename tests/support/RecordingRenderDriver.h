#pragma once
// RecordingRenderDriver: a headless ZRenderDriver that logs every call and makes RecordingRenderDevice and
// RecordingRenderWindow objects (no screen), so scene, GUI and facade code can be tested without a GPU.
//
// CreateDevice makes the device once, publishes it in ZRenderDriver::RenderDevice and its raw device in
// ZRenderDevice::Device, sets ShaderVersion to ShaderVersionText and TextureAddresMode to wrap (1). The
// driver owns the device: Shutdown (or the destructor) releases it and clears those statics. Windows belong
// to whoever created them. The answers of Initialize and of the shadow queries are public settings.
#include "RecordingRenderDevice.h"
#include "RecordingRenderLog.h"
#include "RecordingRenderWindow.h"
#include "render/ZRenderDriver.h"

class RecordingRenderDriver : public ZRenderDriver
{
public:
    // Back buffer and new windows of width x height pixels.
    explicit RecordingRenderDriver(long width = 1024, long height = 768);
    ~RecordingRenderDriver() override;

    long Configure() override;
    long Initialize(uint64_t windowHandle, bool fullScreen) override;
    long Shutdown() override;
    long CreateDevice(ZRenderDevice** device) override;
    long SetRenderWindow(ZRenderWindow* window) override;
    long CreateRenderWindow(uint64_t windowHandle, ZRenderWindow** window) override;
    long Clear(bool all) override;
    long BeginScene(ZRect* rect) override;
    long EndScene() override;
    long SetBackColor(float red, float green, float blue) override;
    long IsShadowMappingUsable() override;
    long ShadowCapability1() override;
    long ShadowCapability2() override;
    long BeginShadowPass() override;
    long EndShadowPass() override;

    RecordingRenderDevice* GetDevice() const { return m_device; }
    ZRenderWindow* GetRenderWindow() const { return m_window; }
    const RecordingRenderLogPtr& GetLog() const { return m_log; }
    bool IsInScene() const { return m_inScene; }

    long InitializeResult = 0;
    long ShadowMappingUsable = 0;
    long Capability1 = 0;
    long Capability2 = 0;
    const char* ShaderVersionText = "20";
    float BackColor[3] = {0, 0, 0};

private:
    long m_width;
    long m_height;
    RecordingRenderLogPtr m_log;
    RecordingRenderDevice* m_device = nullptr;
    ZRenderWindow* m_window = nullptr;
    bool m_inScene = false;
};
