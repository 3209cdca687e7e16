#pragma once
// ZPlayer (class id 31, "zpl"): one side of a battle. It owns the units of that side (one reference
// each), updates them every frame, finds them by object id or name, and carries one formation slot per
// unit. Its unique id (from 1 in each level) is what bits 9 to 11 of its units' object ids hold. Kinds:
// 0 base (neutral), 1 human-controlled, 2 computer-controlled. Main thread only.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZObjectArray.h"
#include "core/ZVector3.h"
#include "units/ZUnitTypes.h"

#include <cstdint>

class ZEntity;
class ZMovableEntity;
class ZRegion;

class ZAVEX_API ZPlayer : public ZObject
{
public:
    static constexpr int MaxSlots = 512;

    // Kind 0, unique id 0, active; class id 31.
    ZPlayer();
    ZPlayer(const ZPlayer&) = delete;
    // The ZObject part, then the player's own fields member by member (the object list takes its own
    // references).
    ZPlayer& operator=(ZPlayer& other);
    using ZObject::operator=;

    // Called first in every player's destructor: the game forgets the player if it is its active one.
    // Installed by the facade when the library loads (null: nobody is told).
    typedef void (*DestroyHook)(const ZPlayer* player);
    static void SetDestroyHook(DestroyHook hook);

    // Tells the destroy hook, then releases every object once.
    /* 0 */ ~ZPlayer() override;
    // Updates every object in list order with the same arguments. Returns 0.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;

    // Appends the object, taking over the reference the caller hands over.
    void AddObject(ZObject* object);
    // Removes the first entry that is this very object, without releasing it.
    void RemoveObject(ZObject* object);
    long GetObjectCount() const { return static_cast<long>(m_Objects.size()); }
    // Object i as an entity (borrowed); null outside the list or for an object that is no entity.
    ZEntity* GetObjectAt(long i) const;
    // Object i as a unit (borrowed); null outside the list or for an object that is no unit. One type test
    // instead of two for the searches over every unit of a player.
    ZMovableEntity* GetMovableAt(long i) const;
    // The object with that id, with a reference for the caller; null at once when bits 9-11 of the id do
    // not name this player.
    ZObject* GetObjectByID(uint32_t objectId) const;
    // The first object named exactly so (case-sensitive), with a reference for the caller; or null.
    ZObject* GetObjectByName(const char* name) const;
    // Releases every object and empties the list. True.
    bool ReleaseObjects();

    uint32_t GetUniqueID() const { return m_UniqueID; }
    void SetUniqueID(uint32_t id) { m_UniqueID = id; }
    uint32_t GetKind() const { return m_Kind; }
    void SetKind(uint32_t kind) { m_Kind = kind; }
    bool IsActive() const { return m_Active; }

    // Formation slots, by list position; a position outside the slot arrays leaves the outputs as they are.
    void GetSlot(long i, float& x, float& z) const;
    void GetSlotDirection(long i, ZVector3& direction) const;
    int32_t GetFormationCount() const { return m_FormationCount; }

    // Fills the slots of the player's units (all, or the selected ones) laid out in a formation about the
    // origin, facing the given way (ZFormation). Units past the slot arrays keep their places.
    void LayoutFormation(E_FORMATION_TYPE type, float spacing, float originX, float originZ, ZVector3 facing,
                         bool selectedOnly);
    // Stands the units in a triangle at the front of the start region, facing the middle of the map, each
    // on free ground inside the region (other free places are tried when its slot is taken). Returns 0.
    long PlacePlayerUnits(ZRegion& region);
    // Lays the selected units out about their centre and orders each to its slot (kind 12, priority 2).
    void MoveInFormation(E_FORMATION_TYPE type, float spacing, ZVector3 facing);

protected:
    ZObjectArray m_Objects;
    uint32_t m_Kind;
    uint32_t m_UniqueID;
    bool m_Active;
    float m_SlotX[MaxSlots];
    float m_SlotZ[MaxSlots];
    ZVector3 m_SlotDirection[MaxSlots];
    int32_t m_FormationCount;
};
