/*
 * Sets a camera's points, makes one call on it and compares position, look-at and the recorded old
 * values with numbers worked out beforehand or recomputed in the test. Writing through the
 * references from GetPosition and GetLookAt sets a point with no range correction, so a test can
 * start from a state that SetLookAt would shift. The range, the shake clock and the shake offset
 * are static, shared by the cameras; the fixture puts the first two back after each test. A
 * recording sound driver stands in the global SoundDriver so that what Update tells the listener
 * can be read back. The last test takes the camera through a viewport, a window and a recording
 * device to check that projecting and unprojecting agree.
 */
#include "support/RecordingRenderDriver.h"

#include "ZRand.h"
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSoundDriver.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"
#include "units/ZMovableEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Lets gtest print the vectors of a failed comparison as numbers. It stays outside the unnamed
// namespace because argument-dependent lookup searches the namespace of ZVector3, which is the
// global one.
std::ostream& operator<<(std::ostream& out, const ZVector3& v)
{
    return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {
constexpr float Pi = 3.14159265f;
constexpr float ShakeStrength = 1.5f;

// Each argument is copied into a local first, so an expression with side effects runs once. The
// do/while makes the macro a single statement, and the tolerance holds for each component, not for
// the distance.
#define EXPECT_VEC_NEAR(expected, actual, tolerance)                                                                   \
    do {                                                                                                               \
        const ZVector3 e_ = (expected);                                                                                \
        const ZVector3 a_ = (actual);                                                                                  \
        EXPECT_NEAR(e_.x, a_.x, tolerance);                                                                            \
        EXPECT_NEAR(e_.y, a_.y, tolerance);                                                                            \
        EXPECT_NEAR(e_.z, a_.z, tolerance);                                                                            \
    } while (0)

// A unit whose death the test decides.
class TestUnit : public ZMovableEntity
{
public:
    // Sets the inherited flag and nothing else; the camera has to notice it by itself on its next
    // Update.
    void Kill() { m_Dead = true; }
};

// Restores the camera range and the shake clock, and gives the camera update a recording sound driver.
class CameraTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Driver = new ZRecordingSoundDriver();
        SoundDriver = m_Driver;
    }
    // The range is static, so a test that narrows it would otherwise change the correction in
    // later tests. SoundDriver is cleared before the delete so that the global never points at a
    // freed driver.
    void TearDown() override
    {
        ZCamera::RangeXMin = ZCamera::RangeZMin = 0.0f;
        ZCamera::RangeXMax = ZCamera::RangeZMax = 511.0f;
        ZCamera::SetShakeClock(nullptr);
        SoundDriver = nullptr;
        delete m_Driver;
    }
    // Owned here: SoundDriver holds the same pointer, but TearDown is what deletes it.
    ZRecordingSoundDriver* m_Driver = nullptr;
};

// Milliseconds that FakeClock reports. The shake test sets it before each update, which makes the
// seed of that frame known.
uint32_t ClockMs = 0;
uint32_t FakeClock()
{
    return ClockMs;
}

