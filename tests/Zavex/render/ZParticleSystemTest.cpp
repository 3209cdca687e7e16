/*
 * Tests particle systems from script file to recorded draw calls and sounds. The fixture builds a
 * rig for each test and writes small Lua object files into it; tests then load a system, clone it,
 * and drive it with Play, Update, Render and Stop. The results are read from the system's own
 * state, the particle queue, and the rig's recording device and sound driver. Update does the
 * work: Play and Continue only ask for playback, and it takes an Update to create particles and
 * start the sound. The queue, the render pass flags and the sound driver's records are shared
 * between systems, so tests reset them or compare against a count taken beforehand.
 */
#include "support/ParticleTestRig.h"

#include "ZD3DRecordingDevice.h"
#include "ZRand.h"
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSound.h"
#include "core/ZClassFarm.h"
#include "core/ZObjectProperty.h"
#include "core/ZScript.h"
#include "render/ZParticleEmiter.h"
#include "render/ZParticleEmiterManager.h"
#include "render/ZParticleQueue.h"
#include "render/ZParticleSystem.h"
#include "render/ZParticleSystemManager.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Owns one reference: the constructor takes over the caller's without an AddRef, and the
// destructor releases it. A null object is accepted, so the result of a failed load can be wrapped
// before it is checked.
template <class T> struct Held
{
    explicit Held(T* object)
        : p(object)
    {}
    ~Held()
    {
        if (p)
            p->Release();
    }
    // A copied holder would release the same single reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
    // Public so that a test can pass the raw pointer on, or set it to null and release the object
    // by hand.
    T* p;
};

// An emitter object file: a looping emitter unless loop is "F".
std::string EmiterFile(const std::string& name, const std::string& loop = "T", const std::string& extra = "")
{
    // Each property is a name, a type number and a value written as a string. The extra text lands
    // inside the braces after prop_5, so it must consist of further complete properties. With
    // these values an emitter holds at most 4 particles that live for 1 second, which is why the
    // tests step by 0.01 to keep them and by 2.0 to outlive them.
    return "CreateObject{ CLSID = 21, Name = \"" + name +
           "\", IsDescription = 0, Description = \"\",\n"
           "  prop_1 = { \"Loop\", 4, \"" +
           loop +
           "\"},\n"
           "  prop_2 = { \"Max. particles\", 1, \"4\"},\n"
           "  prop_3 = { \"Life time\", 3, \"1\"},\n"
           "  prop_4 = { \"Life offset\", 3, \"0\"},\n"
           "  prop_5 = { \"Material\", 17, \"puff\"},\n" +
           extra + "};\n";
}

// A sound object file with that loop count.
std::string SoundFile(const std::string& name, int loopCount)
{
    return "CreateObject{ CLSID = 24, Name = \"" + name +
           "\", IsDescription = 0, Description = \"\",\n"
           "  prop_1 = { \"Loop Count\", 1, \"" +
           std::to_string(loopCount) + "\"},\n};\n";
}

// A particle system object file with those emitters and sounds (Lua table texts).
std::string SystemFile(const std::string& name, const std::string& emiters, const std::string& sounds)
{
    // The two lists are pasted in as Lua source, so callers supply the quotes and commas
    // themselves, as in "\"a\", \"b\"". An empty text gives an empty table. The types 277 and 280
    // are the 0x115 and 0x118 that ConstructionAndProperties expects.
    return "CreateObject{ CLSID = 20, Name = \"" + name +
           "\", IsDescription = 0, Description = \"\",\n"
           "  prop_1 = { \"Emiters\", 277, {" +
           emiters +
           "}},\n"
           "  prop_2 = { \"Sound\", 280, {" +
           sounds + "}},\n};\n";
}

// Yields null both when nothing was loaded and when the object found is of another class, because
// the cast fails. The name is the file's name without its extension; the caller wraps the result
// in Held.
ZParticleSystem* Load(const char* name)
{
    return dynamic_cast<ZParticleSystem*>(ZClassFarm::GetInstance().GetObjectA(ZParticleSystem::ClassID, name));
}

