// The camera's motion with inertia and limits, driven by its direction letters frame by frame, and the
// facade's camera operations on the working viewport's camera.
#include "api/ZCameraMotion.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "gui/ZGUISelectionBox.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"
#include "support/FileFixtures.h"
#include "support/RecordingRenderWindow.h"
#include "support/TerrainFixtures.h"
#include "world/ZMap.h"

#include "Zavex/scene/SceneUnitFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr float Dt = 1.0f / 30.0f;

class CameraMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        motion.Reset();
        camera = new ZCamera();
        Place(ZVector3(100.0f, 40.0f, 80.0f), ZVector3(100.0f, 10.0f, 110.0f));
    }
    void TearDown() override
    {
        camera->Release();
        motion.Reset();
    }
    void Place(const ZVector3& eye, const ZVector3& lookAt)
    {
        camera->SetLookAt(lookAt);
        camera->SetPosition(eye);
    }
    bool Frame(const ZMap* map = nullptr) { return motion.Step(*camera, map, Dt); }

    ZCameraMotion& motion = ZCameraMotion::Get();
    ZCamera* camera = nullptr;
};

TEST_F(CameraMotionTest, ThePanSpeedLimitGrowsWithTheEyesHeight)
{
    const struct
    {
        float height, limit;
    } cases[] = {{8.0f, 0.01f}, {69.0f, 2.30f}, {38.5f, 1.155f}};
    for (const auto& c : cases) {
        Place(ZVector3(100.0f, c.height, 60.0f), ZVector3(100.0f, c.height - 5.0f, 100.0f));
        Frame();
        EXPECT_NEAR(motion.GetMaxPanSpeed(), c.limit, 1e-4f) << c.height;
    }
}

TEST_F(CameraMotionTest, APanCoastsToAStopAndNeverExceedsTheLimit)
{
    Frame(); // the limit of this height: (40 - 8) * 2.29 / 61 + 0.01
    const float limit = motion.GetMaxPanSpeed();
    ZavexSetMaxCameraRotateSpeed(0.23f);
    motion.Input(*camera, 'w', 1000.0f, Dt, false);
    EXPECT_NEAR(motion.GetVelocity().Length(), limit, 1e-4f);
    EXPECT_GT(motion.GetVelocity().z, 0.0f); // forward is towards the look-at point, level
    EXPECT_EQ(motion.GetVelocity().y, 0.0f);

    const ZVector3 before = camera->GetLookAt();
    Frame(); // an input frame moves at full speed
    EXPECT_NEAR((camera->GetLookAt() - before).Length(), limit, 1e-3f);
    float speed = motion.GetVelocity().Length();
    int frames = 0;
    while (speed > 0.0f && frames < 100) {
        Frame();
        const float next = motion.GetVelocity().Length();
        if (next > 0.0f)
            EXPECT_NEAR(speed - next, 0.23f, 1e-4f);
        else
            EXPECT_LT(speed - 0.23f, 0.23f); // stops once shorter than 0.23
        speed = next;
        ++frames;
    }
    EXPECT_EQ(speed, 0.0f);

    // Sideways: A and D are opposite and level.
    motion.Input(*camera, 'A', 1.0f, Dt, false);
    const ZVector3 left = motion.GetVelocity();
    motion.Input(*camera, 'd', 2.0f, Dt, false);
    EXPECT_NEAR(motion.GetVelocity().x, -left.x, 1e-5f);
    EXPECT_EQ(left.z, 0.0f);
}

