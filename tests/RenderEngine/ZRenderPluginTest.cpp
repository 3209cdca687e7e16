// The render stand-in: ZRender.zp loaded by the plug-in manager from the runnable tree's Plugins folder, and
// its driver, device and window run in-process.
#include "ZRenderPluginDriver.h"

#include "IDirect3DTexture9.h"
#include "ZD3DRecordingDevice.h"
#include "ZWinTypes.h"
#include "api/Zavex.h"
#include "core/ZPluginClassDesc.h"
#include "core/ZPluginManager.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "render/ZTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>

namespace {
// These tests draw headless whatever display the process has.
[[maybe_unused]] const bool RecordingDevice = setenv("ZAVEX_RENDER_DEVICE", "recording", 1) == 0;

// The first test looks the driver up by this id, so a plug-in that registers another one stops
// that test at its null check.
constexpr uint32_t ZRenderDriverClassID = 0x5A520001;
constexpr float Pi = 3.14159265358979f;

// Both arguments are evaluated once, into locals, so a call such as GetTranslateVector() isn't
// repeated for each axis. The do/while shell makes the macro one statement, which lets it stand in
// the unbraced if/else of the camera test. The arguments must not use the names e_ or a_.
#define EXPECT_VEC_NEAR(expected, actual, tolerance)                                                                   \
    do {                                                                                                               \
        const ZVector3 e_ = (expected);                                                                                \
        const ZVector3 a_ = (actual);                                                                                  \
        EXPECT_NEAR(e_.x, a_.x, tolerance);                                                                            \
        EXPECT_NEAR(e_.y, a_.y, tolerance);                                                                            \
        EXPECT_NEAR(e_.z, a_.z, tolerance);                                                                            \
    } while (false)

// The downcast is unchecked: it holds only while the driver made a recording device, which the
// environment setting at the top of the namespace asks for.
ZD3DRecordingDevice* RawDevice()
{
    return static_cast<ZD3DRecordingDevice*>(static_cast<IDirect3DDevice9*>(ZRenderDevice::Device));
}

// Compares the 64 bytes, not the values: element order must agree, and 0.0 and -0.0 count as
// different. It therefore tells whether the device was handed the very matrix, not one computed
// again.
bool SameMatrix(const D3DMATRIX& raw, const ZMatrix4& matrix)
{
    return std::memcmp(&raw, static_cast<const float*>(matrix), sizeof(D3DMATRIX)) == 0;
}

// One triangle of 32-byte vertices (position, normal, texture coordinate) around the origin.
struct Vertex
{
    // Eight floats without padding give the stride of 32 passed to DrawIndexedPrimitive; a field
    // added here means changing that number too.
    float x, y, z, nx, ny, nz, u, v;
};
// The triangle lies flat at y = 0 with its normals along +y.
const Vertex Triangle[3] = {{-1, 0, -1, 0, 1, 0, 0, 0}, {1, 0, -1, 0, 1, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0.5f, 1}};

// Draws the triangle as an indexed list on the device; false when a step fails.
bool DrawTriangle(ZRenderDevice* device)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    if (device->CreateVertexBuffer(0x45, 3, 0, &vertices) != 0 || device->CreateIndexBuffer(3, 1, 0, &indices) != 0)
        return false;
    std::memcpy(device->LockVertexBuffer(vertices, 0), Triangle, sizeof Triangle);
    device->UnlockVertexBuffer(vertices);
    const uint16_t order[3] = {0, 1, 2};
    std::memcpy(device->LockIndexBuffer(indices, 0), order, sizeof order);
    device->UnlockIndexBuffer(indices);
    // The first test reads this call back as one primitive of type D3DPT_TRIANGLELIST. 32 is
    // sizeof(Vertex), and 0x45 is the same format value the vertex buffer was created with.
    const long drawn = device->DrawIndexedPrimitive(4, vertices, 32, indices, 0, 0, 0, 3, 1, 0x45);
    // The result is judged only after both releases, so a failed draw frees the buffers as well.
    // The recording has to keep its own copy of the vertices, as the first test compares them
    // after this point.
    device->ReleaseIndexBuffer(indices);
    device->ReleaseVertexBuffer(vertices);
    return drawn == 0;
}
} // namespace