// A system copied from the file's template, made updatable; one reference for the caller.
ZParticleSystem* Copy(ZParticleSystem* source)
{
    // The template itself is left untouched. Without Updatable the clone would ignore Update, as
    // AnInertSystemDoesNothing shows.
    auto* copy = dynamic_cast<ZParticleSystem*>(ZClassFarm::GetInstance().CloneObject(source, nullptr));
    if (copy)
        copy->Updatable();
    return copy;
}

// Holds the rig and the files that most tests share: a looping and a one-shot emitter, an endless
// sound and one with a loop count of 2.
class ParticleSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig = std::make_unique<ParticleTestRig>();
        // The emitter files name this material, so it is written along with them before any test
        // loads an emitter.
        m_Rig->WriteMaterial("puff", 64, 64);
        m_Rig->Write("Particles", "loop.zpe", EmiterFile("loop"));
        m_Rig->Write("Particles", "once.zpe", EmiterFile("once", "F"));
        m_Rig->Write("Sounds", "endless.sfx", SoundFile("endless", 0));
        m_Rig->Write("Sounds", "twice.sfx", SoundFile("twice", 2));
    }
    // The Held locals of a test body are destroyed before TearDown runs, so their objects are
    // released while the rig still exists.
    void TearDown() override { m_Rig.reset(); }

    ParticleTestRig& Rig() { return *m_Rig; }
    ZRecordingSoundDriver& Sound() { return m_Rig->Sound(); }

    std::unique_ptr<ParticleTestRig> m_Rig;
};

TEST_F(ParticleSystemTest, ConstructionAndProperties)
{
    // Read before the construction, because the default name carries the next number, padded with
    // zeros to six digits: a count of 7 gives ParticleSystem_000008.
    const int32_t before = ZParticleSystem::Count;
    Held<ZParticleSystem> system(new ZParticleSystem());
    char name[64];
    std::snprintf(name, sizeof(name), "ParticleSystem_%6.6d", before + 1);
    EXPECT_STREQ(name, system->GetName());
    EXPECT_EQ(20u, system->GetClassID());
    EXPECT_NE(nullptr, system->GetBoundingVolume());
    EXPECT_EQ(system.p, system->GetQueueElement().System);
    const struct
    {
        const char* name;
        ZTCLSID type;
    } properties[] = {{"Object name", 6}, {"Origin", 8}, {"Emiters", 0x115}, {"Sound", 0x118}, {"Paused", 4}};
    // An ASSERT, since the loop below indexes five properties. Their order is part of what is
    // checked.
    ASSERT_EQ(5, system->GetPropertiesCount());
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(properties[i].name, system->GetProperty(i)->GetName());
        EXPECT_EQ(properties[i].type, system->GetProperty(i)->GetPropertyType());
    }
}

TEST_F(ParticleSystemTest, AnInertSystemDoesNothing)
{
    Held<ZParticleSystem> inert(new ZParticleSystem());
    ASSERT_TRUE(inert->AddEmiter("loop"));
    inert->Play(true);
    // A system with neither a parent nor Updatable answers with all bits set instead of a state,
    // and its emitter creates no particles even though Play was called.
    EXPECT_EQ(0xFFFFFFFFu, inert->Update(0.1f, nullptr));
    EXPECT_EQ(ZPS_STOPPED, inert->GetState());
    EXPECT_EQ(0u, inert->GetEmiter(0)->GetLiveCount());

    // A parent node, or Updatable, brings it to life.
    Held<ZNode> parent(new ZNode());
    ASSERT_TRUE(parent->AddChildren(inert.p));
    // There is no second Play here: the request made while the system was inert is still in force
    // once it has a parent.
    EXPECT_EQ(static_cast<uint32_t>(ZPS_PLAYING), inert->Update(0.1f, nullptr));
    EXPECT_EQ(ZPS_PLAYING, inert->GetState());
}

