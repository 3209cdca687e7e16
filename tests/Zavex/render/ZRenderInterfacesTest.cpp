#include "support/RecordingRenderDriver.h"

#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "ZWinTypes.h"
#include "core/ZClassFarm.h"
#include "core/ZLine3.h"
#include "core/ZObject.h"
#include "core/ZObjectManager.h"
#include "core/ZRect.h"
#include "render/ZRENDERDRIVERINFO.h"
#include "render/ZRenderManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

namespace {
bool IsIdentity(const ZMatrix4& m)
{
    // Relies on a default-constructed ZMatrix4 being the identity. If that constructor changed,
    // the start-value checks below would change meaning with it.
    return m == ZMatrix4();
}

// Counts its deletions, to see Release go through the deleting destructor.
struct CountingWindow : public RecordingRenderWindow
{
    // The caller owns the counter, which must outlive the window because the destructor writes
    // through the pointer. Handle 7 is read back in the release test.
    explicit CountingWindow(int* deleted)
        : RecordingRenderWindow(7, 8, 8, std::make_shared<RecordingRenderLog>())
        , m_Deleted(deleted)
    {}
    ~CountingWindow() override { ++*m_Deleted; }
    int* m_Deleted;
};

// A class-18 manager that holds one object named "Sprite" and counts its look-ups.
class SpriteShaderManager : public ZObjectManager
{
public:
    // 18 is the class number ZShader reports, so a look-up for a shader reaches this manager once
    // it is registered.
    SpriteShaderManager()
        : ZObjectManager(18, false)
    {
        m_Sprite.SetName("Sprite");
    }
    long UnloadAll() override { return 1; }
    long RemoveAllObjects() override { return 1; }
    ZObject* CreateObject(unsigned long) override { return nullptr; }
    ZObject* GetObject(const char* name) override
    {
        ++lookups;
        if (strcasecmp(name, "Sprite") != 0)
            return nullptr;
        // The caller gets a reference of its own and must release it. The sprite is a member, not
        // a heap object, so its count must never be released down to zero.
        m_Sprite.AddRef();
        return &m_Sprite;
    }
    ZObject* CloneObject(ZObject*, const char*) override { return nullptr; }

    ZObject* Sprite() { return &m_Sprite; }
    int lookups = 0;

private:
    ZObject m_Sprite;
};

// These statics last for the whole process, so the values hold only while no earlier test has left
// them changed.
TEST(RenderStaticsTest, StartValues)
{
    EXPECT_EQ(nullptr, ZRenderDevice::Device);
    EXPECT_EQ(nullptr, ZRenderDriver::RenderDevice);
    EXPECT_EQ(nullptr, ZRenderDriver::ShaderVersion);
    for (const ZMatrix4* m :
         {&ZRenderDriver::ProjectionView, &ZRenderDriver::ShadowProjectionView,
          &ZRenderDriver::ShadowBiasProjectionView, &ZRenderDriver::ViewMatrix, &ZRenderDriver::ViewIT,
          &ZRenderDriver::ProjectionMatrix, &ZRenderDriver::ShadowProjectionMatrix, &ZRenderDriver::ShadowViewMatrix,
          &ZRenderDriver::ShadowBiasMat, &ZRenderDevice::TextureMatrix})
        EXPECT_TRUE(IsIdentity(*m));
    EXPECT_EQ(0.0f, ZRenderDriver::ZBias);
    EXPECT_EQ(1, ZRenderDriver::TextureAddresMode);
    EXPECT_TRUE(ZRenderDriver::RenderAlphaBlended);
    EXPECT_EQ(0.0f, ZRenderDriver::R + ZRenderDriver::G + ZRenderDriver::B);
    EXPECT_EQ(nullptr, ZRenderDevice::ShadowMap);
    EXPECT_EQ(nullptr, ZRenderDevice::Clouds);
    EXPECT_EQ(0, ZRenderDevice::ShadowMappingInProgress);

    // A non-zero marker: queueing and running the queue must leave the 5 alone, and only Clear
    // sets it back to 0.
    ZRenderManager::CurrBuffers = 5;
    ZRenderManager::AddRenderQueue(nullptr, nullptr, 3, 1);
    ZRenderManager::RenderQueued();
    EXPECT_EQ(5, ZRenderManager::CurrBuffers);
    ZRenderManager::Clear();
    EXPECT_EQ(0, ZRenderManager::CurrBuffers);

    ZRENDERDRIVERINFO a;
    a.ScreenWidth = 800;
    a.Flags = 3;
    ZRENDERDRIVERINFO b;
    b = a;
    // Compares whole structs byte by byte, so assignment must carry over the fields that were not
    // set here as well as the two that were.
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a)));
}

