/*
 * Checks how particle effects are copied from a template, stepped, removed when finished and
 * drawn. Small scripts written through a test rig are loaded by the class farm as templates;
 * firing one adds a placed copy to the effect manager, whose updates emit and age the particles.
 * Drawing goes through the particle queue to a recording device, so vertices and states can be
 * read back for each draw. The manager, queue, view rectangle, view matrix and alpha-pass flag are
 * global, so tests set what they depend on and clean up in a fixed order. The last test repeats
 * the path with the demo data.
 */
#include "support/ParticleTestRig.h"
#include "support/ScriptTestRoot.h"

#include "ZD3DRecordingDevice.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "sound/ZRecordingSoundDriver.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZScript.h"
#include "core/ZTPath.h"
#include "render/ZEffectManager.h"
#include "render/ZParticleEmiter.h"
#include "render/ZParticleQueue.h"
#include "render/ZParticleSystem.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "render/ZSunMorpher.h"
#include "render/ZTextureManager.h"
#include "units/ZLandMineManager.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Builds the script text of an emitter. With loop "F" it emits its 4 particles once and ends after
// their 1 second life; with "T" it carries on. The tests count on both numbers: 4 live particles
// after one short step, and all of them dead after a step of 2 seconds.
std::string EmiterFile(const std::string& name, const std::string& loop)
{
    return "CreateObject{ CLSID = 21, Name = \"" + name +
           "\", IsDescription = 0, Description = \"\",\n"
           "  prop_1 = { \"Loop\", 4, \"" +
           loop +
           "\"},\n"
           "  prop_2 = { \"Max. particles\", 1, \"4\"},\n"
           "  prop_3 = { \"Life time\", 3, \"1\"},\n"
           "  prop_4 = { \"Life offset\", 3, \"0\"},\n"
           "  prop_5 = { \"Material\", 17, \"puff\"},\n};\n";
}

// Builds a system with a single emitter, referred to by name only. The name has to match an
// emitter script that can be found when the system is loaded, and "bang" likewise needs its sound
// script.
std::string SystemFile(const std::string& name, const std::string& emiter)
{
    return "CreateObject{ CLSID = 20, Name = \"" + name +
           "\", IsDescription = 0, Description = \"\",\n"
           "  prop_1 = { \"Emiters\", 277, {\"" +
           emiter +
           "\"}},\n"
           "  prop_2 = { \"Sound\", 280, {\"bang\"}},\n};\n";
}

class EffectManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The rig and the files have to be there before the farm is asked for the systems: blast
        // refers by name to once, and once to the material puff.
        m_Rig = std::make_unique<ParticleTestRig>();
        m_Rig->WriteMaterial("puff", 64, 64);
        m_Rig->Write("Particles", "once.zpe", EmiterFile("once", "F"));
        m_Rig->Write("Particles", "loop.zpe", EmiterFile("loop", "T"));
        m_Rig->Write("Particles", "blast.zps", SystemFile("blast", "once"));
        m_Rig->Write("Particles", "fire.zps", SystemFile("fire", "loop"));
        m_Rig->Write("Sounds", "bang.sfx", "CreateObject{ CLSID = 24, Name = \"bang\", IsDescription = 0, }\n");
        ZClassFarm& farm = ZClassFarm::GetInstance();
        // The reference obtained here is given back with Release in TearDown. A failed load or an
        // object of another type both end as a null pointer, which the asserts below catch.
        m_Blast = dynamic_cast<ZParticleSystem*>(farm.GetObjectA(ZParticleSystem::ClassID, "blast"));
        m_Fire = dynamic_cast<ZParticleSystem*>(farm.GetObjectA(ZParticleSystem::ClassID, "fire"));
        ASSERT_NE(nullptr, m_Blast);
        ASSERT_NE(nullptr, m_Fire);
        // The view rectangle runs from 0 to 100 in x and z. The render test places effects on its
        // corner and just past its edge.
        ZMap::FrustumMin = ZVector3(0, 0, 0);
        ZMap::FrustumMax = ZVector3(100, 0, 100);
        ZRenderDriver::ViewIT.Identity();
        // The effect manager draws after the scene passes, with the alpha pass over.
        m_AlphaPass = ZRenderDriver::RenderAlphaBlended;
        ZRenderDriver::RenderAlphaBlended = false;
    }
    void TearDown() override
    {
        ZRenderDriver::RenderAlphaBlended = m_AlphaPass;
        // TearDown also runs after an assert has stopped SetUp, so either template can still be
        // null here.
        if (m_Blast)
            m_Blast->Release();
        if (m_Fire)
            m_Fire->Release();
        // The rig goes last, so the templates are released while it still exists.
        m_Rig.reset();
    }

    ZEffectManager& Effects() { return ZEffectManager::GetInstance(); }
    void Fire(ZParticleSystem* system, float x, float z)
    {
        ZVector3 at(x, 0.0f, z);
        Effects().Fire(system, at);
    }

    std::unique_ptr<ParticleTestRig> m_Rig;
    ZParticleSystem* m_Blast = nullptr;
    ZParticleSystem* m_Fire = nullptr;
    // Starts as true because a SetUp stopped by an assert has not saved the flag yet, and TearDown
    // writes this value back regardless.
    bool m_AlphaPass = true;
};