TEST_F(ParticleSystemTest, PlayPauseContinueStop)
{
    Held<ZParticleSystem> system(new ZParticleSystem());
    system->Updatable();
    ASSERT_TRUE(system->AddEmiter("once"));
    ASSERT_TRUE(system->AddEmiter("loop"));
    EXPECT_EQ(ZPS_STOPPED, system->GetState());
    // Update returns the state as an unsigned number, hence the casts.
    EXPECT_EQ(static_cast<uint32_t>(ZPS_STOPPED), system->Update(0.1f, nullptr));

    system->Play(false);
    EXPECT_EQ(static_cast<uint32_t>(ZPS_PLAYING), system->Update(0.01f, nullptr));
    EXPECT_EQ(ZPS_PLAYING, system->GetState());
    system->Pause();
    EXPECT_TRUE(system->IsPaused());
    EXPECT_EQ(ZPS_PAUSED, system->GetState());
    system->Update(0.01f, nullptr);
    EXPECT_EQ(ZPS_PAUSED, system->GetState());
    system->Continue();
    EXPECT_EQ(ZPS_PLAYING, system->GetState());

    // Stop lets the particles die out.
    system->Stop();
    EXPECT_EQ(ZPS_PLAYING, system->GetState());
    // Two seconds exceed the life time of 1 with offset 0, so no particle is left and the state
    // falls to stopped. Right after Stop it was still playing because of the live ones.
    system->Update(2.0f, nullptr);
    EXPECT_EQ(ZPS_STOPPED, system->GetState());
    // Continue restarts stopped emitters.
    system->Continue();
    EXPECT_EQ(ZPS_PLAYING, system->GetState());
}

TEST_F(ParticleSystemTest, SettingPausedPlaysOrStops)
{
    Rig().Write("Particles", "fire.zps", SystemFile("fire", "\"loop\"", "\"endless\""));
    Held<ZParticleSystem> file(Load("fire"));
    ASSERT_NE(nullptr, file.p);
    Held<ZParticleSystem> system(Copy(file.p));
    ASSERT_NE(nullptr, system.p);
    system->SetProperty("Paused", "T");
    EXPECT_FALSE(system->IsPaused()); // played, not paused
    // Playing only marks the sound as pending; the Update that follows hands it to the driver,
    // which then has one record.
    EXPECT_TRUE(system->IsSoundPending());
    EXPECT_EQ(static_cast<uint32_t>(ZPS_PLAYING), system->Update(0.01f, nullptr));
    ASSERT_EQ(1u, Sound().GetPlayed().size());

    // Fetched before the stop, since stopping clears the system's own sound pointers.
    ZSound* played = system->GetPlayedSound();
    ASSERT_NE(nullptr, played);
    system->SetProperty("Paused", "F"); // stops: the endless sound too
    EXPECT_EQ(played, Sound().GetStopped().back());
    EXPECT_EQ(nullptr, system->GetCurrentSound());
    EXPECT_EQ(ZPS_PLAYING, system->GetState()); // the particles die out
    system->Update(2.0f, nullptr);
    EXPECT_EQ(ZPS_STOPPED, system->GetState());
}