TEST(RenderInterfacesTest, ReleaseDeletesAndIgnoresNull)
{
    // The static forms take the pointer as an argument, so they can accept null, which a member
    // call could not.
    ZRenderDriver::Release(nullptr);
    ZRenderDevice::Release(nullptr);
    ZRenderWindow::Release(nullptr);
    int deleted = 0;
    ZRenderWindow* window = new CountingWindow(&deleted);
    // The call sees only a ZRenderWindow pointer. The count rises to 1 only if deletion goes
    // through the virtual destructor down to CountingWindow.
    ZRenderWindow::Release(window);
    EXPECT_EQ(1, deleted);
    window = new CountingWindow(&deleted);
    window->Release();
    EXPECT_EQ(2, deleted);
    // This temporary dies at the end of the statement and raises the counter to 3, which is
    // harmless because the counter was last checked above.
    EXPECT_EQ(7u, CountingWindow(&deleted).GetWindowHandle());
}

TEST(RenderInterfacesTest, BaseReleaseEffectFailsAndSpriteShaderIsFetchedOnce)
{
    RecordingRenderDevice device(64, 64, std::make_shared<RecordingRenderLog>());
    // The qualified name bypasses the override in the recording device, so it is the base class's
    // own answer that is tested.
    EXPECT_EQ(E_FAIL, device.ZRenderDevice::ReleaseEffect(nullptr));

    // No shader manager: nothing to find.
    EXPECT_EQ(nullptr, device.GetSpriteShader());

    SpriteShaderManager manager;
    // The farm now refers to an object on this test's stack, so it has to be taken out again
    // before the test returns.
    ZClassFarm::GetInstance().RegisterManager(&manager);
    ZShader* shader = device.GetSpriteShader();
    // The manager holds a plain ZObject, so the two pointers are compared as bare addresses.
    EXPECT_EQ(static_cast<void*>(manager.Sprite()), static_cast<void*>(shader));
    EXPECT_EQ(1, manager.lookups);
    // AddRef returns the new count. 2 here means the count was 1 before the call: the sprite's own
    // reference, with none kept by the device. The Release that follows takes this probe back.
    EXPECT_EQ(1, manager.Sprite()->AddRef() - 1); // the fetch's reference was given back
    manager.Sprite()->Release();

    // A recorded shader is returned without asking the class farm again.
    EXPECT_EQ(shader, device.GetSpriteShader());
    EXPECT_EQ(1, manager.lookups);
    // Makes the device forget the recorded pointer, so the next request has to look the name up
    // again and the count goes from 1 to 2.
    device.ResetSpriteShader();
    EXPECT_EQ(shader, device.GetSpriteShader());
    EXPECT_EQ(2, manager.lookups);

    // The device was declared before the manager and so outlives it. Without this reset it would
    // still hold the address of a sprite that is already destroyed.
    device.ResetSpriteShader();
    // The manager leaves the farm before the farm itself is deleted, so the farm is not torn down
    // with a stack object still registered.
    ZClassFarm::GetInstance().ReleaseManager(&manager);
    ZClassFarm::DeleteInstance();
}

