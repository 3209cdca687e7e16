#pragma once
// ZGeneralEntity (sub-type 141): destructible scenery (a building, wall, tree or fence). It does not draw
// itself: it draws one of its state entities, chosen by its Health against the thresholds
// TransitionValues1..7; the damage state only grows. It is the base of ZWater, whose constructor sets the
// water flag: the ground obstacle map hands such entities to the water instead of writing them.
#include "ZExport.h"
#include "core/ZObjectArray.h"
#include "core/ZVector3.h"
#include "units/ZEntity.h"

#include <cstdint>

class ZAVEX_API ZGeneralEntity : public ZEntity
{
public:
    static constexpr int TransitionValueCount = 7;

    // Width and Length 1.0, Strength 100; registers the scenery properties.
    ZGeneralEntity();
    ZGeneralEntity(const ZGeneralEntity&) = delete;
    // ZEntity::operator=, then every field (references as plain pointers).
    ZGeneralEntity& operator=(ZGeneralEntity& other);
    using ZEntity::operator=;

    /* 0 */ ~ZGeneralEntity() override;
    using ZEntity::Update;
    // Topples while falling (then lies in the obstacle map in its new shape), else moves the damage state
    // forward to what its Health reached: new state entity, footprint and effect.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Draws the current state entity with the object's matrix; nothing without one. No health bar.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Null gives false; every message is accepted. Destroyed (kind 20, parameter 1 when a vehicle ran into
    // it) makes a toppling object fall and the others dead.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // The forward axis while standing, the up axis once fallen.
    /* 21 */ ZVector3& GetOrientation() override;
    // The state entity's bounding volume, or null.
    /* 25 */ ZBoundVolume* GetBoundingVolume() override;
    /* 27 */ void AdjustBoundVolume() override;
    // Without a state entity the Width and Length properties; with one, by Rasterization.
    /* 37 */ float GetWidth() override;
    /* 38 */ float GetLength() override;

    // The water flag as an int.
    int IsWater() const { return m_IsWater ? 1 : 0; }
    bool IsFallen() const { return m_Fallen; }
    bool IsFalling() const { return m_Falling; }
    uint32_t GetCurrentDamageState() const { return m_CurrentDamageState; }
    ZEntity* GetStateEntity()
    {
        CheckCurrentState();
        return m_StateEntity;
    } // borrowed

protected:
    // Plays (or stops) the particle systems of the state entity at the object's place.
    void SetEffects(bool play);

    bool m_IsWater;
    int32_t NumberOfStates;
    uint32_t m_CurrentDamageState;
    float m_FallSpeed;
    bool m_Falling;
    bool m_Fallen;
    bool IsWall;
    ZVector3 m_LookAt;
    ZObjectArray TransitionEntities; // entities (class id 22), one reference each
    ZObjectArray TransitionEffects;  // particle systems (class id 20), one reference each
    ZObject* FallEntity;             // one reference
    ZObject* FallEffect;             // one reference
    ZEntity* m_StateEntity;          // borrowed from the arrays or FallEntity
    ZObject* m_LastEffect;           // borrowed
    int32_t TransitionValues[TransitionValueCount];

private:
    void RegisterProperties();
    // Picks the first state entity on first use.
    void CheckCurrentState();
    float Extent(int axis);
    // Shows FallEntity (from the first state) and fires FallEffect once.
    void StartFall();
    // Takes the object out of / puts it into the ground obstacle map.
    void PopFromMap();
    void PushOnMap();
};