TEST_F(ParticleSystemTest, OneRandomSoundStartsAtTheFirstActiveUpdate)
{
    Rig().Write("Sounds", "a.sfx", SoundFile("a", 0));
    Rig().Write("Sounds", "b.sfx", SoundFile("b", 0));
    Rig().Write("Sounds", "c.sfx", SoundFile("c", 0));
    Rig().Write("Particles", "three.zps", SystemFile("three", "\"loop\"", "\"a\", \"b\", \"c\""));
    Held<ZParticleSystem> file(Load("three"));
    ASSERT_NE(nullptr, file.p);
    Held<ZParticleSystem> system(Copy(file.p));
    ASSERT_EQ(3, system->GetSoundCount());
    system->SetPosition(ZVector3(4, 5, 6));

    for (unsigned seed : {1u, 2u, 3u, 9u}) {
        // Seeding twice with the same value makes Play draw the number that was just used for the
        // prediction. This holds only while Play takes its pick from the first ZRand after the
        // seed, modulo the sound count: a draw of 7 would choose sound 1 of 3.
        ZSRand(seed);
        const int pick = ZRand() % 3;
        ZSRand(seed);
        system->Play(true);
        EXPECT_EQ(system->GetSound(pick), system->GetCurrentSound()) << seed;
    }
    // The four Play calls above had no Update between them, so only the choice of the last one is
    // still waiting to start. The baseline makes the check independent of earlier records.
    const size_t before = Sound().GetPlayed().size();
    ZSound* current = system->GetCurrentSound();
    system->Update(0.02f, nullptr);
    ASSERT_EQ(before + 1, Sound().GetPlayed().size());
    EXPECT_EQ(current, Sound().GetPlayed().back().Sound);
    EXPECT_FALSE(Sound().GetPlayed().back().PlayCopy);
    // The system's position is copied to the sound when it starts, and the driver also receives
    // the length of the update step.
    EXPECT_EQ(ZVector3(4, 5, 6), current->GetPosition());
    EXPECT_EQ(current, Sound().GetObjectPositions().back().Sound);
    EXPECT_FLOAT_EQ(0.02f, Sound().GetObjectPositions().back().Step);
    // Once per Play.
    system->Update(0.02f, nullptr);
    EXPECT_EQ(before + 1, Sound().GetPlayed().size());
}

TEST_F(ParticleSystemTest, StoppingSounds)
{
    // The cases differ in loop count and in who does the stopping. A sound that ends by itself is
    // played as a copy and outlasts Stop, while an endless one has to be stopped with the system.
    const struct
    {
        const char* sound;
        bool stopSoundFirst;
        bool copied;  // played as a copy of its own
        bool stopped; // the instance that played was stopped
    } cases[] = {
        {"endless", false, false, true}, // Loop Count 0 is stopped by Stop
        {"twice", false, true, false},   // a copy with Loop Count 2 plays out after Stop
        {"twice", true, true, true},     // StopSound reaches the copy
    };
    for (const auto& c : cases) {
        const std::string name = std::string("s_") + c.sound;
        Rig().Write("Particles", name + ".zps", SystemFile(name, "\"loop\"", std::string("\"") + c.sound + "\""));
        Held<ZParticleSystem> file(Load(name.c_str()));
        ASSERT_NE(nullptr, file.p);
        Held<ZParticleSystem> system(Copy(file.p));
        system->Play(true);
        system->Update(0.01f, nullptr);
        // Must be read before Stop, after which GetPlayedSound returns null.
        ZSound* played = system->GetPlayedSound();
        ASSERT_NE(nullptr, played) << c.sound;
        EXPECT_EQ(played, Sound().GetPlayed().back().Sound);
        EXPECT_EQ(c.copied, played != system->GetSound(0)) << c.sound;
        EXPECT_EQ(system->GetSound(0)->GetLoopCount(), played->GetLoopCount());
        // The extra reference also keeps the pointer valid for the comparison after the system has
        // let go of the sound; the Release at the end of the loop balances it.
        played->AddRef(); // as a driver does while the sound plays
        // The driver's list grows across the cases, so the search below covers only the entries
        // added from here on. With 1 earlier stop it begins at index 1.
        const size_t stopsBefore = Sound().GetStopped().size();
        if (c.stopSoundFirst)
            system->StopSound();
        system->Stop();
        const std::vector<ZSound*>& stopped = Sound().GetStopped();
        const bool wasStopped = std::find(stopped.begin() + static_cast<std::ptrdiff_t>(stopsBefore), stopped.end(),
                                          played) != stopped.end();
        // The flag is printed as well because two of the cases use the same sound name.
        EXPECT_EQ(c.stopped, wasStopped) << c.sound << c.stopSoundFirst;
        EXPECT_EQ(nullptr, system->GetCurrentSound());
        EXPECT_EQ(nullptr, system->GetPlayedSound());
        played->Release();
    }
}

