#pragma once
// ZMessage: the three 32-bit words of an engine message: the type, then two parameters whose meaning belongs
// to the type (unit orders carry the order priority in Param2; GUI messages pack a pointer position into
// Param1). A message carries no pointer: anything larger travels as the packet's attached data.
//
// ZMessagePriority: the delivery band of a queued message. A higher band is delivered first; within a band,
// messages are delivered in posting order.
#include <cstdint>

enum ZMessagePriority : int32_t
{
    ZMP_LOW = 0,
    ZMP_NORMAL = 1,
    ZMP_HIGH = 2,
};

class ZMessage
{
public:
    uint32_t Type;
    uint32_t Param1;
    uint32_t Param2;
};

static_assert(sizeof(ZMessage) == 12, "a message is three 32-bit words");