// Takes one driver through its whole life: load, create, initialize, draw a frame, present, shut
// down. The ASSERT checks guard results that later steps dereference, while the EXPECT checks let
// the run go on.
TEST(ZRenderPlugin, ThePluginManagerLoadsItAndItsDriverRendersAFrame)
{
    // Tells a plug-in that was not built apart from one that is there but fails to load.
    ASSERT_TRUE(std::filesystem::exists(std::string(ZAVEX_TEST_PLUGIN_DIR) + "/ZRender.zp"))
        << "ZRender.zp is built into " << ZAVEX_TEST_PLUGIN_DIR;
    ZPluginManager manager;
    manager.LoadPlugins(ZAVEX_TEST_PLUGIN_DIR);
    // The class is reached in two ways: here by its id, and below by its index among the render
    // classes, so it must be registered under both.
    ZPluginClassDesc* desc = manager.FindPlugin(ZRenderDriverClassID, ZPLUGIN_RENDER);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->PluginType(), ZPLUGIN_RENDER);

    // As the facade does it: the first render class, then Initialize and CreateDevice into its field.
    auto* driver = static_cast<ZRenderDriver*>(
        manager.CreateInstance(manager.GetIndexedTypeID(ZPLUGIN_RENDER, 0), ZPLUGIN_RENDER));
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->Configure(), 0);
    ASSERT_EQ(driver->Initialize(77, false), 0);
    ZRenderDevice* device = nullptr; // the engine-wide record's field
    driver->CreateDevice(&device);
    ASSERT_NE(device, nullptr);
    // The device was made by code inside ZRender.zp yet is read here through a static, which works
    // only if the plug-in and the test share one copy of the engine's statics.
    EXPECT_EQ(device, ZRenderDriver::RenderDevice);
    ASSERT_NE(ZRenderDevice::Device, nullptr);
    EXPECT_STREQ(ZRenderDriver::ShaderVersion, "20");
    EXPECT_EQ(ZRenderDriver::TextureAddresMode, 1);
    ZD3DRecordingDevice* raw = RawDevice();
    raw->SetRecording(true); // the engine's driver records nothing by itself

    ZRenderWindow* window = nullptr;
    ASSERT_EQ(driver->CreateRenderWindow(77, &window), 0);
    EXPECT_EQ(window->GetWidth(), 1024); // no configured screen size
    EXPECT_EQ(window->GetHeight(), 768);
    EXPECT_EQ(window->GetHandle(), 77u);
    window->AttachDevice(device);
    driver->SetRenderWindow(window);

    ZCamera camera;
    camera.SetAspect(1024.0f / 768.0f);
    driver->SetBackColor(135 / 255.0f, 135 / 255.0f, 135 / 255.0f);
    driver->Clear(true);
    driver->BeginScene(nullptr);
    // The camera has to be set before the draw, because the recorded call carries the transforms
    // in force at that moment, and these are compared below.
    ASSERT_EQ(device->SetCamera(&camera, false), 0);
    ASSERT_TRUE(DrawTriangle(device));
    driver->EndScene();
    EXPECT_EQ(window->Present(device), 0);

    // The frame reached the recording device with the triangle and the camera's transforms.
    const std::vector<ZD3DDrawCall> draws = raw->GetDraws();
    // Exactly one draw: neither Clear nor Present may add one of its own. The check is fatal
    // because draws[0] is read next.
    ASSERT_EQ(draws.size(), 1u);
    const ZD3DDrawCall& draw = draws[0];
    EXPECT_EQ(draw.Type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.PrimitiveCount, 1u);
    ASSERT_EQ(draw.Vertices.size(), sizeof Triangle);
    EXPECT_EQ(std::memcmp(draw.Vertices.data(), Triangle, sizeof Triangle), 0);
    // The statics still hold this frame's matrices, since no other camera has been set since the
    // draw.
    EXPECT_TRUE(SameMatrix(draw.State.Transform(D3DTS_VIEW), ZRenderDriver::ViewMatrix));
    EXPECT_TRUE(SameMatrix(draw.State.Transform(D3DTS_PROJECTION), ZRenderDriver::ProjectionMatrix));

    // The window projects with the camera set last: its look-at point is the window's centre.
    ZVector3 screen;
    const ZVector3 centre = window->Project(camera.GetLookAt(), screen);
    EXPECT_NEAR(centre.x, 512.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 384.0f, 1e-2f);
    ZVector3 origin, direction;
    // For a perspective camera the ray through the centre pixel starts at the camera and runs
    // towards its look-at point.
    ASSERT_EQ(window->Unproject(512, 384, origin, direction), 0);
    ZVector3 forward = camera.GetLookAt() - camera.GetPosition();
    forward.Normalize();
    EXPECT_VEC_NEAR(camera.GetPosition(), origin, 1e-3f);
    EXPECT_VEC_NEAR(forward, direction, 1e-4f);

    // The window goes first, then the device with Shutdown, which must clear both statics, and the
    // driver last, all while the plug-in manager of this scope still lives.
    window->Release();
    EXPECT_EQ(driver->Shutdown(), 0);
    EXPECT_EQ(ZRenderDriver::RenderDevice, nullptr);
    EXPECT_EQ(ZRenderDevice::Device, nullptr);
    driver->Release();
}

