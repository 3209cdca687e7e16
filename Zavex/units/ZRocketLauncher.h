#pragma once
// ZRocketLauncher (sub-type 138): a launcher of rockets; it keeps the 51 virtual operations of the rocket.
// It owns one rocket per round of its magazine, made on its first update from its own settings, and
// launches them in order, one per FireRate while its target is locked, aimed, in sight and in range; an
// empty magazine reloads in AmmoRecycleTime, after which every rocket is present again. Main thread only.
//
// Its own model is "LauncherMesh" (meshes whose parent becomes the launcher; kept apart from the child list,
// so the rockets, which copy the launcher's children, do not carry it). "RocketOrigins" lists where the
// rockets rest on the launcher, one vector text per element of the object file; rocket i rests at element i
// (at the launcher's origin when the list is shorter). Infantry draws the launcher model in its own place
// (the soldier's model holds the weapon); a vehicle draws it at the launcher's position.
#include "ZExport.h"
#include "core/ZObjectArray.h"
#include "units/ZRocketEntity.h"

#include <vector>

class ZAVEX_API ZRocketLauncher : public ZRocketEntity
{
public:
    ZRocketLauncher();
    ZRocketLauncher(const ZRocketLauncher&) = delete;
    using ZRocketEntity::operator=;

    // Releases the rockets.
    /* 0 */ ~ZRocketLauncher() override;
    // "Orientation" turns the launcher; "LauncherMesh" makes the launcher the parent of its meshes.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // "RocketOrigins": the text is one vector; any other collection goes to the object's own insertion.
    /* 2 */ void InsertObject(const char* propertyName, const char* objectName, char* nameOut) override;
    using ZRocketEntity::Update;
    // world is the holder's world matrix. 0 when inactive or dead, else 1.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* world) override;
    using ZRocketEntity::Render;
    // Nothing while inactive; the rockets and the launcher model otherwise. 0.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Takes the order itself, then hands it to every rocket; true when any rocket took it.
    /* 45 */ bool SetTarget(_ZEUnitCommandData* order, bool ordered) override;
    /* 46 */ void SetFirePosition(ZVector3& point) override;
    /* 47 */ bool IsRocketLaunched() override;
    /* 48 */ bool GetRocketPosition(unsigned long index, ZVector3& position) override;
    // Launches the next rocket at the target; false while reloading or when it cannot fly.
    /* 49 */ bool Launch(ZMatrix4* world) override;

    // Makes Ammunition rockets from the launcher's settings (replacing any).
    void SetupRockets();
    // Explodes every rocket in flight (a radio bomb's detonation).
    void Detonate();
    long GetRocketCount() const { return static_cast<long>(m_Rockets.size()); }
    ZRocketEntity* GetRocket(long i) const; // borrowed; null outside the list
    // The first launcher mesh, or null. Borrowed.
    ZNode* GetLauncherMesh() const;
    long GetRocketOriginCount() const { return static_cast<long>(m_RocketOrigins.size()); }

private:
    ZVector3 Orientation;
    ZObjectArray m_LauncherMesh;           // meshes (class id 15), one reference each
    ZObjectArray m_RocketOrigins;          // position objects (class id 8), one reference each
    std::vector<ZRocketEntity*> m_Rockets; // one reference each
};
