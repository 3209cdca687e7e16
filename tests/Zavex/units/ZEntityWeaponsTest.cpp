// Units armed by their descriptions: a description lists its weapons as child entities, every clone of it
// carries clones of its own, registered with the unit and loaded; infantry sorts bombs and radio bombs into
// their slots and switches a second gun off.
#include "Platform/ZRand.h"
#include "Zavex/units/UnitWorld.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZObjectProperty.h"
#include "support/FileFixtures.h"
#include "support/ObjectFileFixture.h"
#include "units/ZGunEntity.h"
#include "units/ZHumanEntity.h"
#include "units/ZRocketLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using objecttest::EngineObjectsTest;

namespace {
// Writes small description files into a temporary entities folder and lets the class farm load and
// clone them by name, so weapons reach a unit by the same route as in the game. References taken
// along the way are collected and released at the end.
class EntityWeaponsTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, since the folder and the objects
        // made here depend on it.
        EngineObjectsTest::SetUp();
        m_Folder = AddFolder(ZFSP_ENTITIES);
        // Each property line holds a name, a type number and the value as text. Sub-type 134 makes
        // this weapon a ZGunEntity.
        Write("rifle", 134, R"(  prop_1 = { "Damage", 3, "30.0" },
  prop_2 = { "Range", 8, "0.0 12.0 0.0" },
  prop_3 = { "Ammunition", 2, "10" },
)");
        Write("pistol", 135, R"(  prop_1 = { "Damage", 3, "12.0" },
)");
        Write("Bombs", 138, R"(  prop_1 = { "TimeBomb", 4, "T" },
)");
        Write("Bombs2", 138, "");
        // This file and Bombs2 have the same sub-type and no properties, yet the sorting test
        // expects them in different places, so it is the name that tells a radio bomb from other
        // bombs.
        Write("RadioBomb", 138, "");
    }
    void TearDown() override
    {
        // Gives back one reference for each Load or Clone. An object loaded twice is in the list
        // twice and is released twice.
        for (ZObject* object : m_Held)
            object->Release();
        m_Held.clear();
        EngineObjectsTest::TearDown();
    }

    // Writes one object file. The stream is a temporary that closes at the end of the statement,
    // so the file is complete on disk before anything loads it.
    void Write(const std::string& name, int subType, const std::string& properties)
    {
        std::ofstream(m_Folder / (name + ".ent"))
            << "CreateObject{ CLSID = 22, Name = \"" << name << "\", SubType = " << subType << ", IsDescription = 1,\n"
            << properties << "}\n";
    }
    // A soldier description carrying the named weapons.
    void WriteSoldier(const std::string& name, const std::vector<std::string>& weapons)
    {
        // Each name is followed by a comma, the last one too, and the loader accepts this. With no
        // weapons the list becomes an empty pair of braces.
        std::string list;
        for (const std::string& weapon : weapons)
            list += "\"" + weapon + "\", ";
        Write(name, 1,
              "  prop_1 = { \"HitPoints\", 1, \"100\" },\n  prop_2 = { \"Entities\", 278, { " + list + "} },\n");
    }
    ZHumanEntity* Load(const char* name)
    {
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(22, name);
        // Recorded before the cast, so an object of another class is still released although the
        // caller gets null.
        if (object)
            m_Held.push_back(object);
        return dynamic_cast<ZHumanEntity*>(object);
    }
    ZHumanEntity* Clone(ZObject* description)
    {
        ZObject* clone = ZClassFarm::GetInstance().CloneObject(description, nullptr);
        // Held even when the cast below gives null, for the same reason as in Load. The null name
        // passed above asks for a generated one.
        if (clone)
            m_Held.push_back(clone);
        return dynamic_cast<ZHumanEntity*>(clone);
    }

    std::filesystem::path m_Folder;
    std::vector<ZObject*> m_Held;
};

