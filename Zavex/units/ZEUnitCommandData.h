#pragma once
// _ZEUnitCommandData: the order record that unit messages (kinds 12 to 31) carry. The message server
// copies it at posting, so a sender may post it from a temporary. It holds a pointer, so its size
// follows the pointer width of the build (32 bytes with 8-byte pointers, 28 with 4-byte ones): senders pass
// sizeof(_ZEUnitCommandData), never a literal, and receivers read it only when the attached data is at
// least that large (IsUnitCommandData). The checks below hold the layout to the pointer, then the position,
// then the direction with no padding between them, so a record copied byte for byte by the message server
// reads back field for field on either width.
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

static_assert(sizeof(void*) != 8 || sizeof(_ZEUnitCommandData) == 32,
              "order record: an 8-byte pointer and two vectors, unpadded");
static_assert(sizeof(void*) != 4 || sizeof(_ZEUnitCommandData) == 28,
              "order record: a 4-byte pointer and two vectors, unpadded");
static_assert(offsetof(_ZEUnitCommandData, Position) == sizeof(void*), "position follows the target");
static_assert(offsetof(_ZEUnitCommandData, Direction) == sizeof(void*) + sizeof(ZVector3),
              "direction follows the position");

// True when message data of that size holds a whole order record.
inline bool IsUnitCommandData(const void* data, unsigned long size)
{
    return data != nullptr && size >= sizeof(_ZEUnitCommandData);
}
