#include "world/IPathUnits.h"

#include <atomic>

namespace {
// Set when the library loads, read on the main and the path thread.
std::atomic<IPathUnits*> s_units{nullptr};
} // namespace

void ZSetPathUnits(IPathUnits* units)
{
    s_units.store(units, std::memory_order_release);
}

IPathUnits* ZGetPathUnits()
{
    return s_units.load(std::memory_order_acquire);
}