// The weapon is listed once, in the description. Two clones of it must each end up with a separate
// gun that has its own id, parent and magazine.
TEST_F(EntityWeaponsTest, EveryCloneCarriesItsOwnLoadedWeapon)
{
    WriteSoldier("soldier", {"rifle"});
    ZHumanEntity* description = Load("soldier");
    ASSERT_NE(description, nullptr);
    ZHumanEntity* first = Clone(description);
    ZHumanEntity* second = Clone(description);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    ZWeaponEntity* weapons[2] = {nullptr, nullptr};
    ZHumanEntity* units[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        ZHumanEntity* unit = units[i];
        ASSERT_EQ(unit->GetWeaponsCount(), 1) << i;
        // The cast gives null if sub-type 134 built another class; the assertion below then stops
        // the test before the pointer is used.
        auto* gun = dynamic_cast<ZGunEntity*>(unit->GetWeapon(0));
        ASSERT_NE(gun, nullptr) << "a rifle of sub-type 134 is a gun";
        EXPECT_EQ(gun->GetEntityID(), ENTID_GUN);
        EXPECT_EQ(gun->GetParent(), unit) << "the weapon's holder is the clone, not the description";
        EXPECT_TRUE(gun->IsActive());
        EXPECT_FLOAT_EQ(gun->GetDamage(), 30.0f);
        EXPECT_FLOAT_EQ(gun->GetRange().y, 12.0f);
        EXPECT_EQ(gun->GetAmmunition(), 10) << "the magazine is filled when the weapon joins its holder";
        EXPECT_NE(gun->GetDescriptionPtr(), nullptr);
        EXPECT_STREQ(gun->GetDescriptionPtr()->GetName(), "rifle");
        weapons[i] = gun;
    }
    EXPECT_NE(weapons[0], weapons[1]) << "each clone has a weapon of its own";
    EXPECT_NE(weapons[0]->GetObjID(), weapons[1]->GetObjID());
    EXPECT_EQ(first->GetChild(weapons[0]->GetObjID()), weapons[0]) << "found by its id, as hit reports do";

    // Firing one clone's weapon leaves the other's magazine full.
    weapons[0]->GetAmmunition() = 3;
    // The 3 was written through the reference that GetAmmunition returns. If the clones shared one
    // gun, it would show up here.
    EXPECT_EQ(weapons[1]->GetAmmunition(), 10);
}