TEST_F(EffectManagerTest, FiredEffectsRunUntilTheyEnd)
{
    Fire(m_Blast, 10, 10);
    Fire(m_Blast, 20, 20);
    Fire(m_Fire, 30, 30);
    // Effects keep the order in which they were fired: index 0 and 1 are the blasts at 10 and 20,
    // index 2 is the looping fire.
    ASSERT_EQ(3, Effects().GetEffectCount());
    ZParticleSystem* first = Effects().GetEffect(0);
    ZParticleSystem* second = Effects().GetEffect(1);
    // Copies of their own, placed, playing with their sound; the template is left as it was.
    EXPECT_NE(m_Blast, first);
    EXPECT_NE(first->GetEmiter(0), second->GetEmiter(0));
    EXPECT_STREQ("blast", first->GetName());
    EXPECT_EQ(ZVector3(10, 0, 10), first->GetPosition());
    EXPECT_TRUE(first->IsUpdatable());
    // Firing only marks the sound as pending. The first update plays it, hence the 3 sounds
    // counted after that update, one per effect.
    EXPECT_TRUE(first->IsSoundPending());
    EXPECT_EQ(ZPS_STOPPED, m_Blast->GetState());
    EXPECT_EQ(ZPS_STOPPED, m_Blast->GetEmiter(0)->GetState());

    // A step of 0.01 seconds is enough to emit all 4 particles and far too short for their 1
    // second life to end.
    Effects().Update(0.01f);
    EXPECT_EQ(3, Effects().GetEffectCount());
    EXPECT_EQ(4u, first->GetEmiter(0)->GetLiveCount());
    EXPECT_EQ(4u, second->GetEmiter(0)->GetLiveCount());
    // The position given to the system reaches its emitter, so the head particle starts where the
    // effect was fired.
    EXPECT_EQ(ZVector3(10, 0, 10), first->GetEmiter(0)->GetHead()->position);
    EXPECT_EQ(3u, m_Rig->Sound().GetPlayed().size());

    // Both blasts finish in the same update and go; the looping fire stays.
    Effects().Update(2.0f);
    EXPECT_EQ(3, Effects().GetEffectCount()); // their particles just died: the emitters report the end next
    // The blasts are neighbours at index 0 and 1 and leave in this one pass. A loop that skipped
    // the entry sliding into a freed place would leave 2 effects. The fire moves from index 2 to
    // 0.
    Effects().Update(0.01f);
    ASSERT_EQ(1, Effects().GetEffectCount());
    EXPECT_STREQ("fire", Effects().GetEffect(0)->GetName());
    // Five more seconds, several times the particle life, show that a looping effect is not
    // removed when its particles die.
    for (int i = 0; i < 10; ++i)
        Effects().Update(0.5f);
    EXPECT_EQ(1, Effects().GetEffectCount());
}

