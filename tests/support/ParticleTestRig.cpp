/*
 * Prepares the engine for particle tests: search paths into the resource folder, managers for the
 * needed classes, a recording sound driver, a white sun and a fixed random seed. Tests then write
 * particle files and materials into the folder for the engine to load. The destructor undoes the
 * set-up, and its order matters.
 */
#include "support/ParticleTestRig.h"

#include "support/ObjectFileFixture.h"

#include "ZRand.h"
#include "sound/ZRecordingSoundDriver.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZScript.h"
#include "sound/ZSoundManager.h"
#include "core/ZTPath.h"
#include "render/ZEffectManager.h"
#include "render/ZParticleEmiterManager.h"
#include "render/ZParticleQueue.h"
#include "render/ZParticleSystemManager.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"

#include <gtest/gtest.h>

#include <utility>

ParticleTestRig::ParticleTestRig()
{
    ZFileSystem& fs = ZFileSystem::GetInstance();
    const std::pair<const char*, ZTFILESYSPATH> paths[] = {
        {"Particles", ZFSP_PARTICLESYSTEMS}, {"Particles", ZFSP_EMITTERS}, {"Sounds", ZFSP_SOUNDS}};
    for (const auto& [folder, kind] : paths) {
        const ZTPath path(ZFileSystem::Root(), (m_Resources.Folder() + "\\" + folder).c_str(), kind);
        // Kept so that the destructor can remove each path that was added.
        m_Paths.emplace_back(path.GetPath());
        fs.AddPath(path.GetPath(), kind);
    }
    ZClassFarm& farm = ZClassFarm::GetInstance();
    for (ZTCLSID classId : {20u, 21u, 24u})
        EXPECT_NE(nullptr, farm.RegisterManagerOf(classId)) << classId;
    EXPECT_EQ(0, ZScript::Script->DoString(objecttest::CreateObjectLua));

    EXPECT_EQ(0, ZavexSoundInit(32));
    // Read after ZavexSoundInit; the cast gives null if the driver is of another class, which the
    // next check reports.
    m_Sound = dynamic_cast<ZRecordingSoundDriver*>(SoundDriver);
    EXPECT_NE(nullptr, m_Sound);

    m_Sun = new ZSun();
    *m_Sun->GetDiffusePtr() = ZColorRGB(1.0f, 1.0f, 1.0f);
    ZSunMorpher::SetSun(m_Sun);
    // The same seed for every rig makes random particle values repeat from test to test.
    ZSRand(1);
}

ParticleTestRig::~ParticleTestRig()
{
    // Effects and systems hold emitters, emitters hold materials: they go before the resources.
    ZEffectManager::DeleteInstance();
    ZParticleQueue::DeleteInstance();
    ZParticleSystemManager::DeleteInstance();
    ZParticleEmiterManager::DeleteInstance();
    ZSoundManager::DeleteInstance();
    // Detached before the rig gives up its reference, so the morpher is not left pointing at a
    // deleted sun.
    ZSunMorpher::SetSun(nullptr);
    m_Sun->Release();
    ZavexSoundDestroy();
    for (const std::string& path : m_Paths)
        ZFileSystem::GetInstance().RemovePath(path.c_str());
}

void ParticleTestRig::Write(const std::string& folder, const std::string& name, const std::string& text) const
{
    m_Resources.Write(folder, name, text);
}

void ParticleTestRig::WriteMaterial(const std::string& name, unsigned width, unsigned height) const
{
    // For the name smoke this writes smoke.dds and smoke.mat, a script that sets the diffuse
    // texture to smoke.dds. The name enters the Lua text unescaped, so it must hold no quotes or
    // backslashes.
    m_Resources.WriteTexture(name + ".dds", width, height, true);
    m_Resources.Write("Materials", name + ".mat",
                      "local m = Z_CreateInstance(17, \"" + name +
                          "\")\n"
                          "Z_SetProperty(m, \"Diffuse texture\", 19, \"" +
                          name +
                          ".dds\")\n"
                          "Loading_RetVal = m\n");
}