// --- In-process ----------------------------------------------------------------------------------------

class ZRenderPluginInProcess : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests use device and window
    // without checking them.
    void SetUp() override
    {
        ASSERT_EQ(driver.CreateDevice(&device), 0);
        ASSERT_EQ(driver.CreateRenderWindow(1, &window), 0);
    }
    // Runs before the members are destroyed, so the window is released while the driver object
    // still exists. The shadow-map test has already called Shutdown by then.
    void TearDown() override { ZRenderWindow::Release(window); }

    // Built directly, without the plug-in manager or Initialize, and anew for each test. The size
    // puts the window's centre at (400, 300), the numbers the tests below expect.
    ZRenderPluginDriver driver{800, 600};
    ZRenderDevice* device = nullptr;
    ZRenderWindow* window = nullptr;
};

TEST_F(ZRenderPluginInProcess, CameraViewsAgreeWithTheWindow)
{
    struct Row
    {
        const char* Name;
        ZVector3 Position;
        ZVector3 LookAt;
        bool Perspective;
    };
    // The two vertical rows look along the y axis, where a view matrix built from a y-up vector
    // has no sideways direction and needs another one. The last row covers parallel projection.
    const Row rows[] = {
        {"default", ZVector3(25, 75, 25), ZVector3(0, 0, 0), true},
        {"level", ZVector3(200, 40, 150), ZVector3(230, 0, 190), true},
        {"straight down", ZVector3(10, 50, 10), ZVector3(10, 0, 10), true},
        {"straight up", ZVector3(10, 0, 10), ZVector3(10, 50, 10), true},
        {"orthographic", ZVector3(0, 30, 40), ZVector3(0, 0, 0), false},
    };
    for (const Row& row : rows) {
        // All rows share the same checks, so a failure names its row through this trace.
        SCOPED_TRACE(row.Name);
        ZCamera camera;
        // Position and look-at are written through the references the getters return.
        camera.GetPosition() = row.Position;
        camera.GetLookAt() = row.LookAt;
        camera.SetPerspectiveProjection(row.Perspective);
        ASSERT_EQ(device->SetCamera(&camera, false), 0);

        // The expected direction comes from the row itself, not from the driver's matrices, so it
        // is an independent check.
        ZVector3 forward = row.LookAt - row.Position;
        forward.Normalize();
        ZVector3 screen;
        const ZVector3 centre = window->Project(row.LookAt, screen);
        EXPECT_NEAR(centre.x, 400.0f, 1e-2f);
        EXPECT_NEAR(centre.y, 300.0f, 1e-2f);
        EXPECT_GT(centre.z, -1.0f); // between the clips
        EXPECT_LT(centre.z, 1.0f);

        // Every pixel's ray meets the point the pixel shows, edges and beyond included.
        for (const ZVector3 pixel :
             {ZVector3(400, 300, 0), ZVector3(0, 0, 0), ZVector3(800, 600, 0), ZVector3(-50, 700, 0)}) {
            ZVector3 origin, direction;
            ASSERT_EQ(window->Unproject(pixel.x, pixel.y, origin, direction), 0);
            EXPECT_NEAR(direction.Length(), 1.0f, 1e-4f);
            // Any distance along the ray must project back to the same pixel; 20 units is just a
            // sample. The pixel (-50, 700) lies 50 left of and 100 below the 800 x 600 window, so
            // neither call may clamp to the window.
            const ZVector3 seen = window->Project(origin + direction * 20.0f, screen);
            EXPECT_NEAR(seen.x, pixel.x, 0.05f);
            EXPECT_NEAR(seen.y, pixel.y, 0.05f);
            // Perspective rays all start at the camera and differ in direction. Orthographic rays
            // share the direction and differ in origin, so each kind is checked for what stays
            // constant.
            if (row.Perspective)
                EXPECT_VEC_NEAR(row.Position, origin, 1e-3f);
            else
                EXPECT_VEC_NEAR(forward, direction, 1e-4f); // parallel rays
        }
        ZVector3 origin, direction;
        window->Unproject(400, 300, origin, direction);
        EXPECT_VEC_NEAR(forward, direction, 1e-4f);

        // ViewIT takes camera space back to the world; ProjectionView is P * V.
        EXPECT_VEC_NEAR(row.Position, ZRenderDriver::ViewIT.GetTranslateVector(), 1e-3f);
        // With column vectors the view is applied first, hence P on the left. The products are
        // compared within a few units in the last place, not bit for bit.
        const ZMatrix4 product = ZRenderDriver::ProjectionMatrix * ZRenderDriver::ViewMatrix;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(product[i], ZRenderDriver::ProjectionView[i]);
    }
}