TEST(RecordingRenderDriverTest, CreatesThePublishedDeviceAndLogsTheFrame)
{
    // The inner block ends the driver's life before the test does. This pointer dangles after it,
    // so only the statics are read there.
    ZRenderDevice* device = nullptr;
    {
        RecordingRenderDriver driver(320, 240);
        // The handle needs more than 32 bits. The log must show 78187493520; a handle cut to 32
        // bits would appear as 878082192.
        EXPECT_EQ(0, driver.Initialize(0x1234567890ull, true));
        // Sets what Initialize returns from now on. The call is still logged, as the second entry
        // of the expected list shows.
        driver.InitializeResult = 1;
        EXPECT_EQ(1, driver.Initialize(1, false));
        ASSERT_EQ(0, driver.CreateDevice(&device));
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(device, ZRenderDriver::RenderDevice);
        // The cast converts to the interface type that the static holds, so that both sides
        // compare as the same kind of pointer.
        EXPECT_EQ(static_cast<IDirect3DDevice9*>(driver.GetDevice()->GetRawDevice()), ZRenderDevice::Device);
        EXPECT_STREQ("20", ZRenderDriver::ShaderVersion);

        ZRenderWindow* window = nullptr;
        ASSERT_EQ(0, driver.CreateRenderWindow(42, &window));
        EXPECT_EQ(42u, window->GetHandle());
        EXPECT_EQ(320, window->GetWidth());
        window->AttachDevice(device);
        driver.SetRenderWindow(window);
        ZRect rect(0, 0, 320, 240);
        driver.Clear(true);
        driver.BeginScene(&rect);
        EXPECT_TRUE(driver.IsInScene());
        driver.EndScene();
        window->Present(device);
        driver.Capability1 = 1;
        driver.ShadowMappingUsable = 2;
        EXPECT_EQ(1, driver.ShadowCapability1());
        EXPECT_EQ(2, driver.IsShadowMappingUsable());

        // The whole log is compared, so order counts and an extra call fails the test.
        // AttachDevice and Present are window calls, which shows that the window writes to the
        // driver's log. Plain queries such as IsInScene and GetWidth leave no entry.
        const std::vector<std::string> expected = {"Initialize(78187493520,1)",
                                                   "Initialize(1,0)",
                                                   "CreateDevice",
                                                   "CreateRenderWindow(42)",
                                                   "AttachDevice",
                                                   "SetRenderWindow",
                                                   "Clear(1)",
                                                   "BeginScene(0,0,320,240)",
                                                   "EndScene",
                                                   "Present",
                                                   "ShadowCapability1",
                                                   "IsShadowMappingUsable"};
        EXPECT_EQ(expected, driver.GetLog()->Calls);
        EXPECT_EQ(0u, driver.GetLog()->Count("ShadowCapability2"));
        // The window belongs to the caller and is released while the driver still exists.
        ZRenderWindow::Release(window);
    }
    // The driver's end releases its device and clears what it published.
    EXPECT_EQ(nullptr, ZRenderDriver::RenderDevice);
    EXPECT_EQ(nullptr, ZRenderDevice::Device);
}

TEST(RecordingRenderDeviceTest, BuffersAndDrawsReachTheRawDevice)
{
    RecordingRenderDriver driver(64, 64);
    ZRenderDevice* device = nullptr;
    ASSERT_EQ(0, driver.CreateDevice(&device));
    ZD3DRecordingDevice* raw = driver.GetDevice()->GetRawDevice();

    void* vb = nullptr;
    void* ib = nullptr;
    ASSERT_EQ(0, device->CreateVertexBuffer(0x45, 4, 0, &vb)); // 32-byte vertices
    // 4 vertices of 32 bytes make 128 bytes.
    EXPECT_EQ(128u, static_cast<IDirect3DVertexBuffer9*>(vb)->GetSize());
    // Starts as a non-null marker, so the check below proves that the failed call wrote null and
    // did not just leave the pointer alone.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_NE(0, device->CreateVertexBuffer(0x45, 0, 0, &none));
    EXPECT_EQ(nullptr, none);
    float* vertices = static_cast<float*>(device->LockVertexBuffer(vb, 0));
    ASSERT_NE(nullptr, vertices);
    // A vertex is 32 bytes, or 8 floats, so vertex i starts at float i * 8. Vertex 3 gets 3.0 at
    // float 24, which the draw check reads back.
    for (int i = 0; i < 4; ++i)
        vertices[i * 8] = float(i);
    EXPECT_EQ(0, device->UnlockVertexBuffer(vb));
    ASSERT_EQ(0, device->CreateIndexBuffer(6, 1, 0, &ib));
    uint16_t* indices = static_cast<uint16_t*>(device->LockIndexBuffer(ib, 0));
    // Two triangles that share the edge between vertices 1 and 2.
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(indices, quad, sizeof(quad));
    device->UnlockIndexBuffer(ib);

    // 4 vertices and 2 primitives match the buffers filled above: six indices, three for each
    // triangle.
    EXPECT_EQ(0, device->DrawIndexedPrimitive(4, vb, 32, ib, 0, 0, 0, 4, 2, 0x45));
    const ZLine3 edge(ZVector3(0, 0, 0), ZVector3(1, 2, 3));
    EXPECT_EQ(0, device->DrawLines(&edge, nullptr, 0xFF00FF00, 1));
    // A copy of the recorded draws, in call order: the indexed draw first, then the line.
    const std::vector<ZD3DDrawCall> draws = raw->GetDraws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(vb, draws[0].State.Streams[0].Buffer);
    EXPECT_EQ(32u, draws[0].Stride);
    EXPECT_EQ(3.0f, draws[0].Vertex<float>(3));
    EXPECT_EQ(D3DPT_LINELIST, draws[1].Type);
    // The second argument is a byte offset into the vertex. Byte 8 of the line's end point (1, 2,
    // 3) is z, which is 3, and the colour follows the three floats at byte 12.
    EXPECT_EQ(3.0f, draws[1].Vertex<float>(1, 8));
    EXPECT_EQ(0xFF00FF00u, draws[1].Vertex<uint32_t>(1, 12));

    // The caller owns both buffers and gives them back while the driver and its device are still
    // alive.
    EXPECT_EQ(0, device->ReleaseIndexBuffer(ib));
    EXPECT_EQ(0, device->ReleaseVertexBuffer(vb));
}

