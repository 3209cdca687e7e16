#pragma once
// ZObjectID: the fields of an object id. Bits 0-8 hold the class id, bits 9-11 the unique id of the player
// the object belongs to (0-7), bits 12-31 a counter that tells apart the objects of one class and player.
// Every place that reads or makes an id goes through these; nothing decodes the bits by hand.
#include <cstdint>

struct ZObjectID
{
    static constexpr uint32_t ClassBits = 0x1FFu;
    static constexpr uint32_t PlayerBits = 0xE00u;
    static constexpr int PlayerShift = 9;
    static constexpr int CounterShift = 12;

    // The class id of the object.
    static constexpr uint32_t ClassOf(uint32_t id) { return id & ClassBits; }
    // The unique id of the object's player.
    static constexpr uint32_t PlayerOf(uint32_t id) { return (id & PlayerBits) >> PlayerShift; }
    // The object's number within its class and player.
    static constexpr uint32_t CounterOf(uint32_t id) { return id >> CounterShift; }
    // The id of those fields; each is cut to its width.
    static constexpr uint32_t Make(uint32_t counter, uint32_t player, uint32_t classId)
    {
        return (counter << CounterShift) | ((player << PlayerShift) & PlayerBits) | (classId & ClassBits);
    }
};