TEST_F(CameraTest, DefaultsAndCopy)
{
    ZCamera camera;
    EXPECT_EQ(ZVector3(25, 75, 25), camera.GetPosition());
    EXPECT_EQ(ZVector3(0, 0, 0), camera.GetLookAt());
    EXPECT_EQ(camera.GetPosition(), camera.GetOldPosition());
    EXPECT_FLOAT_EQ(0.7853982f, camera.GetFOV());
    EXPECT_FLOAT_EQ(1.3333334f, camera.GetAspect());
    EXPECT_EQ(1.0f, camera.GetClipNear());
    EXPECT_EQ(130.0f, camera.GetClipFar());
    EXPECT_EQ(0.0f, camera.GetRoll());
    EXPECT_EQ(ZCAMERAVIEW_USER, camera.GetType());
    EXPECT_TRUE(camera.PerspectiveProjection());
    EXPECT_FALSE(camera.IsDOFEnabled());
    EXPECT_EQ(0u, camera.GetID());
    EXPECT_EQ(nullptr, camera.GetAttachedUnit());

    // Each value differs from the default checked above, so a member that is not copied shows up
    // as its default.
    camera.SetFOV(1.0f);
    camera.SetAspect(2.0f);
    camera.SetClipFar(300.0f);
    camera.SetID(9);
    camera.EnableDOF(true);
    camera.SetPosition(ZVector3(10, 20, 30));
    camera.ShakeCamera(1.0f, 2.0f);
    // The copy constructor takes over the position, the lens settings and the ID, but not the
    // depth of field flag, the shake or the old position. Assignment, checked further down,
    // carries those too.
    ZCamera copy(camera);
    EXPECT_EQ(ZVector3(10, 20, 30), copy.GetPosition());
    EXPECT_EQ(ZVector3(0, 0, 0), copy.GetOldPosition()); // old values start at the origin
    EXPECT_EQ(1.0f, copy.GetFOV());
    EXPECT_EQ(2.0f, copy.GetAspect());
    EXPECT_EQ(300.0f, copy.GetClipFar());
    EXPECT_EQ(9u, copy.GetID());
    EXPECT_FALSE(copy.IsDOFEnabled());
    EXPECT_EQ(0.0f, copy.GetShakeDuration());

    ZCamera assigned;
    assigned = camera; // every member
    EXPECT_TRUE(assigned.IsDOFEnabled());
    // SetPosition recorded the default (25, 75, 25) as the old position, and assignment brings
    // that over, where the copy above had the origin.
    EXPECT_EQ(ZVector3(25, 75, 25), assigned.GetOldPosition());
    EXPECT_EQ(2.0f, assigned.GetShakeDuration());
}

// Types 0 to 5 put the camera one unit from the origin on an axis, looking at the origin without
// perspective. Types 6 and 7 leave both points alone and turn perspective on.
TEST_F(CameraTest, ViewTypesPlaceTheCameraOnTheirAxis)
{
    struct Row
    {
        int32_t Type;
        ZVector3 Position;
        bool Perspective;
    };
    const ZVector3 kept(40, 30, 20);
    const Row rows[] = {
        {0, ZVector3(0, 1, 0), false},
        {1, ZVector3(0, -1, 0), false},
        {2, ZVector3(-1, 0, 0), false},
        {3, ZVector3(1, 0, 0), false},
        {4, ZVector3(0, 0, 1), false},
        {5, ZVector3(0, 0, -1), false},
        {6, kept, true},
        {7, kept, true},
        {9, kept, false}, // only stored
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Type);
        ZCamera camera;
        camera.SetPosition(kept);
        camera.SetLookAt(ZVector3(60, 0, 60));
        // A new camera starts with perspective on. Switching it off first lets rows 6 and 7 prove
        // that SetType turns it on, and row 9 that an unhandled type leaves it as it was.
        camera.SetPerspectiveProjection(false);
        camera.SetType(static_cast<ZCAMERAVIEW>(row.Type));
        EXPECT_EQ(static_cast<ZCAMERAVIEW>(row.Type), camera.GetType());
        EXPECT_EQ(row.Position, camera.GetPosition());
        EXPECT_EQ(row.Perspective, camera.PerspectiveProjection());
        // A row that keeps the position must keep the look-at too; the axis rows move it to the
        // origin.
        EXPECT_EQ(row.Position == kept ? ZVector3(60, 0, 60) : ZVector3(0, 0, 0), camera.GetLookAt());
    }
}

// The look-at decides the shift and the position merely follows. In the first row x = 600 is 89
// past 511 and z = -5 is 5 below 0, so both points move by (-89, 0, 5). The position goes from
// (50, 60, 50) to (-39, 60, 55) and may itself end up outside the range.
TEST_F(CameraTest, RangeCorrectionShiftsPositionAndLookAtTogether)
{
    struct Row
    {
        float Range[4]; // x min, x max, z min, z max
        ZVector3 LookAt;
        ZVector3 Shift; // applied to both points
    };
    const Row rows[] = {
        {{0, 511, 0, 511}, ZVector3(600, 0, -5), ZVector3(-89, 0, 5)},
        {{0, 511, 0, 511}, ZVector3(100, -40, 200), ZVector3(0, 0, 0)}, // height is never corrected
        {{0, 511, 0, 511}, ZVector3(-3, 9, 700), ZVector3(3, 0, -189)},
        {{20, 100, 30, 90}, ZVector3(10, 0, 95), ZVector3(10, 0, -5)},
        {{20, 100, 30, 90}, ZVector3(100, 0, 30), ZVector3(0, 0, 0)}, // the bounds are inside
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.LookAt.x);
        ZCamera::RangeXMin = row.Range[0];
        ZCamera::RangeXMax = row.Range[1];
        ZCamera::RangeZMin = row.Range[2];
        ZCamera::RangeZMax = row.Range[3];
        ZCamera camera;
        const ZVector3 position(50, 60, 50);
        // The position has to be in place before SetLookAt, since that call applies the correction
        // to both points.
        camera.GetPosition() = position;
        camera.SetLookAt(row.LookAt);
        EXPECT_EQ(row.LookAt + row.Shift, camera.GetLookAt());
        EXPECT_EQ(position + row.Shift, camera.GetPosition());
    }
}