TEST(RecordingRenderDeviceTest, EffectsAnswerTechniquesAndPasses)
{
    RecordingRenderDriver driver(64, 64);
    ZRenderDevice* device = nullptr;
    ASSERT_EQ(0, driver.CreateDevice(&device));
    const char* const text = "float4x4 WorldViewProjection; technique Technique0 { pass A {} pass B {} }";
    void* effect = nullptr;
    ASSERT_EQ(0, device->CreateEffect(text, long(std::strlen(text)), &effect));
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(nullptr, device->GetTechniqueByName(effect, "Technique3"));
    void* technique = device->GetTechniqueByName(effect, "Technique0");
    ASSERT_NE(nullptr, technique);
    device->SetEffect(effect);
    EXPECT_EQ(0, device->SetTechnique(effect, technique));
    // Returns the number of passes, not a status code: 2, for A and B. Valid pass numbers are
    // therefore 0 and 1, and 2 is refused.
    EXPECT_EQ(2, device->BeginEffect(effect));
    EXPECT_EQ(0, device->BeginPass(effect, 0));
    EXPECT_EQ(0, device->BeginPass(effect, 1));
    EXPECT_NE(0, device->BeginPass(effect, 2));
    EXPECT_EQ(0, device->EndEffect(effect));
    EXPECT_EQ(0, device->ReleaseEffect(effect));
    // Releasing the effect that is in use also clears the device's current effect, so no pointer
    // to it stays behind.
    EXPECT_EQ(nullptr, driver.GetDevice()->GetCurrentEffect());

    void* none = reinterpret_cast<void*>(1);
    // The text declares a parameter but no technique. Creation must fail and overwrite the marker
    // with null.
    EXPECT_NE(0, device->CreateEffect("float4 x;", 9, &none));
    EXPECT_EQ(nullptr, none);
}

// A right-handed camera at eye looking at target, y up: the view matrix (world to camera).
ZMatrix4 LookAt(const ZVector3& eye, const ZVector3& target)
{
    // The axis points from the target back to the eye, because a right-handed camera looks along
    // its negative z axis.
    ZVector3 back = eye - target;
    back.Normalize();
    // Looking straight up or down makes this cross product zero and leaves no right axis, so eye
    // and target must differ in x or z.
    ZVector3 right = ZVector3(0, 1, 0).Cross(back);
    right.Normalize();
    // Needs no normalizing: back and right are unit vectors at right angles to each other.
    const ZVector3 up = back.Cross(right);
    // The camera's axes fill the first three columns and the eye the fourth, which maps camera
    // space to world space. The inverse is the view matrix and takes the eye to the origin.
    const ZMatrix4 cameraToWorld(right.x, up.x, back.x, eye.x, right.y, up.y, back.y, eye.y, right.z, up.z, back.z,
                                 eye.z, 0, 0, 0, 1);
    return cameraToWorld.Inverted();
}

// The direction must have unit length. Subtracting the part of d along it leaves the perpendicular
// part: d = (3, 4, 0) with direction (1, 0, 0) leaves (0, 4, 0), so 4. Points behind the origin
// are measured against the same line, so the caller checks the side separately.
float DistanceToRay(const ZVector3& p, const ZVector3& origin, const ZVector3& direction)
{
    const ZVector3 d = p - origin;
    return (d - direction * d.Dot(direction)).Length();
}

