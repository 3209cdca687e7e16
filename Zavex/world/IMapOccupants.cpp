/*
 * Supplies entity facts through one replaceable provider: ZSetMapOccupants stores it, and
 * ZGetMapOccupants returns it or a shared default object while none is set. The base methods are
 * the default's answers, so every entity then counts as plain and has no size or bounding volume.
 */
#include "world/IMapOccupants.h"

#include <atomic>

namespace {
// Set when the library loads, read on the main and the path thread.
std::atomic<IMapOccupants*> s_occupants{nullptr};
} // namespace

IMapOccupants::~IMapOccupants() = default;

bool IMapOccupants::IsPlain(const ZEntity&) const
{
    return true;
}

bool IMapOccupants::IsScenery(const ZEntity&) const
{
    return false;
}

bool IMapOccupants::IsAircraft(const ZEntity&) const
{
    return false;
}

float IMapOccupants::GetWidth(ZEntity&) const
{
    return 0.0f;
}

float IMapOccupants::GetLength(ZEntity&) const
{
    return 0.0f;
}

ZVector3 IMapOccupants::GetPosition(ZEntity&) const
{
    return ZVector3(0.0f, 0.0f, 0.0f);
}

ZVector3 IMapOccupants::GetOrientation(ZEntity&) const
{
    return ZVector3(0.0f, 0.0f, 0.0f);
}

ZBoundVolume* IMapOccupants::GetBoundingVolume(ZEntity&) const
{
    return nullptr;
}

uint32_t IMapOccupants::GetObjID(const ZEntity&) const
{
    return 0;
}

uint32_t IMapOccupants::GetInfoWord(const ZEntity&) const
{
    return 0;
}

unsigned long IMapOccupants::GetStrength(const ZEntity&) const
{
    return 0;
}

void ZSetMapOccupants(IMapOccupants* occupants)
{
    // Pairs with the acquire load in ZGetMapOccupants, so a thread that sees the pointer also sees
    // the provider fully built. The pointer is borrowed and must outlive its use; null restores
    // the defaults.
    s_occupants.store(occupants, std::memory_order_release);
}

const IMapOccupants& ZGetMapOccupants()
{
    static const IMapOccupants none;
    IMapOccupants* occupants = s_occupants.load(std::memory_order_acquire);
    return occupants ? *occupants : none;
}