TEST_F(ParticleSystemTest, EmitersAreAddedAndRemovedByName)
{
    Held<ZParticleSystem> system(new ZParticleSystem());
    // The casts select the overload; a bare nullptr would fit both the emitter and the name
    // version.
    EXPECT_FALSE(system->AddEmiter(static_cast<ZParticleEmiter*>(nullptr)));
    EXPECT_FALSE(system->AddEmiter(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(system->AddEmiter("missing"));
    ASSERT_TRUE(system->AddEmiter("loop"));
    Held<ZParticleEmiter> own(new ZParticleEmiter());
    own->SetName("Sparkle");
    ASSERT_TRUE(system->AddEmiter(own.p));
    // Adding an emitter does not make the system its parent node.
    EXPECT_EQ(nullptr, own->GetParent());
    EXPECT_EQ(2, system->GetEmiterCount());

    EXPECT_FALSE(system->RemoveEmiter("nothing"));
    EXPECT_FALSE(system->RemoveEmiter(static_cast<const char*>(nullptr)));
    // Names are matched without regard to case, so this removes "Sparkle" and leaves "loop" at
    // index 0.
    EXPECT_TRUE(system->RemoveEmiter("sPARKLE"));
    EXPECT_EQ(1, system->GetEmiterCount());
    EXPECT_STREQ("loop", system->GetEmiter(0)->GetName());
    system->RemoveAllEmiters();
    EXPECT_EQ(0, system->GetEmiterCount());
}

TEST_F(ParticleSystemTest, RenderQueuesAndTheQueueDraws)
{
    ZParticleEmiter::BillboardCorners[0] = ZVector3(1, 1, 0);
    Held<ZParticleSystem> a(new ZParticleSystem());
    Held<ZParticleSystem> b(new ZParticleSystem());
    a->Updatable();
    b->Updatable();
    ASSERT_TRUE(a->AddEmiter("loop"));
    ASSERT_TRUE(b->AddEmiter("once"));
    a->Play(false);
    a->Update(0.01f, nullptr);
    // A static flag that outlives this test, so its value is saved here and put back at the end.
    const bool alphaPass = ZRenderDriver::RenderAlphaBlended;
    ZParticleQueue& queue = ZParticleQueue::GetInstance();
    // The queue is a single shared instance; emptying it lets the counts below start from zero.
    queue.Reset();

    // Finished (b never played), alpha pass and shadow pass: nothing is queued.
    b->Render(&Rig().Device(), nullptr);
    // Each pass flag is raised alone and lowered again, so that each is shown to suppress queuing
    // by itself and neither affects the renders that follow.
    ZRenderDriver::RenderAlphaBlended = true;
    a->Render(&Rig().Device(), nullptr);
    ZRenderDriver::RenderAlphaBlended = false;
    ZRenderDevice::ShadowMappingInProgress = 1;
    a->Render(&Rig().Device(), nullptr);
    ZRenderDevice::ShadowMappingInProgress = 0;
    EXPECT_EQ(0, queue.GetCount());

    ZMatrix4 world;
    world.SetTranslation(100, 0, 0);
    a->Render(&Rig().Device(), &world);
    ASSERT_EQ(1, queue.GetCount());
    // The queue keeps a pointer to the element inside the system, not a copy. Both entries of a
    // system queued twice therefore share one matrix.
    EXPECT_EQ(&a->GetQueueElement(), queue.GetElement(0));
    EXPECT_EQ(world, a->GetQueueElement().Matrix);
    // A null matrix leaves the stored one as it was instead of resetting it.
    a->Render(&Rig().Device(), nullptr); // queued twice, the matrix of the last call kept
    EXPECT_EQ(2, queue.GetCount());
    EXPECT_EQ(world, a->GetQueueElement().Matrix);

    Rig().Raw().ClearRecords();
    EXPECT_EQ(0, queue.Render(&Rig().Device()));
    // One draw for each queue entry: the same system with its single emitter was queued twice.
    EXPECT_EQ(2u, Rig().Raw().GetDrawCount());

    // A system that goes away leaves the queue.
    b->Play(false);
    b->Update(0.01f, nullptr);
    b->Render(&Rig().Device(), nullptr);
    // Drawing does not empty the queue: the two entries of the first system are still there, and
    // this one makes three.
    EXPECT_EQ(3, queue.GetCount());
    ZParticleSystem* gone = b.p;
    // Ownership moves to the raw pointer, so that the Release below is the last one and Held does
    // not repeat it.
    b.p = nullptr;
    gone->Release();
    // Only the entry of the destroyed system is taken out, which leaves no pointer to its element
    // behind.
    EXPECT_EQ(2, queue.GetCount());
    queue.Reset();
    EXPECT_EQ(0, queue.GetCount());
    ZRenderDriver::RenderAlphaBlended = alphaPass;
}

TEST_F(ParticleSystemTest, UpdateCarriesTheWorldMatrixToTheEmiters)
{
    Held<ZParticleSystem> system(new ZParticleSystem());
    system->Updatable();
    ASSERT_TRUE(system->AddEmiter("loop"));
    system->SetPosition(ZVector3(1, 2, 3));
    system->Play(false);
    ZMatrix4 parent;
    parent.SetTranslation(10, 0, 0);
    // The parent's matrix and the system's own position combine: (10, 0, 0) plus (1, 2, 3) puts
    // the particles at (11, 2, 3). One short step already fills the emitter to its maximum of 4.
    system->Update(0.01f, &parent);
    ZParticleEmiter* emiter = system->GetEmiter(0);
    ASSERT_EQ(4u, emiter->GetLiveCount());
    EXPECT_EQ(ZVector3(11, 2, 3), emiter->GetHead()->position);
}

TEST_F(ParticleSystemTest, LoadsFromItsFileAndCopies)
{
    // Named unlike its file: taken without a warning.
    Rig().Write("Particles", "fire.zps", SystemFile("campfire", "\"loop\", \"once\"", "\"endless\""));
    // Clears earlier messages, so that the empty list below speaks for this load alone.
    Rig().Resources().ClearErrors();
    Held<ZParticleSystem> file(Load("fire"));
    ASSERT_NE(nullptr, file.p);
    EXPECT_TRUE(Rig().Resources().Errors().empty());
    // The lookup goes by file name, but the object keeps the name written inside the file.
    EXPECT_STREQ("campfire", file->GetName());
    ASSERT_EQ(2, file->GetEmiterCount());
    EXPECT_STREQ("loop", file->GetEmiter(0)->GetName());
    EXPECT_STREQ("once", file->GetEmiter(1)->GetName());
    ASSERT_EQ(1, file->GetSoundCount());
    // The list property reads back as the emitter names joined by a question mark, in file order.
    EXPECT_EQ("loop?once", file->GetPropertyValueAsString("Emiters"));
    EXPECT_EQ(ZPS_STOPPED, file->GetState());

    // A copy has the template's name and copies of its own of the emitters and sounds.
    Held<ZParticleSystem> copy(Copy(file.p));
    ASSERT_NE(nullptr, copy.p);
    EXPECT_STREQ("campfire", copy->GetName());
    ASSERT_EQ(2, copy->GetEmiterCount());
    // Different pointers show that the emitters were cloned, not shared, so playing one copy
    // leaves the template's emitters alone. The material check shows that property values come
    // along.
    EXPECT_NE(file->GetEmiter(0), copy->GetEmiter(0));
    EXPECT_STREQ("loop", copy->GetEmiter(0)->GetName());
    EXPECT_STREQ("puff", copy->GetEmiter(1)->GetPropertyValueAsString("Material").c_str());
    ASSERT_EQ(1, copy->GetSoundCount());
    EXPECT_NE(file->GetSound(0), copy->GetSound(0));
}

TEST_F(ParticleSystemTest, BadFilesYieldNothing)
{
    Rig().Write("Particles", "good.zps", SystemFile("good", "\"loop\"", ""));
    // Runs without error but creates no object, whereas the next file is not valid Lua at all.
    Rig().Write("Particles", "silent.zps", "local x = 1\n");
    Rig().Write("Particles", "broken.zps", "CreateObject{ CLSID = 20, Name = \n");
    // This file and the next return a valid object of the wrong class, a material and an emitter.
    Rig().Write("Particles", "material.zps", "Loading_RetVal = Z_CreateInstance(17, \"other\")\n");
    Rig().Write("Particles", "emiter.zps", "Loading_RetVal = Z_CreateInstance(21, \"stray\")\n");
    // The system exists by the time the script fails, so the loader has to discard it instead of
    // returning it half made.
    Rig().Write("Particles", "failing.zps", "Loading_RetVal = Z_CreateInstance(20, \"half\")\nerror(\"stop\")\n");
    // Asks for the very object that is being loaded; the request must end in a failed load and not
    // in endless recursion.
    Rig().Write("Particles", "self.zps", "Loading_RetVal = Z_GetObject(20, \"self\")\n");
    Held<ZParticleSystem> good(Load("good"));
    ASSERT_NE(nullptr, good.p);

    // Has to outlive the array below, which stores only its character pointer.
    const std::string tooLong(80, 'x');
    const char* names[] = {"missing", "silent", "broken",  "material",     "emiter",
                           "failing", "self",   "../good", tooLong.c_str()};
    for (const char* name : names) {
        // Without this, a message left by an earlier name could remain in the list while the next
        // name is checked.
        Rig().Resources().ClearErrors();
        Held<ZParticleSystem> loaded(Load(name));
        EXPECT_EQ(nullptr, loaded.p) << name;
        const std::string file = std::string(name) + ".zps";
        EXPECT_TRUE(Rig().Resources().HasError("Can't load particle system : " + file)) << name;
    }
    // Only the system held in good is still registered, so none of the failed loads left an object
    // behind in the manager.
    EXPECT_EQ(1l, static_cast<long>(ZParticleSystemManager::GetInstance().GetObjectCount()));
}

// Hostile emitter values are caught when the file loads; the emitter runs and draws safely.
TEST_F(ParticleSystemTest, HostileEmiterFileIsTamed)
{
    Rig().Write("Particles", "wild.zpe",
                "CreateObject{ CLSID = 21, Name = \"wild\", IsDescription = 0, Description = \"\",\n"
                "  prop_1 = { \"Max. particles\", 1, \"-5\"},\n"
                "  prop_2 = { \"Fire rate\", 1, \"2000000000\"},\n"
                "  prop_3 = { \"Life time\", 3, \"-3\"},\n"
                "  prop_4 = { \"Life offset\", 3, \"-100\"},\n"
                "  prop_5 = { \"Animation Frames\", 1, \"-1\"},\n"
                "  prop_6 = { \"Frame Size\", 1, \"0\"},\n"
                "  prop_7 = { \"Material\", 17, \"puff\"},\n"
                "  prop_8 = { \"Mass of particle\", 3, \"0\"},\n"
                "  prop_9 = { \"Mass offset\", 3, \"0\"},\n};\n");
    Rig().Write("Particles", "wild.zps", SystemFile("wild", "\"wild\"", ""));
    Rig().Resources().ClearErrors();
    Held<ZParticleSystem> file(Load("wild"));
    ASSERT_NE(nullptr, file.p);
    // The value -5 is read as an unsigned 32-bit number, 4294967296 - 5 = 4294967291, and so
    // breaks the upper limit, not a lower one.
    EXPECT_TRUE(Rig().Resources().HasError("Particle emitter wild: Max. particles 4294967291 is more than 16384"));
    Held<ZParticleSystem> system(Copy(file.p));
    ASSERT_NE(nullptr, system.p);
    system->Play(false);
    system->Update(0.01f, nullptr);
    ZParticleEmiter* emiter = system->GetEmiter(0);
    // The count was cut to the limit, and the huge fire rate fills the emitter completely in a
    // single short step.
    EXPECT_EQ(ZParticleEmiter::MaxParticles, emiter->GetLiveCount());
    Rig().Raw().ClearRecords();
    // Draws at once, without going through the particle queue. 16384 particles in 16 draws come to
    // 1024 per draw on average.
    system->RealRender(&Rig().Device(), nullptr);
    EXPECT_EQ(16u, Rig().Raw().GetDrawCount());
    // One more step with the emitter already full, to show that updating goes on after it has been
    // drawn.
    system->Update(0.01f, nullptr);
}
} // namespace