TEST_F(ZRenderPluginInProcess, ScreenDirectionsFollowTheCamera)
{
    ZCamera camera;
    camera.GetPosition() = ZVector3(0, 10, 30);
    camera.GetLookAt() = ZVector3(0, 10, 0); // looking along -z: world +x is right, +y is up
    ASSERT_EQ(device->SetCamera(&camera, false), 0);
    ZVector3 screen;
    // The camera looks level from a height of 10, so the look-at point sits at (400, 300). One
    // unit along +x must land to the right of it, and one unit up must give a smaller y, as screen
    // y grows downwards.
    EXPECT_GT(window->Project(ZVector3(1, 10, 0), screen).x, 400.0f);
    EXPECT_LT(window->Project(ZVector3(0, 11, 0), screen).y, 300.0f);

    // A quarter turn of roll turns world +x to the screen's vertical.
    camera.SetRoll(Pi / 2);
    // Changing the roll alters only the camera object; the matrices follow when it is set on the
    // device again.
    ASSERT_EQ(device->SetCamera(&camera, false), 0);
    const ZVector3 rolled = window->Project(ZVector3(1, 10, 0), screen);
    EXPECT_NEAR(rolled.x, 400.0f, 1e-2f);
    // Only the size of the shift is checked, so the test does not fix which way a positive roll
    // turns.
    EXPECT_GT(std::fabs(rolled.y - 300.0f), 10.0f);
}

TEST_F(ZRenderPluginInProcess, UnusableCamerasLeaveTheStaticsAlone)
{
    ZCamera camera;
    // A usable camera comes first so that the statics hold a known view, which is copied for the
    // comparison at the end.
    ASSERT_EQ(device->SetCamera(&camera, false), 0);
    const ZMatrix4 view = ZRenderDriver::ViewMatrix;

    ZCamera degenerate;
    // With both points equal there is no viewing direction to build a matrix from.
    degenerate.GetLookAt() = degenerate.GetPosition();
    ZCamera badClips;
    badClips.SetClipFar(0.5f); // behind the near clip
    // The cast gives the null entry the type of the other two; a bare nullptr would leave the list
    // without a common element type and the loop would not compile.
    for (ZCamera* bad : {&degenerate, &badClips, static_cast<ZCamera*>(nullptr)})
        EXPECT_EQ(device->SetCamera(bad, false), E_FAIL);
    // Exact equality is meant here: after three refused cameras the view matrix must be untouched,
    // not merely close.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view[i], ZRenderDriver::ViewMatrix[i]);
}

TEST_F(ZRenderPluginInProcess, TheShadowCameraFillsOnlyTheShadowStatics)
{
    ZCamera scene;
    ASSERT_EQ(device->SetCamera(&scene, false), 0);
    const ZMatrix4 sceneView = ZRenderDriver::ViewMatrix;

    ZCamera shadow;
    shadow.GetPosition() = ZVector3(100, 200, 100);
    shadow.GetLookAt() = ZVector3(90, 0, 110);
    shadow.SetAspect(1.0f);
    // The second argument sends the matrices to the shadow statics; the scene's view, set and
    // copied above, has to survive this call unchanged.
    ASSERT_EQ(device->SetCamera(&shadow, true), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sceneView[i], ZRenderDriver::ViewMatrix[i]);
    // The shadow camera's look-at lands in the middle of the shadow map's texture space.
    const ZVector4 clip = ZRenderDriver::ShadowBiasProjectionView * ZVector4(90, 0, 110, 1);
    // The look-at point lies on the view axis, so its projected x and y are 0 in a range of -1 to
    // 1. The bias maps that range to 0 to 1: 0 * 0.5 + 0.5 = 0.5. The division by w completes the
    // perspective projection.
    EXPECT_NEAR(clip.x / clip.w, 0.5f, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, 0.5f, 1e-4f);
    const ZMatrix4 product = ZRenderDriver::ShadowProjectionMatrix * ZRenderDriver::ShadowViewMatrix;
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(product[i], ZRenderDriver::ShadowProjectionView[i]);
}

