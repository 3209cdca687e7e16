#pragma once
// IMapOccupants: what the obstacle maps ask of the entities that occupy their tiles: the kind of entity, its
// footprint (size, place, heading, bounds), its owner's object id, its tile information word and its
// strength. The entities are opaque to this folder (borrowed references it never looks inside); the units
// folder answers and the facade installs the answers when the library loads (ZSetMapOccupants).
// ZGetMapOccupants never fails: without installed answers this base class describes every entity as a plain
// one of no size at the origin, which the maps never write.
//
// Threads: the kind, the information word, the object id and the strength are also asked on the path thread
// and must read only what the entity keeps safe for that; the rest is asked on the main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZBoundVolume;
class ZEntity;

class ZAVEX_API IMapOccupants
{
public:
    virtual ~IMapOccupants();

    // The entity's kind: a plain entity (sub-type ENTID_ENTITY, never written to a map), destructible
    // scenery (ENTID_GENERAL) or an aircraft (ENTID_AIR).
    virtual bool IsPlain(const ZEntity& entity) const;
    virtual bool IsScenery(const ZEntity& entity) const;
    virtual bool IsAircraft(const ZEntity& entity) const;
    // The stored width and length in tiles (ZEntity::GetWidth, ZEntity::GetLength).
    virtual float GetWidth(ZEntity& entity) const;
    virtual float GetLength(ZEntity& entity) const;
    // Where the entity stands and looks (ZNode::GetPosition, ZNode::GetOrientation).
    virtual ZVector3 GetPosition(ZEntity& entity) const;
    virtual ZVector3 GetOrientation(ZEntity& entity) const;
    // The entity's bounding volume (ZNode::GetBoundingVolume), or null. Borrowed.
    virtual ZBoundVolume* GetBoundingVolume(ZEntity& entity) const;
    virtual uint32_t GetObjID(const ZEntity& entity) const;
    // The word of the entity's tile information (ZEntity::GetInfo).
    virtual uint32_t GetInfoWord(const ZEntity& entity) const;
    virtual unsigned long GetStrength(const ZEntity& entity) const;
};

// Installs the units' answers (borrowed; null: the default answers again).
ZAVEX_API void ZSetMapOccupants(IMapOccupants* occupants);
// The installed answers, or the default ones. Borrowed.
ZAVEX_API const IMapOccupants& ZGetMapOccupants();