TEST_F(CameraTest, MovesKeepTheOldValuesAndCorrect)
{
    ZCamera camera;
    camera.GetPosition() = ZVector3(10, 10, 10);
    camera.GetLookAt() = ZVector3(10, 0, 20);

    // The first flag moves the position, the second the look-at. Here just the position moves, and
    // its former value becomes the old one.
    camera.Translate(ZVector3(5, 0, 0), 1, 0);
    EXPECT_EQ(ZVector3(15, 10, 10), camera.GetPosition());
    EXPECT_EQ(ZVector3(10, 0, 20), camera.GetLookAt());
    EXPECT_EQ(ZVector3(10, 10, 10), camera.GetOldPosition());
    camera.Translate(ZVector3(0, 0, -30), 1, 1); // the look-at leaves the range: both stop at its edge
    // The look-at goes from z = 20 to -10 and is pushed back by 10 to the edge at 0. The position
    // gets the same 10: 10 - 30 + 10 = -10. The old values below are those from before the move.
    EXPECT_EQ(ZVector3(15, 10, -10), camera.GetPosition());
    EXPECT_EQ(ZVector3(10, 0, 0), camera.GetLookAt());
    EXPECT_EQ(ZVector3(15, 10, 10), camera.GetOldPosition());
    EXPECT_EQ(ZVector3(10, 0, 20), camera.GetOldLookAt());

    // No angle: nothing turns, but the old values are recorded and the range is applied.
    camera.GetLookAt() = ZVector3(-4, 0, 20);
    camera.Rotate(0, 0, 0, true);
    EXPECT_EQ(ZVector3(-4, 0, 20), camera.GetOldLookAt());
    EXPECT_EQ(ZVector3(0, 0, 20), camera.GetLookAt());
    // The look-at was 4 below the range in x, so the position moves by 4 as well, from 15 to 19.
    EXPECT_EQ(ZVector3(19, 10, -10), camera.GetPosition());

    // A quarter turn about y: the look-at turns about the position, or the position about the look-at.
    ZMatrix4 quarter;
    quarter.SetRotate(0, Pi / 2, 0);
    // The engine's own matrix gives the expected offset, so the test does not assume which way a
    // positive angle turns. The check on turned.x below makes sure that it really is a quarter
    // turn.
    const ZVector3 turned = quarter * ZVector3(0, 0, 10);
    ZCamera turning;
    turning.GetPosition() = ZVector3(100, 10, 100);
    turning.GetLookAt() = ZVector3(100, 0, 110);
    // With false the look-at circles the position. Its offset is (0, -10, 10); the turn about y
    // leaves the -10 alone, hence the expected height of 0.
    turning.Rotate(0, Pi / 2, 0, false);
    EXPECT_VEC_NEAR(ZVector3(100, 10, 100), turning.GetPosition(), 1e-4f);
    EXPECT_VEC_NEAR(ZVector3(100, 0, 100) + turned, turning.GetLookAt(), 1e-4f);
    EXPECT_NEAR(10.0f, std::fabs(turned.x), 1e-4f);

    turning.GetLookAt() = ZVector3(100, 0, 100);
    turning.GetPosition() = ZVector3(100, 10, 90);
    // With true the position circles the look-at. Its offset is (0, 10, -10), the reverse of the
    // vector behind turned in z, so turned is subtracted.
    turning.Rotate(0, Pi / 2, 0, true);
    EXPECT_VEC_NEAR(ZVector3(100, 0, 100), turning.GetLookAt(), 1e-4f);
    EXPECT_VEC_NEAR(ZVector3(100, 10, 100) - turned, turning.GetPosition(), 1e-4f);

    // Transform turns the look-at by the matrix's 3x3 part only.
    ZMatrix4 transform = quarter;
    // If the translation were applied, the look-at would land about 1000 units away and the check
    // below would fail.
    transform.SetOnlyTranslation(1000, 1000, 1000);
    turning.GetPosition() = ZVector3(100, 10, 100);
    turning.GetLookAt() = ZVector3(100, 10, 110);
    turning.Transform(transform);
    EXPECT_VEC_NEAR(ZVector3(100, 10, 100) + turned, turning.GetLookAt(), 1e-4f);
    EXPECT_EQ(ZVector3(100, 10, 110), turning.GetOldLookAt());
}

