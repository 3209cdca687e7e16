#pragma once
// ZRocketEntity: a rocket (a weapon that flies), or a bomb (TimeBomb set) that comes to rest instead of
// exploding on contact. It rests at its origin on its launcher until launched; then it moves in world space,
// speeding up to MaxSpeed and steering towards its aim point (a guided rocket in all directions, an unguided
// one only in its climb), and explodes on the ground, on an obstacle, near the aim point or when its lifetime
// runs out. The explosion is reported to the game server as a hit of the launcher, after which the rocket is
// back on its launcher, not present until the launcher has reloaded. Slots 49 and 50 follow the 49 of the
// weapon. Main thread only.
#include "ZExport.h"
#include "core/ZMatrix4.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZWeaponEntity.h"

class ZAVEX_API ZRocketEntity : public ZWeaponEntity
{
public:
    using ZWeaponEntity::Move; // the node's Move(vector) stays callable beside the flight step
    ZRocketEntity();
    ZRocketEntity(const ZRocketEntity&) = delete;
    using ZWeaponEntity::operator=;

    // Releases the decal textures.
    /* 0 */ ~ZRocketEntity() override;
    // In flight: flies (and may explode); at rest: the weapon update. 0 at rest on a dead launcher.
    using ZWeaponEntity::Update;
    /* 3 */ uint32_t Update(float dt, ZMatrix4* world) override;
    using ZWeaponEntity::Render;
    // Nothing on a dead launcher or on an infantryman's (the soldier's model shows the weapon); in flight
    // the children at the rocket's own (world) place; at rest and spent only its particle systems; at rest
    // and present as a weapon.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // A flying rocket keeps its own aim; a resting one takes the order as its next flight.
    /* 45 */ bool SetTarget(_ZEUnitCommandData* order, bool ordered) override;
    // In flight: where the rocket comes back to after its explosion; at rest: its place on the launcher.
    /* 46 */ void SetFirePosition(ZVector3& point) override;
    /* 47 */ bool IsRocketLaunched() override { return m_Launched != 0; }
    // Starts the rocket from the given world matrix; false when it is not present or already flying.
    /* 49 */ virtual bool Launch(ZMatrix4* world);
    // Copies the registered property values only.
    /* 50 */ virtual ZRocketEntity& operator=(ZRocketEntity& other);

    // Explodes a rocket in flight (nothing otherwise).
    void Explode();
    // Takes the scorch and blast textures.
    void InitTextures();
    void SetVisible(bool present) { m_Present = present ? 1 : 0; }
    void SetRotationSpeed(float speed) { RotationSpeed = speed; }
    bool IsPresent() const { return m_Present != 0; }
    bool IsResting() const { return m_Resting != 0; }
    bool IsTimeBomb() const { return TimeBomb; }
    float GetSpeed() const { return m_Speed; }
    const ZVector3& GetAimPoint() const { return m_Flight.Position; }

protected:
    // One step of the flight.
    void Move(float dt);
    // Points the rocket along forward (a unit vector) with the world up (SetOrientation); straight up or
    // down, where the world up gives no side axis, the present side axis is kept square to it.
    void SetHeading(const ZVector3& forward);
    // The launcher the rocket sits on (its parent), and the unit that carries the launcher.
    ZWeaponEntity* GetLauncher() const;
    ZEntity* GetLauncherHolder() const;

    bool ShowBlast;
    uint8_t m_Launched;
    bool Guided;
    uint8_t m_Present;
    float m_LifeTime;
    float Correction;
    float MaxSpeed;
    float Acceleration;
    float m_Speed;
    float MaxLifeTime;
    bool TimeBomb;
    uint8_t m_Resting;
    ZMatrix4 m_LaunchMatrix;
    ZObject* m_Trail; // borrowed: the first particle-system child
    _ZEUnitCommandData m_Flight;
    ZObject* m_ScorchTexture; // one reference
    ZObject* m_BlastTexture;  // one reference

private:
    void RegisterRocketProperties();
};
