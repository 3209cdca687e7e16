#pragma once
// ZHumanAnimation: the body of a soldier. Up to three animated meshes (the body and the weapons it holds)
// are kept in step through one table of animation indices per stance (0 standing, 1 kneeling, 2 lying),
// animation id (0 to 12, below) and unit type (0 rifleman, 1 gunner, 2 rocket soldier, 3 none), looked up
// by name once when a mesh joins. -1 means the mesh has no such animation (the mesh ignores it). "Operate"
// (kneeling to work) is kept apart from the table.
//
// Animation ids: 0 moving, 1 shooting, 2 to 4 idles, 5 weapon switch, 6 throwing, 7 to 9 deaths by bullet,
// 10 to 12 deaths by explosion. Random choices use the runtime's generator. The meshes are borrowed: they
// are children of the soldier or of its weapons and live as long as it does.
#include "ZExport.h"

#include <cstdint>
#include <string>

class ZMesh;

class ZAVEX_API ZHumanAnimation
{
public:
    static constexpr int Stances = 3;
    static constexpr int Animations = 13;
    static constexpr int UnitTypes = 4;
    static constexpr int Places = 3;

    enum : int32_t
    {
        Moving = 0,
        Shooting = 1,
        Idle1 = 2,
        Idle2 = 3,
        Idle3 = 4,
        Switch = 5,
        Throwing = 6,
        DeathBullet = 7,
        DeathExplosion = 10,
    };

    // Every index -1, no mesh, rifleman, standing, the first idle.
    ZHumanAnimation();

    // The animation name looked up for (stance, id, unit type); empty for unit type 3 or values outside.
    static std::string AnimationName(int stance, int id, int unitType);

    // Takes the first free place and looks up every name of the table and "Operate" in the mesh. False for
    // a null mesh, a mesh already held, or when all three places are taken.
    bool AddMesh(ZMesh* mesh);
    // Cross-fades every mesh to the table entry of (stance, animation, unit type).
    void ApplyAnimation();
    void SetUnitType(int32_t type);
    void SetStance(int32_t stance);
    void SetAnimation(int32_t id);
    // Every mesh cross-fades to its "Operate"; the animation id stays.
    void PlayOperate();
    // One of the three idles (two when the first mesh lacks the third), then ApplyAnimation.
    void ChooseIdle();
    // One of the three deaths of the kind (the first when the first mesh lacks the pick), then ApplyAnimation.
    void ChooseDeath(bool explosion);

    // True from PlayOperate until the next ApplyAnimation.
    bool IsOperating() const { return m_Operating; }
    int32_t GetUnitType() const { return UnitType; }
    int32_t GetStance() const { return m_Stance; }
    int32_t GetAnimation() const { return m_Animation; }
    ZMesh* GetMesh(int place) const { return place >= 0 && place < Places ? m_Meshes[place] : nullptr; }
    int32_t GetIndex(int stance, int id, int unitType, int place) const;
    int32_t GetOperateIndex(int place) const;
    // The property "UnitType" is registered on this field.
    int32_t* UnitTypeField() { return &UnitType; }

private:
    int32_t Entry(int id) const;

    int32_t UnitType;
    int32_t m_Stance;
    int32_t m_Animation;
    ZMesh* m_Meshes[Places];
    int32_t m_Operate[Places];
    bool m_Operating = false;
    int32_t m_Table[Stances][Animations][UnitTypes][Places];
};