// The larger of the x and z parts of the view direction picks the quadrant, and height plays no
// part. Looking straight down, with both parts zero, gives minus z.
TEST_F(CameraTest, OrientationQuadrants)
{
    struct Row
    {
        ZVector3 Direction;
        ZCO Expected;
    };
    const Row rows[] = {
        {ZVector3(0, -1, -5), ZCO_MINUS_Z}, {ZVector3(0, -1, 5), ZCO_PLUS_Z},  {ZVector3(-5, -1, 0), ZCO_MINUS_X},
        {ZVector3(5, -1, 0), ZCO_PLUS_X},   {ZVector3(1, -9, 1), ZCO_PLUS_X}, // exactly diagonal: x wins
        {ZVector3(0.7f, 0, 1), ZCO_PLUS_Z}, {ZVector3(0, -5, 0), ZCO_MINUS_Z},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Direction.x);
        ZCamera camera;
        // Adding whole numbers to 100 is exact in float, so the diagonal row remains a true tie
        // after the camera takes the difference again.
        camera.GetPosition() = ZVector3(100, 50, 100);
        camera.GetLookAt() = camera.GetPosition() + row.Direction;
        EXPECT_EQ(row.Expected, camera.GetCameraOrientation());
    }
}

TEST_F(CameraTest, FollowsAUnitUntilItDies)
{
    // The test holds the reference that comes with new and gives it up in the last line, after the
    // camera's scope has closed.
    TestUnit* unit = new TestUnit();
    unit->SetPosition(ZVector3(100, 2, 100));
    unit->SetOrientation(ZVector3(1, 0, 0));
    {
        ZCamera camera;
        camera.Attach(unit);
        EXPECT_EQ(unit, camera.GetAttachedUnit());
        // AddRef returns the new count of 3; less the one just added, that leaves the test's
        // reference and the camera's. The Release below undoes this probe.
        EXPECT_EQ(2, unit->AddRef() - 1); // the camera holds one reference
        unit->Release();
        camera.Update(0.02f, nullptr);
        // The unit stands at (100, 2, 100) facing +x. The camera sits 18 above it and looks at a
        // point 20 ahead and 10 below the unit: (120, -8, 100).
        EXPECT_VEC_NEAR(ZVector3(100, 20, 100), camera.GetPosition(), 1e-5f);
        EXPECT_VEC_NEAR(ZVector3(120, -8, 100), camera.GetLookAt(), 1e-5f);
        // Following sets the old values to the new ones, so it does not count as a move.
        EXPECT_EQ(camera.GetPosition(), camera.GetOldPosition());
        EXPECT_EQ(camera.GetLookAt(), camera.GetOldLookAt());
        EXPECT_EQ(camera.GetPosition(), m_Driver->GetListenerAbsolutePosition());
        EXPECT_FLOAT_EQ(0.02f, m_Driver->GetListenerStep());

        // Attaching the same unit again lets it go; attaching it once more follows it again.
        camera.Attach(unit);
        EXPECT_EQ(nullptr, camera.GetAttachedUnit());
        camera.Attach(unit);
        EXPECT_EQ(unit, camera.GetAttachedUnit());

        // A dead unit is dropped on the next update; the camera stays where it was.
        unit->SetPosition(ZVector3(300, 0, 300));
        unit->Kill();
        camera.Update(0.02f, nullptr);
        EXPECT_EQ(nullptr, camera.GetAttachedUnit());
        EXPECT_VEC_NEAR(ZVector3(100, 20, 100), camera.GetPosition(), 1e-5f);

        camera.Attach(unit);
        camera.Attach(nullptr); // null replaces the unit
        EXPECT_EQ(nullptr, camera.GetAttachedUnit());
        camera.Attach(unit); // the camera's reference goes with the camera
    }
    // A result of 0 proves that the attaches, the toggle, the drop on death and the camera's
    // destructor left no reference behind.
    EXPECT_EQ(0, unit->Release());
}