// Ordinary guns go into the weapon list in the order of the description, while bombs and radio
// bombs go to slots of their own and are not counted in the list.
TEST_F(EntityWeaponsTest, InfantrySortsItsWeaponsIntoSlotsAndList)
{
    struct Case
    {
        const char* soldier;
        std::vector<std::string> weapons;
        std::vector<std::string> listed; // descriptions of the weapon list, in order
        // The first listed weapon is active in each case. This field matters only where a second
        // one is listed, which here is the gunner's pistol.
        bool secondActive;
        const char* bombs;     // description of the bombs weapon, or null
        const char* radioBomb; // description of the radio-bomb weapon, or null
    };
    // In the bomber row the rifle is second in the description but has index 0 in the list. Bombs2
    // finds the slot taken and appears neither there nor in the list.
    const Case cases[] = {
        {"gunner", {"rifle", "pistol"}, {"rifle", "pistol"}, false, nullptr, nullptr},
        {"bomber", {"Bombs", "rifle", "Bombs2"}, {"rifle"}, true, "Bombs", nullptr},
        {"sapper", {"RadioBomb", "pistol"}, {"pistol"}, true, nullptr, "RadioBomb"},
        {"empty", {}, {}, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        WriteSoldier(c.soldier, c.weapons);
        ZHumanEntity* description = Load(c.soldier);
        ASSERT_NE(description, nullptr) << c.soldier;
        ZHumanEntity* unit = Clone(description);
        ASSERT_NE(unit, nullptr) << c.soldier;
        // Must hold before the loop, which uses each GetWeapon result without a null check.
        ASSERT_EQ(unit->GetWeaponsCount(), static_cast<long>(c.listed.size())) << c.soldier;
        for (size_t i = 0; i < c.listed.size(); ++i) {
            ZWeaponEntity* weapon = unit->GetWeapon(static_cast<long>(i));
            EXPECT_STREQ(weapon->GetDescriptionPtr()->GetName(), c.listed[i].c_str()) << c.soldier;
            EXPECT_EQ(weapon->IsActive(), i == 0 || c.secondActive) << c.soldier << " weapon " << i;
        }
        ZWeaponEntity* bombs = unit->GetBombsWeapon();
        ZWeaponEntity* radio = unit->GetRadioBombWeapon();
        EXPECT_EQ(bombs != nullptr, c.bombs != nullptr) << c.soldier;
        EXPECT_EQ(radio != nullptr, c.radioBomb != nullptr) << c.soldier;
        // A mismatch was reported by the two checks above without stopping the test, so both sides
        // are tested before they are used.
        if (bombs && c.bombs) {
            EXPECT_STREQ(bombs->GetDescriptionPtr()->GetName(), c.bombs) << "the first bombs weapon stays";
            EXPECT_EQ(bombs->GetParent(), unit);
            EXPECT_FALSE(unit->IsRocketLaunched());
        }
        if (radio && c.radioBomb) {
            EXPECT_STREQ(radio->GetDescriptionPtr()->GetName(), c.radioBomb) << c.soldier;
        }
    }
}

// Three riflemen a side, cloned from one description, 22 apart on an open map: they close in and fight
// with the rifles their description gave them until one side is gone; the same seed gives the same fight.
struct SquadOutcome
{
    int frames = 0;
    // In the order of placement, with the sides alternating: even indices belong to side 1, odd
    // ones to side 2.
    std::vector<int32_t> health;
    // Compares the frame count and each unit's health, so two fights are equal only if they lasted
    // equally long and left the same health behind.
    bool operator==(const SquadOutcome&) const = default;
};

class DescribedSquadsTest : public EntityWeaponsTest
{
protected:
    SquadOutcome Fight(unsigned int seed)
    {
        // Seeded before the world and the units exist, so each random number of the run comes from
        // the same start.
        ZSRand(seed);
        unitworld::UnitWorld world(navtest::Open(48, 48), 48, 48);
        world.Player(1).SetKind(1);
        world.Player(2).SetKind(1);
        ZHumanEntity* description = Load("rifleman");
        // An empty outcome has no health entries, and the caller's check for six catches it.
        if (!description)
            return {};
        std::vector<ZMovableEntity*> units;
        for (int i = 0; i < 3; ++i) {
            for (uint32_t side = 1; side <= 2; ++side) {
                // Cloned directly and not through Clone, so these units are not in m_Held; they
                // are handed to the world instead.
                auto* clone = dynamic_cast<ZHumanEntity*>(ZClassFarm::GetInstance().CloneObject(description, nullptr));
                if (!clone)
                    return {};
                // 35.5 - 13.5 = 22 between the sides, with rows at 20.5, 23.5 and 26.5.
                const float x = side == 1 ? 13.5f : 35.5f;
                units.push_back(world.Place(clone, side, x, 20.5f + 3.0f * static_cast<float>(i)));
            }
        }
        auto alive = [&](uint32_t side) {
            int n = 0;
            // The units were added side by side in turn, so side 1 is at 0, 2, 4 and side 2 at 1,
            // 3, 5.
            for (size_t i = side - 1; i < units.size(); i += 2)
                n += units[i]->IsDead() ? 0 : 1;
            return n;
        };
        SquadOutcome outcome;
        // The cap of 3600 frames, 120 seconds at 30 frames a second, ends a fight that neither
        // side wins; the caller then fails on the frame count.
        for (; outcome.frames < 30 * 120 && alive(1) > 0 && alive(2) > 0; ++outcome.frames)
            world.Frame();
        // The world is local to this call, so its counter and the units' health are copied out
        // before it goes.
        hitReports = world.hitReports;
        for (ZMovableEntity* unit : units)
            outcome.health.push_back(unit->GetHealth());
        return outcome;
    }
    void SetUp() override
    {
        EntityWeaponsTest::SetUp();
        // The range of 12 and the rifleman's viewing range of 30 lie on either side of the
        // starting gap of 22: the squads can see each other at once but must walk before they can
        // hit.
        Write("carbine", 134, R"(  prop_1 = { "Damage", 3, "30.0" },
  prop_2 = { "Radius", 3, "1.0" },
  prop_3 = { "Range", 8, "0.0 12.0 0.0" },
  prop_4 = { "FireRate", 3, "0.8" },
  prop_5 = { "Ammunition", 2, "10" },
  prop_6 = { "AmmoRecycleTime", 3, "3.0" },
  prop_7 = { "Accuracy", 3, "0.7" },
)");
        Write("rifleman", 1, R"(  prop_1 = { "HitPoints", 1, "100" },
  prop_2 = { "ViewingRange", 3, "30.0" },
  prop_3 = { "MaxSpeed", 3, "3.0" },
  prop_4 = { "TurnRadius", 3, "0.0" },
  prop_5 = { "Entities", 278, { "carbine" } },
)");
    }

    // Filled by the latest Fight and overwritten by the next one, so it has to be read in between.
    int hitReports = 0;
};

TEST_F(DescribedSquadsTest, RiflesFromTheDescriptionFightTheSameForASeed)
{
    const SquadOutcome first = Fight(5);
    ASSERT_EQ(first.health.size(), 6u);
    ASSERT_LT(first.frames, 30 * 120) << "the fight did not end";
    // 22 - 12 leaves 10 to cover. With both sides walking at 3.0 a second that takes about 1.7
    // seconds or 50 frames, so 30 is a loose lower bound.
    EXPECT_GT(first.frames, 30) << "22 apart with a range of 12: they close in first";
    EXPECT_GT(hitReports, 0) << "the clones fired their own rifles";
    int alive[2] = {0, 0};
    for (size_t i = 0; i < first.health.size(); ++i)
        alive[i % 2] += first.health[i] > 0 ? 1 : 0;
    // Exactly one side must be gone. Both wiped out or both still standing would fail.
    EXPECT_TRUE((alive[0] == 0) != (alive[1] == 0));
    // The second run builds a new world from the same seed. Any state that leaks from the first
    // fight into the second shows up as a difference here.
    EXPECT_EQ(Fight(5), first);
}

// A neutral rifleman saved while it carries its launcher at half speed, and made again from its map-script
// lines as a level's script makes it (a clone of the description, then each property line), is the same
// soldier: attacked, it takes its rifle back at full speed.
TEST_F(DescribedSquadsTest, ASoldierSavedAtLauncherPaceGetsItsFullSpeedBackWhenLoaded)
{
    // Makes player 2 the neutral one, so the soldiers placed for that player below are neutral.
    struct NeutralTwo : unitworld::UnitWorld
    {
        using UnitWorld::UnitWorld;
        uint32_t GetNeutralPlayer() override { return 2; }
    } world(navtest::Open(32, 32), 32, 32);
    ZHumanEntity* description = Load("rifleman");
    ASSERT_NE(description, nullptr);
    // Returns null when the cloning fails, which the callers assert on before they use the
    // soldier.
    auto place = [&](float x) {
        auto* clone = dynamic_cast<ZHumanEntity*>(ZClassFarm::GetInstance().CloneObject(description, nullptr));
        return clone ? static_cast<ZHumanEntity*>(world.Place(clone, 2, x, 10.5f)) : nullptr;
    };
    // The hit lies half a unit from the first soldier. The same data serves later for the second
    // one, which stands ten units away in x.
    const _ZEUnitCommandData hit(nullptr, ZVector3(10.5f, 0.0f, 11.0f));
    ZHumanEntity* saved = place(10.5f);
    ASSERT_NE(saved, nullptr);
    world.Order(saved, ZUM_AREAHIT, &hit);
    // Runs until the animation's unit type is 2, the launcher. The change comes after more than
    // ten seconds, so twelve seconds of frames leave some room and still end the loop if it never
    // comes.
    for (int frame = 0; frame < 30 * 12 && saved->GetAnimation().GetUnitType() != 2; ++frame)
        world.Frame();
    ASSERT_EQ(saved->GetAnimation().GetUnitType(), 2) << "more than ten seconds on alert: the launcher";
    // Half of the description's MaxSpeed of 3.0. This reduced value is in force at the moment of
    // saving.
    ASSERT_FLOAT_EQ(saved->GetMaxSpeed(), 1.5f);

    ZFile out;
    ASSERT_TRUE(out.Open(fixtures::ToEngine((m_Temp / "saved.lines").string()).c_str(), ZFM_WRITE));
    ASSERT_TRUE(saved->SaveEntity(&out));
    // Closed before the file is read back, so that all written lines are on disk.
    out.Close();
    const std::string lines = fixtures::ReadBytes(m_Temp / "saved.lines");
    ZHumanEntity* loaded = place(20.5f);
    ASSERT_NE(loaded, nullptr);
    // The first group is the property's name, the second its value as text; both end at the next
    // quote.
    const std::regex modify("Z_ModifyProperty\\(\"([^\"]*)\",\"([^\"]*)\"\\);");
    // Keeps the lines before the first weapon activation, so that only this part is applied to the
    // soldier. If there is no such line, find gives npos and the whole text is kept. The string
    // needs a name because the iterator below points into it.
    const std::string unitLines = lines.substr(0, lines.find("Z_ActivateWeapon"));
    // Applies the lines in the order they were saved, as a script would. A name the soldier has no
    // property for is skipped.
    for (std::sregex_iterator line(unitLines.begin(), unitLines.end(), modify), end; line != end; ++line)
        if (ZObjectProperty* property = loaded->GetProperty((*line)[1].str().c_str()))
            property->SetPropertyValueAsString((*line)[2].str().c_str());
    // Before any order is given, the properties alone must bring back both the launcher and the
    // halved speed; the next checks start from that state.
    EXPECT_EQ(loaded->GetAnimation().GetUnitType(), 2) << lines;
    EXPECT_FLOAT_EQ(loaded->GetMaxSpeed(), 1.5f) << lines;

    world.Order(loaded, ZUM_AREAHIT, &hit);
    world.Frame();
    // One frame after the hit the unit type is back at 0, the rifle. Had loading taken the saved
    // 1.5 for the soldier's full speed, the check below would not find 3.0.
    EXPECT_EQ(loaded->GetAnimation().GetUnitType(), 0);
    EXPECT_FLOAT_EQ(loaded->GetMaxSpeed(), 3.0f) << "the rifle at full speed, as the saved soldier would\n" << lines;
}
} // namespace
