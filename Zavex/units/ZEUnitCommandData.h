#pragma once
// _ZEUnitCommandData: the order record that unit messages (kinds 12 to 31) carry. The message server
// copies it at posting, so a sender may post it from a temporary. It holds a pointer, so its size is
// that of the build (32 bytes on x86-64, 28 on the original 32-bit target): senders pass
// sizeof(_ZEUnitCommandData), never a literal, and receivers read it only when the attached data is at
// least that large (IsUnitCommandData).
#include "core/ZVector3.h"

#include <cstddef>

class ZEntity;

struct _ZEUnitCommandData
{
    ZEntity* Target;    // the entity the order names; null when it names a point
    ZVector3 Position;  // the point the order names (a target's position, filled in by sender or receiver)
    ZVector3 Direction; // for a move, the facing on arrival; all zero for none

    _ZEUnitCommandData()
        : Target(nullptr)
    {}
    _ZEUnitCommandData(ZEntity* target, const ZVector3& position, const ZVector3& direction = ZVector3())
        : Target(target)
        , Position(position)
        , Direction(direction)
    {}
};

static_assert(sizeof(void*) != 8 || sizeof(_ZEUnitCommandData) == 32, "order record layout on 64-bit");
static_assert(sizeof(void*) != 4 || sizeof(_ZEUnitCommandData) == 28, "order record layout on 32-bit");
static_assert(offsetof(_ZEUnitCommandData, Position) == sizeof(void*), "position follows the target");
static_assert(offsetof(_ZEUnitCommandData, Direction) == sizeof(void*) + sizeof(ZVector3),
              "direction follows the position");

// True when message data of that size holds a whole order record.
inline bool IsUnitCommandData(const void* data, unsigned long size)
{
    return data != nullptr && size >= sizeof(_ZEUnitCommandData);
}