TEST_F(CameraTest, ShakeFollowsTheSeededGeneratorAndEnds)
{
    ZCamera::SetShakeClock(FakeClock);
    ZCamera camera;
    camera.ShakeCamera(ShakeStrength, 0.0f); // no duration: no shake
    camera.Update(0.1f, nullptr);
    EXPECT_EQ(ZVector3(25, 75, 25), camera.GetPosition());

    camera.ShakeCamera(ShakeStrength, 1.0f);
    // The stored strength is 0.46 of the one asked for: 1.5 gives 0.69.
    EXPECT_FLOAT_EQ((ShakeStrength * 0.46f), camera.GetShakeStrength());
    // The offset is static and outlives a camera. An update takes the former offset out before it
    // adds the new one, so the resting points are the current ones less that offset.
    const ZVector3 previous = ZCamera::GetShakeOffset(); // left by any earlier shake
    const ZVector3 start = camera.GetPosition() - previous;
    const ZVector3 lookStart = camera.GetLookAt() - previous;

    // Each frame: the offset of the random direction seeded by the clock, scaled by the fading strength.
    const float elapsed[] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        ClockMs = 1000u + 37u * static_cast<uint32_t>(frame);
        // The camera seeds the generator from the same clock value in Update, so the test draws
        // the same two numbers. They are drawn in separate statements to fix their order: x first,
        // then z.
        ZSRand(ClockMs);
        const float r1 = static_cast<float>(ZRand());
        const float r2 = static_cast<float>(ZRand());
        ZVector3 offset(r1 / 32767.0f - 0.5f, 0.0f, r2 / 32767.0f - 0.5f);
        offset.Normalize();
        // The factor falls from 1 / 0.44444 - 0.25 = 2 at the start to 1 / 4 - 0.25 = 0 at the
        // full duration. For these four frames it is about 2, 0.5, 0.2 and 0.07. The 1.0f under
        // the elapsed time is the duration.
        const float k = (1.0f / (elapsed[frame] * 3.55555f / 1.0f + 0.44444f) - 0.25f) * (ShakeStrength * 0.46f);
        offset *= k;
        const ZVector3 before = camera.GetPosition();
        camera.Update(0.25f, nullptr);
        EXPECT_EQ(before, camera.GetOldPosition());
        EXPECT_VEC_NEAR(offset, ZCamera::GetShakeOffset(), 1e-5f);
        EXPECT_VEC_NEAR(start + offset, camera.GetPosition(), 1e-4f);
        EXPECT_VEC_NEAR(lookStart + offset, camera.GetLookAt(), 1e-4f);
        EXPECT_EQ(camera.GetPosition(), m_Driver->GetListenerAbsolutePosition());
        if (frame == 0) {
            EXPECT_NEAR(2.0f * (ShakeStrength * 0.46f), offset.Length(), 1e-4f); // the strongest at the start
        }
    }
    // The duration has passed: the shake ends and the last offset stays in place.
    const ZVector3 last = camera.GetPosition();
    // Four steps of 0.25 have used up the duration of 1, so this fifth update ends the shake
    // without drawing a new offset.
    camera.Update(0.25f, nullptr);
    EXPECT_EQ(0.0f, camera.GetShakeDuration());
    EXPECT_EQ(0.0f, camera.GetShakeElapsed());
    EXPECT_EQ(last, camera.GetPosition());
    camera.Update(0.25f, nullptr);
    EXPECT_EQ(last, camera.GetPosition());
}

