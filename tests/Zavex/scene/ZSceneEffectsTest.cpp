// The scene manager's effects: the rain runs while the weather has rain, the tracers during every mission
// update, and both stay with the scene across a Clear.
#include "support/ResourceTestRig.h"

#include "ZD3DRecordingDevice.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "scene/ZSceneManager.h"
#include "render/ZSunMorpher.h"
#include "units/ZLandMineManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
class SceneEffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig.WriteTexture("tracerbullet.DDS", 32, 8, true);
        scene = ZSceneManager::GetInstancePtr();
        ZavexEnginePlayingStatus(false);
    }
    void TearDown() override
    {
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        ZSunMorpher::DeleteInstance();
        Zavex::DeleteInstance();
    }
    int NoMapReports() const
    {
        return static_cast<int>(std::count(rig.Errors().begin(), rig.Errors().end(), std::string("mapa == NULL")));
    }

    ResourceTestRig rig;
    ZSceneManager* scene = nullptr;
};

TEST_F(SceneEffectsTest, TheRainRunsOnlyWhileTheWeatherHasRain)
{
    ZavexEnginePlayingStatus(true);
    scene->Update(0.1f);
    EXPECT_EQ(0, NoMapReports()); // no rain: the rain's update does not run

    char rain[] = "Rain";
    Zavex::GetInstance().SetWeather(rain);
    scene->Update(0.1f);
    EXPECT_EQ(1, NoMapReports()); // the rain needs the terrain the scene does not have

    ZavexEnginePlayingStatus(false);
    rig.ClearErrors();
    scene->Update(0.1f);
    EXPECT_EQ(0, NoMapReports()); // no mission update while not playing
}

TEST_F(SceneEffectsTest, TracersFlyDuringTheMissionAndOutliveAClear)
{
    ZTracerManager* tracers = scene->GetTracerManager();
    ASSERT_NE(nullptr, tracers);
    tracers->AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 100), 10.0f, 0, 0.0f);

    scene->Update(0.5f);
    EXPECT_EQ(0.0f, tracers->GetTracer(0)->Travelled); // not playing

    ZavexEnginePlayingStatus(true);
    scene->Update(0.5f);
    EXPECT_FLOAT_EQ(5.0f, tracers->GetTracer(0)->Travelled);

    scene->Clear();
    ASSERT_NE(nullptr, tracers->GetTracer(0));
    scene->Update(0.5f);
    EXPECT_FLOAT_EQ(10.0f, tracers->GetTracer(0)->Travelled);
}

TEST_F(SceneEffectsTest, TheRangeRingTakesTheValuesTheSceneSets)
{
    const ZRangeDecal* ring = scene->GetRangeDecalEffect();
    scene->SetRangeDecal(10.0f, 20.0f, 30.0f);
    EXPECT_TRUE(ring->IsVisible());
    EXPECT_EQ(10.0f, ring->GetX());
    EXPECT_EQ(20.0f, ring->GetZ());
    EXPECT_EQ(30.0f, ring->GetRadius());
    scene->RenderRangeDecals(); // nothing selected: hidden
    EXPECT_FALSE(ring->IsVisible());
    EXPECT_EQ(30.0f, ring->GetRadius());
}

TEST_F(SceneEffectsTest, WithoutAnActiveViewportTheEffectsDrawNothing)
{
    scene->GetTracerManager()->AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 100), 10.0f, 0, 1.0f);
    rig.Raw().ClearRecords();
    scene->RenderTracers();
    scene->RenderRain();
    EXPECT_EQ(0u, rig.Raw().GetDrawCount());
    scene->GetTracerManager()->Render(ZVector3(0, 50, -50)); // the same tracer seen from an eye
    EXPECT_EQ(1u, rig.Raw().GetDrawCount());
}
} // namespace