TEST_F(ZRenderPluginInProcess, ShadowMapAndShadowAnswers)
{
    // No configured shadow-map size: no shadow map, and drawers are told not to bind one.
    auto* plugin = driver.GetDevice();
    EXPECT_EQ(plugin->GetShadowMap(), nullptr);
    EXPECT_EQ(ZRenderDevice::ShadowMap, nullptr);
    EXPECT_EQ(driver.IsShadowMappingUsable(), 0);
    EXPECT_EQ(driver.ShadowCapability1(), 1);

    // Zero and one above the maximum are the first sizes outside the accepted range; both are
    // refused.
    EXPECT_FALSE(plugin->CreateShadowMap(0));
    EXPECT_FALSE(plugin->CreateShadowMap(ZRenderPluginDevice::MaxShadowMapSize + 1));
    ASSERT_TRUE(plugin->CreateShadowMap(256));
    ASSERT_TRUE(plugin->CreateShadowMap(128)); // replaces the older one
    ZTexture* shadow = plugin->GetShadowMap();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(ZRenderDevice::ShadowMap, shadow);
    EXPECT_EQ(shadow->GetWidth(), 128u);
    EXPECT_EQ(shadow->GetHeight(), 128u);
    ASSERT_NE(plugin->GetShadowTarget(), nullptr);
    // The texture keeps its native object as an untyped pointer, so the target is first converted
    // to the base interface. Addresses of different bases of one object need not be equal.
    EXPECT_EQ(static_cast<void*>(static_cast<IDirect3DBaseTexture9*>(plugin->GetShadowTarget())),
              shadow->GetCustomData());
    EXPECT_EQ(driver.IsShadowMappingUsable(), 1);
    // Until now the answer followed the shadow map: 0 without one, 1 with one. A value put in this
    // field is returned as it stands.
    driver.ShadowMappingUsable = 2; // a setting overrides the automatic answer
    EXPECT_EQ(driver.IsShadowMappingUsable(), 2);

    driver.BeginShadowPass();
    EXPECT_TRUE(driver.IsInShadowPass());
    driver.EndShadowPass();
    EXPECT_FALSE(driver.IsInShadowPass());

    // Destroys the shadow map, so the pointer held in shadow must not be used after this call.
    driver.Shutdown();
    EXPECT_EQ(ZRenderDevice::ShadowMap, nullptr);
}

TEST_F(ZRenderPluginInProcess, MemoryTexturesHoldANativeTexture)
{
    ZTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 8, &texture, 1), 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 16u);
    EXPECT_EQ(texture->GetHeight(), 8u);
    EXPECT_TRUE(texture->CheckFlag(ZTexture::FlagAlpha));
    ASSERT_NE(texture->GetCustomData(), nullptr);
    texture->Release(); // gives the native texture back through the device

    // The variable still holds the texture released above, so the null check after this call shows
    // that a failed creation clears the caller's pointer instead of leaving a stale one.
    EXPECT_EQ(device->CreateTexture(0, 8, &texture, 1), E_FAIL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->LoadTexture(nullptr, &texture), E_FAIL);
    EXPECT_EQ(texture, nullptr);
}

TEST(ZRenderPluginDriver, FillsTheStaticsWithoutARecordAndKeepsOneDevice)
{
    ZRenderPluginDriver driver(320, 240);
    // A null field is allowed: the device is still made and published in the static.
    ASSERT_EQ(driver.CreateDevice(nullptr), 0); // before the engine-wide record exists
    ZRenderDevice* first = ZRenderDriver::RenderDevice;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, driver.GetDevice());
    ZRenderDevice* field = nullptr;
    // A second call makes no new device; it hands the existing one to the field.
    ASSERT_EQ(driver.CreateDevice(&field), 0);
    EXPECT_EQ(field, first);
    driver.Shutdown();
    EXPECT_EQ(ZRenderDriver::RenderDevice, nullptr);
    EXPECT_EQ(ZRenderDevice::Device, nullptr);
}