TEST_F(CameraMotionTest, SpinIsLimitedAndSlowsDown)
{
    motion.SetMaxSpin(0.23f);
    motion.Input(*camera, 'F', 1.0f, Dt, false);
    EXPECT_FLOAT_EQ(motion.GetSpin(), 0.23f);
    motion.Input(*camera, 'H', -1.0f, Dt, false);
    motion.Input(*camera, 'H', -1.0f, Dt, false);
    EXPECT_FLOAT_EQ(motion.GetSpin(), -0.23f);

    // Turning: the eye goes round the look-at point at an unchanged distance.
    const float distance = (camera->GetPosition() - camera->GetLookAt()).Length();
    const ZVector3 eye = camera->GetPosition();
    Frame();
    EXPECT_NE(camera->GetPosition().x, eye.x);
    EXPECT_NEAR((camera->GetPosition() - camera->GetLookAt()).Length(), distance, 1e-3f);

    // A lower limit while spinning fast: the next slowing step brings the spin down to it.
    motion.SetMaxSpin(2.3f);
    motion.Input(*camera, 'F', -2.0f, Dt, false);
    motion.SetMaxSpin(0.13f);
    Frame(); // the frame of the input does not slow the spin
    EXPECT_LT(motion.GetSpin(), -2.0f);
    Frame();
    EXPECT_FLOAT_EQ(motion.GetSpin(), -0.13f);
    // Without input it snaps to rest once below 0.46 of the limit.
    int frames = 0;
    while (motion.GetSpin() != 0.0f && frames++ < 100)
        Frame();
    EXPECT_LT(frames, 100);
    motion.Input(*camera, 'F', 0.1f, Dt, false);
    motion.StopSpin();
    EXPECT_EQ(motion.GetSpin(), 0.0f);
}

TEST_F(CameraMotionTest, TheClocksResetStepLeavesACameraAtRestWhereItIs)
{
    const ZVector3 eye = camera->GetPosition();
    const ZVector3 lookAt = camera->GetLookAt();
    EXPECT_TRUE(motion.Step(*camera, nullptr, -1.0f));
    EXPECT_EQ(motion.GetSpin(), 0.0f);
    EXPECT_EQ(camera->GetPosition(), eye);
    EXPECT_EQ(camera->GetLookAt(), lookAt);
}

TEST_F(CameraMotionTest, ZoomStopsAtTheHeightLimitsAndTheLeastDistance)
{
    // Zooming in: the look-at point never comes down to height 8.
    for (int i = 0; i < 200; ++i) {
        motion.Input(*camera, 'T', 1.0f, Dt, false);
        Frame();
        ASSERT_GT(camera->GetLookAt().y, 8.0f);
    }
    EXPECT_LT(camera->GetLookAt().y, 9.0f);
    EXPECT_GE((camera->GetPosition() - camera->GetLookAt()).Length(), 17.0f - 1e-3f);

    // Zooming out: the eye never reaches height 69.
    for (int i = 0; i < 400; ++i) {
        motion.Input(*camera, 'g', 1.0f, Dt, false);
        Frame();
        ASSERT_LT(camera->GetPosition().y, 69.0f);
    }
    EXPECT_GT(camera->GetPosition().y, 67.0f);

    // Without input the zoom dies away.
    int frames = 0;
    while (motion.GetZoomVelocity().LengthSquared() > 0.0f && frames++ < 200)
        Frame();
    EXPECT_LT(frames, 200);
}

