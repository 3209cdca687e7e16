#pragma once
// ZDynamicMapTile: one tile of a dynamic obstacle map, and an entity's own tile information.
//
// Occupancy word:
//   bits 0-19   object counter of the occupant (its object id >> 12)
//   bits 20-22  player index of the occupant (object id bits 9-11); 0: no unit or object on the tile
//   bit  23, 24 unit flags copied from the occupant: bit 23 set with bit 24 clear does not stop other units
//   bit  25-31  copied from the occupant's information word, except bit 26
//   bit  26     static obstacle (a blocked terrain tile); kept when the occupant changes
// Occupant: the entity on the tile (borrowed).
//
// The path thread reads tiles while the main thread writes them, so both parts are atomics accessed with
// relaxed order: each word is read and written whole, and a reader may see the word of one occupant with
// the pointer of the previous one. Readers therefore treat a null occupant as "no occupant".
#include "ZExport.h"
#include "core/ZObjectID.h"

#include <atomic>
#include <cstdint>

class ZEntity;

class ZAVEX_API ZDynamicMapTile
{
public:
    static constexpr uint32_t CounterMask = 0x000FFFFFu;
    static constexpr uint32_t PlayerShift = 20;
    static constexpr uint32_t PlayerMask = 0x7u << PlayerShift;
    static constexpr uint32_t OwnerMask = CounterMask | PlayerMask; // who holds the tile
    static constexpr uint32_t Moving = 1u << 23;
    static constexpr uint32_t Waiting = 1u << 24;
    static constexpr uint32_t Searching = 1u << 25; // the unit waits for a path
    static constexpr uint32_t StaticObstacle = 1u << 26;
    static constexpr uint32_t UnitBits = 0xFF800000u; // bits 23-31

    ZDynamicMapTile() = default;
    ZDynamicMapTile(uint32_t word, ZEntity* occupant)
        : m_Word(word)
        , m_Occupant(occupant)
    {}
    ZDynamicMapTile(const ZDynamicMapTile& other)
        : m_Word(other.GetWord())
        , m_Occupant(other.GetOccupant())
    {}
    ZDynamicMapTile& operator=(const ZDynamicMapTile& other)
    {
        SetWord(other.GetWord());
        SetOccupant(other.GetOccupant());
        return *this;
    }

    uint32_t GetWord() const { return m_Word.load(std::memory_order_relaxed); }
    void SetWord(uint32_t word) { m_Word.store(word, std::memory_order_relaxed); }
    // Atomic read-modify-write of bits of the word (unit flags changed from either thread).
    void EnableBits(uint32_t mask) { m_Word.fetch_or(mask, std::memory_order_relaxed); }
    void DisableBits(uint32_t mask) { m_Word.fetch_and(~mask, std::memory_order_relaxed); }
    // The entity on the tile (borrowed), or null.
    // Release/acquire: the path thread reads the occupant's fields, so they must be visible once the pointer is.
    ZEntity* GetOccupant() const { return m_Occupant.load(std::memory_order_acquire); }
    void SetOccupant(ZEntity* occupant) { m_Occupant.store(occupant, std::memory_order_release); }

    static uint32_t CounterOf(uint32_t word) { return word & CounterMask; }
    static uint32_t PlayerOf(uint32_t word) { return (word & PlayerMask) >> PlayerShift; }
    static bool IsStatic(uint32_t word) { return (word & StaticObstacle) != 0; }
    // A unit on the move that other units need not wait for: bit 23 set, bit 24 clear.
    static bool IsPassing(uint32_t word) { return (word & (Moving | Waiting)) == Moving; }
    // The owner part (player index and counter) that the map writes for an object id.
    static uint32_t OwnerOf(uint32_t objectId)
    {
        return (ZObjectID::PlayerOf(objectId) << PlayerShift) | (ZObjectID::CounterOf(objectId) & CounterMask);
    }

private:
    std::atomic<uint32_t> m_Word{0};
    std::atomic<ZEntity*> m_Occupant{nullptr};
};
