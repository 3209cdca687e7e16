/*
 * Turns a soldier's stance, animation id and unit type into an animation index for each mesh and
 * plays it on all of them together. AddMesh resolves the names from AnimationName once into
 * m_Table, and from then on playing is only a lookup by GetIndex. The setters and the random
 * choices change one part of the current selection and end in ApplyAnimation. The mesh in place 0
 * decides which random picks are available, so the order in which meshes are added matters.
 */
#include "units/ZHumanAnimation.h"

#include "Platform/ZRand.h"
#include "render/ZMesh.h"

#include <algorithm>

namespace {
// Both ends are included: for 7 and 9 the remainder of 3 gives 0 to 2, hence 7 to 9. high must not
// be below low, since low - 1 would divide by zero.
int RandomBetween(int low, int high)
{
    return low + ZRand() % (high - low + 1);
}

const char* const TypeNames[] = {"Rifleman", "Gunner", "Rocket"};
const char* const StanceNames[] = {"Stand", "Crouch", "Lay"};

// The number of the idle (1 to 3) or death (1 to 3) that each stance offers for the nth pick.
int Variant(int stance, int nth, bool explosionCrouch)
{
    // Several ids may share one name. Kneeling, idle picks 0, 1, 2 give numbers 1, 2, 2 and
    // explosion picks give 1, 2, 1; lying down gives 1 throughout.
    if (stance == 2)
        return 1;
    if (stance == 1)
        return explosionCrouch ? (nth == 1 ? 2 : 1) : (nth >= 1 ? 2 : 1);
    return nth + 1;
}
} // namespace

ZHumanAnimation::ZHumanAnimation()
{
    std::fill_n(&m_Table[0][0][0][0], Stances * Animations * UnitTypes * Places, -1);
    std::fill_n(m_Operate, Places, -1);
    std::fill_n(m_Meshes, Places, nullptr);
    UnitType = 0;
    m_Stance = 0;
    // The first idle, without drawing from the generator: a unit made while a level loads must not shift
    // the random sequence its fights depend on, and with no mesh nothing is played anyway.
    m_Animation = Idle1;
}

std::string ZHumanAnimation::AnimationName(int stance, int id, int unitType)
{
    // The limit is 3 and not UnitTypes because TypeNames has no entry for type 3; its empty name
    // becomes -1 in the table.
    if (stance < 0 || stance >= Stances || id < 0 || id >= Animations || unitType < 0 || unitType >= 3)
        return {};
    const std::string type = TypeNames[unitType];
    const std::string pose = StanceNames[stance];
    switch (id) {
    case Moving:
        return stance == 2 ? "Move_Lay" : "Move_" + type + "_" + pose;
    case Shooting:
        return "Shoot_" + type + "_" + pose;
    case Idle1:
    case Idle2:
    case Idle3:
        return "Idle0" + std::to_string(Variant(stance, id - Idle1, false)) + "_" + type + "_" + pose;
    case Switch:
        return "Switch_" + pose;
    case Throwing:
        return "Bomb_" + pose;
    case DeathBullet:
    case DeathBullet + 1:
    case DeathBullet + 2:
        return "Death0" + std::to_string(Variant(stance, id - DeathBullet, false)) + "_Bullet_" + pose;
    default: {
        const int nth = id - DeathExplosion;
        if (stance == 0)
            return "Death0" + std::to_string(nth + 1) + "_Explosion_Stand";
        // Kneeling and lying soldiers use the bullet deaths for an explosion too: id 11 while
        // kneeling gives "Death02_Bullet_Crouch".
        return "Death0" + std::to_string(Variant(stance, nth, true)) + "_Bullet_" + pose;
    }
    }
}

bool ZHumanAnimation::AddMesh(ZMesh* mesh)
{
    if (!mesh)
        return false;
    int place = -1;
    // The scan goes on past the first free place so that a mesh already held is found wherever it
    // is. Places fill from 0 and are not given back.
    for (int i = 0; i < Places; ++i) {
        if (m_Meshes[i] == mesh)
            return false;
        if (!m_Meshes[i] && place < 0)
            place = i;
    }
    if (place < 0)
        return false;
    m_Meshes[place] = mesh;
    for (int stance = 0; stance < Stances; ++stance)
        for (int id = 0; id < Animations; ++id)
            for (int type = 0; type < UnitTypes; ++type) {
                const std::string name = AnimationName(stance, id, type);
                m_Table[stance][id][type][place] = name.empty() ? -1 : mesh->GetAnimIndex(name.c_str());
            }
    m_Operate[place] = mesh->GetAnimIndex("Operate");
    return true;
}

int32_t ZHumanAnimation::GetIndex(int stance, int id, int unitType, int place) const
{
    // The setters store their values unchecked, so this test is what keeps a wrong stance, id or
    // type from reading outside the table.
    if (stance < 0 || stance >= Stances || id < 0 || id >= Animations || unitType < 0 || unitType >= UnitTypes ||
        place < 0 || place >= Places)
        return -1;
    return m_Table[stance][id][unitType][place];
}

int32_t ZHumanAnimation::GetOperateIndex(int place) const
{
    return place >= 0 && place < Places ? m_Operate[place] : -1;
}

int32_t ZHumanAnimation::Entry(int id) const
{
    return GetIndex(m_Stance, id, UnitType, 0);
}

void ZHumanAnimation::ApplyAnimation()
{
    // Any ordinary animation ends the operating state, even when no mesh is held.
    m_Operating = false;
    for (int place = 0; place < Places; ++place)
        if (m_Meshes[place])
            m_Meshes[place]->TransAnimate(GetIndex(m_Stance, m_Animation, UnitType, place));
}

void ZHumanAnimation::SetUnitType(int32_t type)
{
    UnitType = type;
    ApplyAnimation();
}

void ZHumanAnimation::SetStance(int32_t stance)
{
    m_Stance = stance;
    ApplyAnimation();
}

void ZHumanAnimation::SetAnimation(int32_t id)
{
    m_Animation = id;
    ApplyAnimation();
}

void ZHumanAnimation::PlayOperate()
{
    // m_Animation is left alone, so the next ApplyAnimation returns to what was playing before.
    m_Operating = true;
    for (int place = 0; place < Places; ++place)
        if (m_Meshes[place])
            m_Meshes[place]->TransAnimate(m_Operate[place]);
}

void ZHumanAnimation::ChooseIdle()
{
    m_Animation = Entry(Idle3) != -1 ? RandomBetween(Idle1, Idle3) : RandomBetween(Idle1, Idle2);
    ApplyAnimation();
}

void ZHumanAnimation::ChooseDeath(bool explosion)
{
    const int first = explosion ? DeathExplosion : DeathBullet;
    m_Animation = RandomBetween(first, first + 2);
    // Only the first mesh is asked. A missing pick of 12 falls back to 10, which is not tested in
    // turn; if it is missing as well, the index played is -1.
    if (Entry(m_Animation) == -1)
        m_Animation = first;
    ApplyAnimation();
}