TEST_F(CameraMotionTest, EditorModeMovesAtOnceAndQTurnsTheViewAtOnce)
{
    const ZVector3 lookAt = camera->GetLookAt();
    motion.Input(*camera, 'W', 30.0f, 1.0f, true);
    EXPECT_NEAR(camera->GetLookAt().z - lookAt.z, 30.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_EQ(motion.GetVelocity().LengthSquared(), 0.0f);

    const ZVector3 eye = camera->GetPosition();
    const ZVector3 before = camera->GetLookAt();
    motion.Input(*camera, 'q', 0.5f, Dt, false);
    EXPECT_EQ(camera->GetPosition().x, eye.x); // the eye stays
    EXPECT_NE(camera->GetLookAt().x, before.x);
    motion.Input(*camera, 'x', 5.0f, Dt, false); // no such letter
    EXPECT_EQ(motion.GetVelocity().LengthSquared(), 0.0f);
}

// A 64 x 64 flat map under the camera.
class CameraOverMapTest : public CameraMotionTest
{
protected:
    void SetUp() override
    {
        CameraMotionTest::SetUp();
        const terrain::Image image = fixtures::MakeImage(64, 64, [](uint32_t, uint32_t) { return uint8_t(0); });
        const std::filesystem::path file = temp / "flat.map";
        fixtures::WriteFileBytes(file, terrain::TerrainFileBytes(image, true));
        map = new ZMap();
        ASSERT_EQ(fixtures::LoadMap(*map, file), 0);
    }
    void TearDown() override
    {
        map->Release();
        CameraMotionTest::TearDown();
    }
    fixtures::TempFolder temp;
    ZMap* map = nullptr;
};

TEST_F(CameraOverMapTest, AViewNearAMapEdgeIsPushedBack)
{
    // Eye 20 from the look-at point: the view needs 25 of map on every side of it.
    Place(ZVector3(32.0f, 30.0f, 32.0f - 20.0f / std::sqrt(2.0f)),
          ZVector3(32.0f, 30.0f - 20.0f / std::sqrt(2.0f), 32.0f));
    EXPECT_TRUE(Frame(map));
    Place(ZVector3(10.0f, 30.0f, 32.0f - 20.0f / std::sqrt(2.0f)),
          ZVector3(10.0f, 30.0f - 20.0f / std::sqrt(2.0f), 32.0f));
    EXPECT_FALSE(Frame(map));
    EXPECT_NEAR(camera->GetLookAt().x, 25.0f, 1e-3f);
    EXPECT_TRUE(Frame(map));
}

// The facade's operations act on the working viewport's camera.
class FacadeCameraTest : public scenetest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ZCameraMotion::Get().Reset();
        AddPlayer("US", 1);
        viewport = Zavex::GetInstance().CreateViewPort(static_cast<ZVIEWPORTTYPE>(2),
                                                       new RecordingRenderWindow(1, 640, 480, nullptr));
        ASSERT_NE(viewport, nullptr);
        camera = viewport->GetCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetLookAt(ZVector3(100.0f, 10.0f, 110.0f));
        camera->SetPosition(ZVector3(100.0f, 40.0f, 80.0f));
    }
    void TearDown() override
    {
        scene->Clear();
        ZCameraMotion::Get().Reset();
        SceneFixture::TearDown();
    }
    ZViewport* viewport = nullptr;
    ZCamera* camera = nullptr;
};

TEST_F(FacadeCameraTest, ShowSelectedCentresOnTheSelectionAndSwitchModeFollowsIt)
{
    scenetest::FakeUnit* unit = AddUnit(1, 1, 200.0f, 300.0f);
    EXPECT_EQ(ZavexEngineCameraShowSelected(), 0); // no panel: nothing
    EXPECT_EQ(camera->GetLookAt().x, 100.0f);

    ZGUISelectionBox box{ZGUI_CONTROL_DESC()};
    scene->Select(unit, false);
    float elapsed = 0.0f;
    box.Update(elapsed);
    EXPECT_EQ(ZavexEngineCameraShowSelected(), 0);
    EXPECT_FLOAT_EQ(camera->GetLookAt().x, 200.0f);
    EXPECT_FLOAT_EQ(camera->GetLookAt().z, 300.0f);
    EXPECT_FLOAT_EQ(camera->GetLookAt().y, 10.0f);
    EXPECT_FLOAT_EQ(camera->GetPosition().z, 270.0f); // same angle, same height

    EXPECT_EQ(ZavexEngineSwitchMode(), 0);
    EXPECT_EQ(camera->GetAttachedUnit(), unit);
    EXPECT_EQ(ZavexEngineSwitchMode(), 0);
    EXPECT_EQ(camera->GetAttachedUnit(), nullptr);

    // A letter through the flat function reaches the motion of the working camera (once a frame has set
    // the speed limit, which is 0 before).
    ZCameraMotion::Get().Step(*camera, nullptr, Dt);
    ZavexGameUpdate(Dt);
    EXPECT_EQ(ZavexEngineCameraMove('W', 100.0f), 0);
    EXPECT_GT(ZCameraMotion::Get().GetVelocity().LengthSquared(), 0.0f);
}
} // namespace
