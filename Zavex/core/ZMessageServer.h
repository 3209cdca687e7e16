#pragma once
// ZMessageServer: the one router of engine messages, a lazy singleton. It queues copies of posted packets
// in two lists and delivers them when the frame calls Update:
//   - the immediate list (delay exactly 0.0), ordered by band 2, 1, 0 and by posting order within a band;
//   - the delayed list (any other delay, negative ones included), ordered by due time = post time + delay,
//     equal due times in posting order.
// Update drains the immediate list (messages posted during that drain are delivered in the same call, a
// higher band first), then delivers the delayed messages that are due. A local message goes to the
// HandleMessage of the scene object whose object id is its receiver (dropped when there is none); a global
// message goes to the game server, except one sent by the game server itself, which is routed as a local one.
//
// Ownership: a queued packet and its attached data are the server's copies, so a sender may free its data
// right after posting. A packet leaves its list before its handler runs and is freed after the handler
// returns, so handlers may post and may reset the server. Attached data is a plain struct with its size;
// no pointer is ever carried in a 32-bit field. Main thread only; no locks.
#include "ZExport.h"
#include "core/ZMessage.h"
#include "core/ZSingleton.h"

#include <array>
#include <cstdint>
#include <list>
#include <type_traits>
#include <vector>

class IMessageRouting;
class ZMessagePacket;
class ZObject;

class ZAVEX_API ZMessageServer : public ZSingleton<ZMessageServer>
{
public:
    // The game server's object id: a global message from this sender is routed by its receiver id.
    static constexpr uint32_t GameServerID = 0xFFFFF100u;
    static constexpr uint32_t DefaultSize = 51200;

    // Empty lists, clock 0, then Init(DefaultSize).
    ZMessageServer();
    // Queued packets own heap copies; a copy of the server would free them twice.
    ZMessageServer(const ZMessageServer&) = delete;
    ZMessageServer& operator=(const ZMessageServer&) = delete;
    // Discards every queued packet with its data.
    ~ZMessageServer();

    // Sets the status to 0 and returns 1; the size is not used.
    int Init(unsigned long size);
    // Discards every queued packet with its data.
    void Kill();

    // Queues a copy of packet (and of its data) stamped with the server clock. Nothing is queued, and the
    // error log says why, for an immediate packet whose band is outside 0..2, a NaN delay, more than 2^32 - 1
    // attached bytes, or when a copy cannot be allocated.
    void PostMessageA(ZMessagePacket& packet);
    // A global message (to the game server) from sender (id 0 when null).
    void PostGlobalMessage(ZMessage& message, ZObject* sender, float delay, ZMessagePriority priority,
                           const unsigned char* data, unsigned long size);
    // A local message to receiver's HandleMessage; a null receiver queues nothing, a null sender gives id 0.
    void PostLocalMessage(ZMessage& message, ZObject* sender, ZObject* receiver, float delay, ZMessagePriority priority,
                          const unsigned char* data, unsigned long size);

    // The same with a struct attached with its own size.
    template <class T>
    void PostGlobalMessage(ZMessage& message, ZObject* sender, float delay, ZMessagePriority priority, const T& data)
    {
        static_assert(std::is_trivially_copyable_v<T>, "attached data is a plain struct");
        PostGlobalMessage(message, sender, delay, priority, reinterpret_cast<const unsigned char*>(&data), sizeof(T));
    }
    template <class T>
    void PostLocalMessage(ZMessage& message, ZObject* sender, ZObject* receiver, float delay, ZMessagePriority priority,
                          const T& data)
    {
        static_assert(std::is_trivially_copyable_v<T>, "attached data is a plain struct");
        PostLocalMessage(message, sender, receiver, delay, priority, reinterpret_cast<const unsigned char*>(&data),
                         sizeof(T));
    }

    // Advances the clock by seconds and delivers (see the banner).
    void Update(float seconds);
    // Both lists empty and no delivery under way.
    bool IsEmpty() const;
    // Discards every queued packet with its data; a packet being delivered is not touched.
    void ResetMessages();
    // Frees a packet made on the heap (new, data with new[]) and its data; null is ignored, and a packet
    // that is queued or being delivered is refused (the server frees those itself).
    void ReleaseMessage(ZMessagePacket* packet);

    float GetClock() const { return m_Clock; }
    int32_t GetStatus() const { return m_Status; }

    // Where delivered packets go (borrowed; installed by the facade when the library loads). Null: dropped.
    static void SetRouting(IMessageRouting* routing);

protected:
    // Takes packet out of the list that holds it (immediate when its delay is exactly 0, else delayed),
    // keeping the band tails right; frees packet and data when free is true.
    void DiscardMessage(ZMessagePacket* packet, bool free);
    // Hands packet to its receiver's HandleMessage (see the banner); the handler's result is not used.
    void SendMessageA(ZMessagePacket* packet);
    void StoreMsgAsImmediate(ZMessagePacket* packet);
    void StoreMsgAsDelayed(ZMessagePacket* packet);

private:
    using PacketList = std::list<ZMessagePacket*>;

    // Unlinks the first packet of the list, delivers it and frees it.
    void DeliverFront(PacketList& list);
    void UnlinkImmediate(PacketList::iterator position);
    static void FreePacket(ZMessagePacket* packet);

    PacketList m_Immediate;
    PacketList m_Delayed;
    int32_t m_Status;
    float m_Clock;
    // Position of the last immediate packet of band 0, 1 and 2; m_Immediate.end() when the band is empty.
    std::array<PacketList::iterator, 3> m_BandTail;
    // Packets whose handlers are running (deliveries may nest when a handler calls Update).
    std::vector<ZMessagePacket*> m_InDelivery;
};

template <> ZAVEX_API ZMessageServer* ZSingleton<ZMessageServer>::Instance;