// The plug-in's view of a camera as the recording device is told it: a look-at view and a perspective or
// orthographic projection from the camera's own settings.
bool CameraMatrices(ZCamera* camera, bool, ZMatrix4& view, ZMatrix4& projection)
{
    const ZVector3 eye = camera->GetPosition();
    ZVector3 back = eye - camera->GetLookAt();
    back.Normalize();
    ZVector3 right = ZVector3(0, 1, 0).Cross(back);
    // Looking straight up or down makes the cross product zero, which cannot be normalized; any
    // horizontal axis serves as right then.
    if (right.LengthSquared() == 0.0f)
        right = ZVector3(1, 0, 0);
    right.Normalize();
    const ZVector3 up = back.Cross(right);
    const ZMatrix4 cameraToWorld(right.x, up.x, back.x, eye.x, right.y, up.y, back.y, eye.y, right.z, up.z, back.z,
                                 eye.z, 0, 0, 0, 1);
    view = cameraToWorld.Inverted();
    if (camera->PerspectiveProjection()) {
        // The camera keeps its field of view in radians, while SetPerspective is given degrees.
        projection.SetPerspective(camera->GetFOV() * 180.0f / Pi, camera->GetAspect(), camera->GetClipNear(),
                                  camera->GetClipFar());
    } else {
        // The 8 by 6 box has the shape of the 800 x 600 window, so one unit covers 100 pixels.
        projection.SetOrtho(-4, 4, -3, 3, camera->GetClipNear(), camera->GetClipFar());
    }
    return true;
}

TEST_F(CameraTest, TheWindowUnprojectsAlongTheCameraView)
{
    RecordingRenderDriver driver(800, 600);
    ZRenderDevice* device = nullptr;
    ASSERT_EQ(0, driver.CreateDevice(&device));
    driver.GetDevice()->CameraMatrices = CameraMatrices;
    ZRenderWindow* window = nullptr;
    ASSERT_EQ(0, driver.CreateRenderWindow(1, &window));
    ZViewport viewport(window, ZVIEWPORTTYPE_GAME, nullptr);
    ZCamera* camera = viewport.GetCamera();
    ASSERT_NE(nullptr, camera);

    struct Row
    {
        int32_t Type;
        ZVector3 Position;
        ZVector3 LookAt;
    };
    const Row rows[] = {
        {7, ZVector3(25, 75, 25), ZVector3(0, 0, 0)},
        {7, ZVector3(200, 40, 150), ZVector3(230, 0, 190)},
        {6, ZVector3(10, 5, 10), ZVector3(10, 0, 60)},
        {3, ZVector3(), ZVector3()}, // an axis view: orthographic, from (1, 0, 0)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Position.x);
        // The points are written before SetType because type 3 replaces them with its own. The
        // device is then given the camera again, so that it takes up the changed view.
        camera->GetPosition() = row.Position;
        camera->GetLookAt() = row.LookAt;
        camera->SetType(static_cast<ZCAMERAVIEW>(row.Type));
        device->SetCamera(camera, false);
        ZVector3 forward = camera->GetLookAt() - camera->GetPosition();
        forward.Normalize();

        ZVector3 screen;
        // The look-at lies on the view axis, so it must land in the middle of the 800 x 600 window
        // at whatever distance.
        const ZVector3 centre = window->Project(camera->GetLookAt(), screen);
        EXPECT_NEAR(400.0f, centre.x, 1e-2f);
        EXPECT_NEAR(300.0f, centre.y, 1e-2f);
        ZVector3 origin, direction;
        ASSERT_EQ(0, viewport.Unproject(400, 300, origin, direction));
        EXPECT_NEAR(1.0f, direction.Dot(forward), 1e-4f);
        // Perspective rays start at the eye. Orthographic rays run side by side, so their origin
        // is not compared.
        if (camera->PerspectiveProjection()) {
            EXPECT_VEC_NEAR(camera->GetPosition(), origin, 1e-3f);
        }
        // A point to the camera's right lands right of the centre.
        const ZVector3 right = forward.Cross(ZVector3(0, 1, 0));
        // The squared length shrinks as the view tilts. The first row gives 1250 / 6875 = 0.18 and
        // is skipped; the second gives 2500 / 4100 = 0.61 and is checked.
        if (right.LengthSquared() > 0.5f) {
            const ZVector3 side = window->Project(camera->GetLookAt() + right * 0.5f, screen);
            EXPECT_GT(side.x, 400.0f);
        }
    }
    EXPECT_EQ(800, viewport.GetWidth());
    EXPECT_EQ(600, viewport.GetHeight());
}
} // namespace