TEST(RecordingRenderWindowTest, ProjectAndUnprojectAgreeWithTheCamera)
{
    RecordingRenderDriver driver(800, 600);
    ZRenderDevice* device = nullptr;
    ASSERT_EQ(0, driver.CreateDevice(&device));
    const ZVector3 eye(25, 75, 25);
    const ZVector3 target(100, 0, 100);
    ZMatrix4 projection;
    // The aspect ratio of 4/3 matches the 800 by 600 driver.
    projection.SetPerspective(45.0f, 4.0f / 3.0f, 1.0f, 500.0f);
    const ZMatrix4 view = LookAt(eye, target);

    // The camera reaches the window through the device's camera call.
    driver.GetDevice()->CameraMatrices = [&](ZCamera*, bool shadow, ZMatrix4& v, ZMatrix4& p) {
        v = view;
        p = projection;
        return !shadow;
    };
    // The null camera is fine here because the callback above ignores it and supplies both
    // matrices itself.
    device->SetCamera(nullptr, false);
    // Matrices apply from right to left: the view acts on a point first, then the projection.
    EXPECT_TRUE(ZRenderDriver::ProjectionView == projection * view);
    EXPECT_TRUE(ZRenderDriver::ViewIT == view.Inverted());
    D3DMATRIX rawView = driver.GetDevice()->GetRawDevice()->GetState().Transform(D3DTS_VIEW);
    // 64 bytes are 16 floats. Equal bytes mean the raw device received the elements in the order
    // ZMatrix4 stores them.
    EXPECT_EQ(0, std::memcmp(&rawView, static_cast<const float*>(view), 64));

    ZRenderWindow* window = nullptr;
    ASSERT_EQ(0, driver.CreateRenderWindow(1, &window));

    // The target is in the middle of the window, and the middle pixel looks at it.
    ZVector3 screen;
    const ZVector3 centre = window->Project(target, screen);
    EXPECT_NEAR(400.0f, centre.x, 1e-3f);
    EXPECT_NEAR(300.0f, centre.y, 1e-3f);
    // Project hands the same point back twice, as its result and through its second argument.
    EXPECT_EQ(centre, screen);
    ZVector3 origin, direction;
    ASSERT_EQ(0, window->Unproject(400, 300, origin, direction));
    // Under a perspective projection the ray starts at the eye itself.
    EXPECT_NEAR(0.0f, (origin - eye).Length(), 1e-3f);
    ZVector3 forward = target - eye;
    forward.Normalize();
    EXPECT_NEAR(1.0f, direction.Dot(forward), 1e-5f);

    // Round trip: every point lies on the ray through its own pixel, including points off screen.
    const ZVector3 points[] = {{120, 3, 80}, {60, 0, 130}, {140, 10, 140}, {30, 40, 90}, {300, 0, 20}};
    for (const ZVector3& p : points) {
        const ZVector3 s = window->Project(p, screen);
        ASSERT_EQ(0, window->Unproject(s.x, s.y, origin, direction));
        EXPECT_NEAR(1.0f, direction.Length(), 1e-5f);
        // The tolerance grows with distance, since a tiny error in direction moves a far point
        // further. For (120, 3, 80), about 131 units from the eye, it is about 0.13.
        EXPECT_LT(DistanceToRay(p, origin, direction), 1e-3f * (p - eye).Length()) << p.x << "," << p.z;
        // The distance check would also accept a point behind the camera, so the point must lie
        // ahead of the origin too.
        EXPECT_GT((p - origin).Dot(direction), 0.0f);
    }
    // A pixel left of the window gives a ray whose points project left of it again.
    ASSERT_EQ(0, window->Unproject(-200, 100, origin, direction));
    // Any point along the ray should land on the same pixel; 50 units is simply one of them.
    const ZVector3 outside = window->Project(origin + direction * 50.0f, screen);
    EXPECT_NEAR(-200.0f, outside.x, 1e-2f);
    EXPECT_NEAR(100.0f, outside.y, 1e-2f);

    // Orthographic views start their rays on the near plane, all in the view direction.
    ZMatrix4 ortho;
    ortho.SetOrtho(-40, 40, -30, 30, 1, 200);
    // Sets both matrices directly, without going through the camera callback.
    driver.GetDevice()->SetViewProjection(view, ortho);
    ASSERT_EQ(0, window->Unproject(0, 0, origin, direction));
    EXPECT_NEAR(1.0f, direction.Dot(forward), 1e-5f);
    // The dot product measures depth only. The corner's ray starts 40 units sideways and 30 up
    // from the axis, but those offsets are perpendicular to forward and add nothing, which leaves
    // the near distance of 1.
    EXPECT_NEAR(1.0f, (origin - eye).Dot(forward), 1e-3f);
    const ZVector3 corner = window->Project(origin + direction * 30.0f, screen);
    EXPECT_NEAR(0.0f, corner.x, 1e-2f);
    EXPECT_NEAR(0.0f, corner.y, 1e-2f);
    ZRenderWindow::Release(window);
}
} // namespace
