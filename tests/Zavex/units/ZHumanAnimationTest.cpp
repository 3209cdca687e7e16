// The soldier's animation table: names per stance, animation and unit type, meshes joining, and the random
// choices of idles and deaths.
#include "Platform/ZRand.h"
#include "render/ZMesh.h"
#include "units/ZHumanAnimation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
// A mesh that knows a set of animation names (index = position in the list) and records what it is told.
class NamedAnimMesh : public ZMesh
{
public:
    explicit NamedAnimMesh(std::vector<std::string> names)
        : m_Names(std::move(names))
    {}
    bool IsAnimMesh() const override { return true; }
    // Exact match, first hit wins, so the index is the name's position in the constructor's list.
    // A missing name gives -1, which the table hands on to TransAnimate.
    int GetAnimIndex(const char* name) override
    {
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (m_Names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    // Keeps -1 as well, so a mesh told to play nothing can be told apart from one that was never
    // called.
    long TransAnimate(int index) override
    {
        played.push_back(index);
        return 0;
    }
    // Gives "" both for no call at all and for a last index of -1; tests that need the difference
    // read played directly.
    std::string Playing() const
    {
        return played.empty() || played.back() < 0 ? "" : m_Names[static_cast<size_t>(played.back())];
    }
    std::vector<int> played;

private:
    std::vector<std::string> m_Names;
};

// Collects the names by asking the table itself. The set drops repeats, since several ids fold
// onto one name: crouching ids 3 and 4 are both Idle02_Rifleman_Crouch. Without the third idle
// only its standing names are left out, because in the other stances that id yields a shorter
// idle's name, which must stay.
std::vector<std::string> AllNames(bool thirdIdle)
{
    std::set<std::string> names{"Operate"};
    for (int stance = 0; stance < 3; ++stance)
        for (int id = 0; id < 13; ++id)
            for (int type = 0; type < 3; ++type)
                if (thirdIdle || id != ZHumanAnimation::Idle3 || stance != 0)
                    names.insert(ZHumanAnimation::AnimationName(stance, id, type));
    return {names.begin(), names.end()};
}
} // namespace

// Compares with literal names, because AllNames takes its names from the table and could not
// notice a wrong one.
TEST(ZHumanAnimation, NamesPerStanceAnimationAndType)
{
    struct Case
    {
        int stance, id, type;
        const char* name;
    };
    // A stance with fewer variants folds the id back: death 9 is Death03 standing but Death02
    // crouching. Crouching and lying have no explosion deaths, so 11 and 12 become bullet deaths
    // there. Some names, such as Move_Lay, leave the type out. Type 3 and id 13 are out of range
    // and give an empty name.
    const Case cases[] = {
        {0, 0, 0, "Move_Rifleman_Stand"},
        {1, 0, 1, "Move_Gunner_Crouch"},
        {2, 0, 2, "Move_Lay"},
        {2, 1, 2, "Shoot_Rocket_Lay"},
        {0, 2, 0, "Idle01_Rifleman_Stand"},
        {0, 4, 1, "Idle03_Gunner_Stand"},
        {1, 3, 0, "Idle02_Rifleman_Crouch"},
        {1, 4, 0, "Idle02_Rifleman_Crouch"},
        {2, 4, 2, "Idle01_Rocket_Lay"},
        {0, 5, 2, "Switch_Stand"},
        {1, 6, 0, "Bomb_Crouch"},
        {0, 9, 0, "Death03_Bullet_Stand"},
        {1, 9, 0, "Death02_Bullet_Crouch"},
        {2, 8, 0, "Death01_Bullet_Lay"},
        {0, 11, 0, "Death02_Explosion_Stand"},
        {1, 11, 1, "Death02_Bullet_Crouch"},
        {1, 12, 1, "Death01_Bullet_Crouch"},
        {2, 12, 1, "Death01_Bullet_Lay"},
        {0, 0, 3, ""},
        {0, 13, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZHumanAnimation::AnimationName(c.stance, c.id, c.type), c.name)
            << c.stance << " " << c.id << " " << c.type;
}

TEST(ZHumanAnimation, MeshesJoinInThreePlacesAndPlayTheirOwnIndices)
{
    ZHumanAnimation body;
    EXPECT_EQ(body.GetAnimation() >= ZHumanAnimation::Idle1 && body.GetAnimation() <= ZHumanAnimation::Idle2, true);
    NamedAnimMesh soldier(AllNames(true));
    NamedAnimMesh rifle({"Operate", "Shoot_Rifleman_Stand"});
    NamedAnimMesh third({}), fourth({});
    EXPECT_TRUE(body.AddMesh(&soldier));
    EXPECT_FALSE(body.AddMesh(&soldier)); // already held
    EXPECT_TRUE(body.AddMesh(&rifle));
    EXPECT_TRUE(body.AddMesh(&third));
    EXPECT_FALSE(body.AddMesh(&fourth)); // three places only
    EXPECT_EQ(body.GetMesh(3), nullptr);

    // One id, but each mesh gets the index from its own list: the rifle's is 1, the soldier's
    // depends on the sorted order of AllNames.
    body.SetAnimation(ZHumanAnimation::Shooting);
    EXPECT_EQ(soldier.Playing(), "Shoot_Rifleman_Stand");
    EXPECT_EQ(rifle.Playing(), "Shoot_Rifleman_Stand");
    EXPECT_EQ(third.played.back(), -1); // a mesh without the animation is told -1
    EXPECT_TRUE(fourth.played.empty());
    // Changing the stance replays the current id at once; the rifle has no lying variant and is
    // told -1.
    body.SetStance(2);
    EXPECT_EQ(soldier.Playing(), "Shoot_Rifleman_Lay");
    EXPECT_EQ(rifle.played.back(), -1);
    body.SetUnitType(3);
    EXPECT_EQ(soldier.played.back(), -1); // type 3 has no animations
    // Operate is a name of its own, outside the ids, so it plays even while type 3 has no
    // animations.
    body.PlayOperate();
    EXPECT_TRUE(body.IsOperating());
    EXPECT_EQ(soldier.Playing(), "Operate");
    EXPECT_EQ(rifle.Playing(), "Operate");
    EXPECT_EQ(body.GetAnimation(), ZHumanAnimation::Shooting); // the id stays
    EXPECT_EQ(third.played.back(), -1);
}

TEST(ZHumanAnimation, IdlesAndDeathsAreChosenAmongThoseTheBodyHas)
{
    struct Case
    {
        bool thirdIdle;
        std::set<int> idles;
    };
    for (const Case& c : {Case{true, {2, 3, 4}}, Case{false, {2, 3}}}) {
        // A fixed seed makes the draws repeatable, and 200 of them leave practically no chance
        // that one of three idles never comes up.
        ZSRand(7);
        ZHumanAnimation body;
        NamedAnimMesh soldier(AllNames(c.thirdIdle));
        body.AddMesh(&soldier);
        std::set<int> idles;
        for (int i = 0; i < 200; ++i) {
            body.ChooseIdle();
            idles.insert(body.GetAnimation());
            EXPECT_EQ(soldier.Playing().substr(0, 4), "Idle");
        }
        EXPECT_EQ(idles, c.idles);
    }
    // A body with only the first death of each kind always takes the first.
    ZHumanAnimation body;
    // Ids 8, 9, 11 and 12 have no animation in this mesh, so the choice must fall on 7 for bullets
    // and 10 for explosions.
    NamedAnimMesh soldier({"Death01_Bullet_Stand", "Death01_Explosion_Stand"});
    body.AddMesh(&soldier);
    std::map<bool, std::set<int>> deaths;
    for (int i = 0; i < 100; ++i)
        for (bool explosion : {false, true}) {
            body.ChooseDeath(explosion);
            deaths[explosion].insert(body.GetAnimation());
        }
    EXPECT_EQ(deaths[false], std::set<int>{7});
    EXPECT_EQ(deaths[true], std::set<int>{10});
    // The inner loop ends with true, so the last death played is the explosion.
    EXPECT_EQ(soldier.Playing(), "Death01_Explosion_Stand");
}