TEST_F(EffectManagerTest, ATemplateThatCannotBeCopiedIsIgnored)
{
    ZVector3 at(1, 2, 3);
    Effects().Fire(nullptr, at);
    ZClassFarm::GetInstance().ReleaseManager(ZParticleSystem::ClassID); // nothing copies systems now
    // The template itself is still valid through the fixture's reference; it is the copying that
    // fails, and then no entry may be added to the list.
    Effects().Fire(m_Blast, at);
    EXPECT_EQ(0, Effects().GetEffectCount());
}

TEST_F(EffectManagerTest, RenderSetsTheDeviceUpAndDrawsTheQueue)
{
    // A quarter turn about y gives the corner check below its value: with an identity matrix the
    // corners would look right even if Render had not turned them.
    ZRenderDriver::ViewIT.SetRotateY(1.5707964f);
    Fire(m_Blast, 10, 10);     // inside
    Fire(m_Blast, 100, 100);   // on the corner of the view rectangle: inside
    Fire(m_Blast, 100.6f, 50); // rounds to 101: outside
    // A system of the scene, queued while the nodes were drawn.
    ZParticleSystem* attached = dynamic_cast<ZParticleSystem*>(ZClassFarm::GetInstance().CloneObject(m_Fire, nullptr));
    ASSERT_NE(nullptr, attached);
    attached->Updatable();
    // At 500 this system is far outside the view rectangle and still has to be drawn. The
    // rectangle decides which of the manager's own effects are queued, not what is drawn from the
    // queue.
    attached->SetPosition(ZVector3(500, 0, 500));
    attached->Play(false);
    // The manager does not hold this system, so it is stepped by hand; without a live particle
    // there would be no head to compare its draw with.
    attached->Update(0.01f, nullptr);
    Effects().Update(0.01f);

    // Starting from an empty queue makes the later count exact: 1 for the attached system plus 2
    // for the effects inside the view.
    ZParticleQueue::GetInstance().Reset();
    attached->Render(&m_Rig->Device(), nullptr);
    // Cleared between queueing and rendering, so the three recorded draws all come from the
    // manager's Render, that of the attached system included.
    m_Rig->Raw().ClearRecords();
    Effects().Render(&m_Rig->Device());

    // An effect outside the view keeps running and is not drawn.
    EXPECT_EQ(3, Effects().GetEffectCount());
    EXPECT_EQ(3, ZParticleQueue::GetInstance().GetCount());
    const std::vector<ZD3DDrawCall> draws = m_Rig->Raw().GetDraws();
    ASSERT_EQ(3u, draws.size());
    // The scene's system first, then the effects in their order.
    EXPECT_FLOAT_EQ(500.0f, draws[0].Vertex<ZVector3>(0).x -
                                ZParticleEmiter::BillboardCorners[0].x * attached->GetEmiter(0)->GetHead()->size);
    // Vertex 0 is the particle's centre plus corner 0 times its size. Taking that offset away
    // leaves the centre: 500 for the attached system, 10 for the first effect.
    EXPECT_FLOAT_EQ(10.0f, draws[1].Vertex<ZVector3>(0).x - ZParticleEmiter::BillboardCorners[0].x *
                                                                Effects().GetEffect(0)->GetEmiter(0)->GetHead()->size);
    for (const ZD3DDrawCall& draw : draws) {
        // Each draw carries the device state at its own moment, so depth writes can be seen off
        // here although the final state has them on.
        const ZD3DDeviceState& state = draw.State;
        EXPECT_EQ(0u, state.RenderState(D3DRS_LIGHTING));
        EXPECT_EQ(D3DCULL_NONE, state.RenderState(D3DRS_CULLMODE));
        EXPECT_EQ(0u, state.RenderState(D3DRS_ALPHATESTENABLE));
        EXPECT_EQ(1u, state.RenderState(D3DRS_ALPHABLENDENABLE));
        EXPECT_EQ(D3DZB_TRUE, state.RenderState(D3DRS_ZENABLE));
        EXPECT_EQ(0u, state.RenderState(D3DRS_ZWRITEENABLE));
        EXPECT_EQ(D3DTA_DIFFUSE, state.StageState(0, D3DTSS_COLORARG2));
        EXPECT_EQ(D3DTA_TEXTURE, state.StageState(0, D3DTSS_COLORARG1));
        EXPECT_EQ(D3DTOP_MODULATE, state.StageState(0, D3DTSS_COLOROP));
        EXPECT_EQ(D3DTA_DIFFUSE, state.StageState(0, D3DTSS_ALPHAARG2));
        EXPECT_EQ(D3DTA_TEXTURE, state.StageState(0, D3DTSS_ALPHAARG1));
        EXPECT_EQ(D3DTOP_MODULATE, state.StageState(0, D3DTSS_ALPHAOP));
        EXPECT_EQ(D3DTOP_DISABLE, state.StageState(1, D3DTSS_COLOROP));
        EXPECT_EQ(D3DTOP_DISABLE, state.StageState(1, D3DTSS_ALPHAOP));
        for (D3DSAMPLERSTATETYPE filter : {D3DSAMP_MIPFILTER, D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER})
            EXPECT_EQ(D3DTEXF_LINEAR, state.SamplerState(0, filter));
        // The vertices are already in world space, as the x values 500 and 10 show, so any other
        // world matrix would move them a second time.
        const D3DMATRIX& world = state.Transform(D3DTS_WORLD);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(r == k ? 1.0f : 0.0f, world.m[r][k]);
    }
    // Depth writes are on again; the rest stays as set.
    const ZD3DDeviceState after = m_Rig->Raw().GetState();
    EXPECT_EQ(1u, after.RenderState(D3DRS_ZWRITEENABLE));
    EXPECT_EQ(1u, after.RenderState(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(0u, after.RenderState(D3DRS_LIGHTING));

    // The corners face the camera: the view's inverse turns them into world directions.
    const ZVector3 corners[4] = {ZVector3(1, 1, 0), ZVector3(-1, 1, 0), ZVector3(1, -1, 0), ZVector3(-1, -1, 0)};
    for (int k = 0; k < 4; ++k) {
        const ZVector3 expected = ZRenderDriver::ViewIT * corners[k];
        EXPECT_NEAR(expected.x, ZParticleEmiter::BillboardCorners[k].x, 1e-6f);
        EXPECT_NEAR(expected.y, ZParticleEmiter::BillboardCorners[k].y, 1e-6f);
        EXPECT_NEAR(expected.z, ZParticleEmiter::BillboardCorners[k].z, 1e-6f);
    }
    EXPECT_NEAR(-1.0f, ZParticleEmiter::BillboardCorners[0].z, 1e-6f); // (1, 1, 0) turned about y

    // Render leaves the queue filled, as the count of 3 showed, so it is emptied before the
    // attached system is released.
    ZParticleQueue::GetInstance().Reset();
    attached->Release();
    // The matrix is global, and the demo test does not use the fixture or set it, so the quarter
    // turn is undone here.
    ZRenderDriver::ViewIT.Identity();
}

// The scene's update runs the effects while a mission plays.
TEST_F(EffectManagerTest, TheSceneUpdateRunsTheEffects)
{
    Fire(m_Blast, 10, 10);
    // With the playing status off, the effect stays in the list but is not stepped, so it has 0
    // particles. The same call with the status on emits all 4.
    ZavexEnginePlayingStatus(false);
    ZSceneManager::GetInstance().Update(0.01f);
    EXPECT_EQ(0u, Effects().GetEffect(0)->GetEmiter(0)->GetLiveCount());
    ZavexEnginePlayingStatus(true);
    ZSceneManager::GetInstance().Update(0.01f);
    EXPECT_EQ(4u, Effects().GetEffect(0)->GetEmiter(0)->GetLiveCount());
    ZavexEnginePlayingStatus(false);
    // The fixture's TearDown does not delete these singletons, so the test does it itself, after
    // switching the playing status off.
    ZSceneManager::DeleteInstance();
    ZLandMineManager::DeleteInstance();
    ZSunMorpher::DeleteInstance();
    Zavex::DeleteInstance();
}

// The demo data: its systems load through the class farm, play, and draw their emitters.
TEST(EffectManagerDemoData, DemoParticlesLoadPlayAndDraw)
{
    ParticleTestRig rig;
    const std::string data = std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/";
    ZFileSystem& fs = ZFileSystem::GetInstance();
    // The folders the start-up scripts declare, and their CreateObject.
    const std::pair<const char*, ZTFILESYSPATH> paths[] = {{"Textures", ZFSP_TEXTURES},
                                                           {"Materials", ZFSP_MATERIALS},
                                                           {"Particles", ZFSP_PARTICLESYSTEMS},
                                                           {"Emitters", ZFSP_EMITTERS}};
    for (const auto& [folder, kind] : paths)
        fs.AddPath((data + folder).c_str(), kind);
    ASSERT_EQ(0, ZScript::Script->DoString(ReadScriptTestFile(data + "Scripts/init.zls").c_str()));
    ZTypedObjectManager<ZTexture>::SetDetailLevel(2);
    ZParticleEmiter::BillboardCorners[0] = ZVector3(1, 1, 0);
    ZMap::FrustumMin = ZVector3(0, 0, 0);
    ZMap::FrustumMax = ZVector3(100, 0, 100);
    const bool alphaPass = ZRenderDriver::RenderAlphaBlended;
    ZRenderDriver::RenderAlphaBlended = false;

    ZClassFarm& farm = ZClassFarm::GetInstance();
    const struct
    {
        const char* name;
        const char* emiter;
        // Tells whether the effect has to be gone after the long run below or still be playing.
        bool ends;
    } systems[] = {{"smoke", "smokepuff", false}, {"blast", "sparks", true}};
    for (const auto& s : systems) {
        // Cleared for each system, so that an error is reported against the one that caused it.
        rig.Resources().ClearErrors();
        auto* system = dynamic_cast<ZParticleSystem*>(farm.GetObjectA(ZParticleSystem::ClassID, s.name));
        ASSERT_NE(nullptr, system) << s.name;
        // The streamed message is evaluated only when the check fails, so front() is not reached
        // with an empty list.
        EXPECT_TRUE(rig.Resources().Errors().empty()) << s.name << ": " << rig.Resources().Errors().front();
        ASSERT_EQ(1, system->GetEmiterCount());
        ZParticleEmiter* emiter = system->GetEmiter(0);
        EXPECT_STREQ(s.emiter, emiter->GetName());
        ASSERT_NE(nullptr, emiter->GetMaterial());

        ZVector3 at(50, 0, 50);
        ZEffectManager::GetInstance().Fire(system, at);
        ZParticleSystem* effect = ZEffectManager::GetInstance().GetEffect(0);
        ASSERT_NE(nullptr, effect);
        // Five steps of 0.2 make 1 second, time for the particles to climb above the height 0 they
        // were fired at.
        for (int i = 0; i < 5; ++i)
            ZEffectManager::GetInstance().Update(0.2f);
        ZParticleEmiter* running = effect->GetEmiter(0);
        ASSERT_NE(nullptr, running->GetHead());
        // Both rise from where they were fired.
        EXPECT_GT(running->GetTail()->position.y, 0.0f) << s.name;
        // Queue and records are emptied first, so the single draw counted belongs to this effect.
        ZParticleQueue::GetInstance().Reset();
        rig.Raw().ClearRecords();
        ZEffectManager::GetInstance().Render(&rig.Device());
        EXPECT_EQ(1u, rig.Raw().GetDrawCount()) << s.name;

        // Another 10 seconds: by then blast has to be gone, count 0, while smoke is still there,
        // count 1.
        for (int i = 0; i < 20; ++i)
            ZEffectManager::GetInstance().Update(0.5f);
        EXPECT_EQ(s.ends ? 0 : 1, ZEffectManager::GetInstance().GetEffectCount()) << s.name;
        // Smoke is still running at this point. If the manager were kept, GetEffect(0) in the next
        // round would return smoke instead of blast.
        ZEffectManager::DeleteInstance();
        ZParticleQueue::DeleteInstance();
        system->Release();
    }
    ZTypedObjectManager<ZTexture>::SetDetailLevel(0);
    ZRenderDriver::RenderAlphaBlended = alphaPass;
    for (const auto& [folder, kind] : paths)
        fs.RemovePath((data + folder + "\\").c_str());
}
} // namespace