TEST(ZRenderPluginDriver, FullScreenOffersAWindowToTheFacade)
{
    {
        // Each driver has its own block because both write the same statics; the first is gone
        // before the second starts.
        ZRenderPluginDriver driver(320, 240);
        ASSERT_EQ(driver.Initialize(55, true), 0);
        ZRenderDevice* field = nullptr;
        ASSERT_EQ(driver.CreateDevice(&field), 0);
        // The window for the native handle went to the facade; one the facade refuses is given back.
        EXPECT_EQ(driver.GetLog()->Count("CreateRenderWindow(55)"), 1u);
    }
    {
        ZRenderPluginDriver windowed(320, 240);
        ASSERT_EQ(windowed.Initialize(55, false), 0);
        ZRenderDevice* field = nullptr;
        windowed.CreateDevice(&field);
        EXPECT_EQ(windowed.GetLog()->Count("CreateRenderWindow"), 0u);
    }
    // The facade is a singleton that outlives both drivers, so it is dropped here to keep its
    // state out of later tests.
    Zavex::DeleteInstance();
}

TEST(ZRenderPluginDriver, TheDeviceSettingChoosesOpenGLOrRecordingAndADisplayDecidesWhenUnset)
{
    struct Case
    {
        const char* Setting; // null: unset
        const char* Display; // null: no $DISPLAY
        ZRenderPluginDriver::DeviceKind Expected;
    };
    using Kind = ZRenderPluginDriver::DeviceKind;
    // A named device wins over the display: "opengl" without one is still OpenGL, and "recording"
    // with ":0" still records. Unset and "auto" follow the display. Names must match exactly, so
    // "Recording" with a capital is Unknown.
    const Case cases[] = {
        {"opengl", nullptr, Kind::OpenGL},   {"gl", nullptr, Kind::OpenGL},      {"recording", ":0", Kind::Recording},
        {nullptr, nullptr, Kind::Recording}, {"auto", nullptr, Kind::Recording}, {nullptr, ":0", Kind::OpenGL},
        {"auto", ":0", Kind::OpenGL},        {"opengles", ":0", Kind::Unknown},  {"Recording", nullptr, Kind::Unknown},
    };
    // Copied into a string because the text getenv returns may not survive the setenv calls below.
    const std::string saved = std::getenv("ZAVEX_RENDER_DEVICE") ? std::getenv("ZAVEX_RENDER_DEVICE") : "";
    const char* savedDriver = std::getenv("SDL_VIDEODRIVER");
    // The text is copied for the same reason; after this the pointer serves only to tell whether
    // the variable was set.
    const std::string videoDriver = savedDriver ? savedDriver : "";
    // With these two variables gone, DISPLAY alone stands for the presence of a display in the
    // cases.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        c.Setting ? setenv("ZAVEX_RENDER_DEVICE", c.Setting, 1) : unsetenv("ZAVEX_RENDER_DEVICE");
        c.Display ? setenv("DISPLAY", c.Display, 1) : unsetenv("DISPLAY");
        EXPECT_EQ(ZRenderPluginDriver::DeviceKindFromSetting(), c.Expected)
            << (c.Setting ? c.Setting : "unset") << " with display " << (c.Display ? c.Display : "none");
    }
    unsetenv("DISPLAY");
    // An empty saved value falls back to "recording", because later tests cast the device to the
    // recording class.
    setenv("ZAVEX_RENDER_DEVICE", saved.empty() ? "recording" : saved.c_str(), 1);
    if (savedDriver)
        setenv("SDL_VIDEODRIVER", videoDriver.c_str(), 1);
}

TEST(ZRenderPluginDriver, TheEngineDriverRecordsNothing)
{
    ZRenderPluginDriver* driver = ZRenderPluginDriver::CreateForEngine();
    EXPECT_EQ(driver->GetLog(), nullptr);
    ASSERT_EQ(driver->Initialize(1, false), 0);
    ZRenderDevice* field = nullptr;
    driver->CreateDevice(&field);
    EXPECT_EQ(driver->GetWidth(), 1024);
    EXPECT_EQ(driver->GetHeight(), 768);
    void* buffer = nullptr;
    // Makes device calls that a recording device would log, so that the empty list below means
    // something.
    ASSERT_EQ(field->CreateVertexBuffer(0x45, 3, 0, &buffer), 0);
    field->ReleaseVertexBuffer(buffer);
    EXPECT_TRUE(RawDevice()->GetCalls().empty());
    // No Shutdown comes before this: releasing the driver must by itself take the device down and
    // clear the static.
    ZRenderDriver::Release(driver);
    EXPECT_EQ(ZRenderDevice::Device, nullptr);
}
