/*
 * Queues messages and delivers them to objects or to the game server. The post methods build a
 * packet, and PostMessageA clones it with its data, stamps it with the server clock and files it
 * as immediate, sorted by band, or delayed, sorted by due time. Update advances the clock and
 * takes packets from the front of both lists; SendMessageA hands each to the routing, which must
 * be set beforehand or the packet is dropped. The server owns a queued packet until it has been
 * delivered, discarded or reset.
 */
#include "core/ZMessageServer.h"

#include "core/ZLog.h"
#include "core/ZMessagePacket.h"
#include "core/ZObject.h"
#include "core/IMessageRouting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>

template <> ZAVEX_API ZMessageServer* ZSingleton<ZMessageServer>::Instance = nullptr;

namespace {
bool IsBand(int32_t priority)
{
    return priority >= ZMP_LOW && priority <= ZMP_HIGH;
}
} // namespace

ZMessageServer::ZMessageServer()
    : m_Status(-1)
    , m_Clock(0.0f)
{
    // m_BandTail holds the last immediate packet of each band; end() marks a band that has none.
    m_BandTail.fill(m_Immediate.end());
    Init(DefaultSize);
}

ZMessageServer::~ZMessageServer()
{
    ResetMessages();
}

int ZMessageServer::Init(unsigned long)
{
    m_Status = 0;
    return 1;
}

// Undelivered messages are dropped without reaching a handler.
void ZMessageServer::Kill()
{
    ResetMessages();
}

void ZMessageServer::PostMessageA(ZMessagePacket& packet)
{
    // A NaN due time is never reached, so at the front of the delayed list it would hold up every
    // packet behind it.
    if (std::isnan(packet.Delay)) {
        ZLog::ReportError("Message %u not posted: the delay is not a number", packet.Message.Type);
        return;
    }
    // Immediate packets are ordered by band; one outside the bands would have no place in the list.
    if (packet.Delay == 0.0f && !IsBand(packet.Priority)) {
        ZLog::ReportError("Message %u not posted: priority %d is not a band (0..2)", packet.Message.Type,
                          static_cast<int>(packet.Priority));
        return;
    }
    auto* copy = new (std::nothrow) ZMessagePacket(packet);
    if (!copy)
        return;
    copy->Data = nullptr;
    if (packet.Data) {
        // Non-null data of size 0 still gets a buffer, so the copy also has non-null Data.
        copy->Data = new (std::nothrow) unsigned char[packet.DataSize > 0 ? packet.DataSize : 1];
        if (!copy->Data) {
            // Never keep the caller's pointer: the server frees what its packets point at.
            ZLog::ReportError("Message %u not posted: no memory for %u bytes of data", packet.Message.Type,
                              packet.DataSize);
            delete copy;
            return;
        }
        std::memcpy(copy->Data, packet.Data, packet.DataSize);
    } else {
        copy->DataSize = 0;
    }
    copy->TimeStamp = m_Clock;
    copy->DueTime = 0.0f;
    // A negative delay counts as delayed, with a due time that already lies in the past.
    if (copy->Delay == 0.0f)
        StoreMsgAsImmediate(copy);
    else
        StoreMsgAsDelayed(copy);
}

void ZMessageServer::PostGlobalMessage(ZMessage& message, ZObject* sender, float delay, ZMessagePriority priority,
                                       const unsigned char* data, unsigned long size)
{
    // Checked before the cast below: where unsigned long has 64 bits, 4294967296 would become 0.
    if (size > std::numeric_limits<uint32_t>::max()) {
        ZLog::ReportError("Message %u not posted: %lu bytes of data", message.Type, size);
        return;
    }
    ZMessagePacket packet;
    packet.Message = message;
    packet.Priority = priority;
    packet.Local = 0;
    packet.SenderID = sender ? sender->GetObjID() : 0;
    packet.ReceiverID = 0;
    packet.Delay = delay;
    packet.Data = const_cast<unsigned char*>(data); // copied by PostMessageA, never written
    packet.DataSize = static_cast<uint32_t>(size);
    PostMessageA(packet);
}

void ZMessageServer::PostLocalMessage(ZMessage& message, ZObject* sender, ZObject* receiver, float delay,
                                      ZMessagePriority priority, const unsigned char* data, unsigned long size)
{
    if (!receiver) {
        ZLog::ReportError("Local message %u not posted: no receiver", message.Type);
        return;
    }
    if (size > std::numeric_limits<uint32_t>::max()) {
        ZLog::ReportError("Message %u not posted: %lu bytes of data", message.Type, size);
        return;
    }
    ZMessagePacket packet;
    packet.Message = message;
    packet.Priority = priority;
    packet.Local = 1;
    packet.SenderID = sender ? sender->GetObjID() : 0;
    // The id is kept, not the pointer, so the receiver may disappear before delivery; SendMessageA
    // then finds none and drops the message.
    packet.ReceiverID = receiver->GetObjID();
    packet.Delay = delay;
    packet.Data = const_cast<unsigned char*>(data); // copied by PostMessageA, never written
    packet.DataSize = static_cast<uint32_t>(size);
    PostMessageA(packet);
}

// With high H1 and normal N1 queued, a high H2 goes after H1, and a low L1 finds no low packet and
// goes after N1. The new packet then becomes the tail of its band.
void ZMessageServer::StoreMsgAsImmediate(ZMessagePacket* packet)
{
    const int band = packet->Priority;
    // After the last packet of the own band, else of the nearest higher band that has one, else in front.
    auto position = m_Immediate.begin();
    for (int b = band; b <= ZMP_HIGH; ++b) {
        if (m_BandTail[b] != m_Immediate.end()) {
            position = std::next(m_BandTail[b]);
            break;
        }
    }
    m_BandTail[band] = m_Immediate.insert(position, packet);
}

void ZMessageServer::StoreMsgAsDelayed(ZMessagePacket* packet)
{
    packet->DueTime = packet->TimeStamp + packet->Delay;
    // Strictly greater, so packets with equal due times keep their posting order.
    auto position = std::find_if(m_Delayed.begin(), m_Delayed.end(),
                                 [packet](const ZMessagePacket* queued) { return queued->DueTime > packet->DueTime; });
    m_Delayed.insert(position, packet);
}

void ZMessageServer::UnlinkImmediate(PacketList::iterator position)
{
    const int band = (*position)->Priority;
    // The tail must move before the erase, which invalidates the iterator. Bands are contiguous,
    // so if the packet in front has another band, this one was the last of its band.
    if (m_BandTail[band] == position) {
        if (position != m_Immediate.begin() && (*std::prev(position))->Priority == band)
            m_BandTail[band] = std::prev(position);
        else
            m_BandTail[band] = m_Immediate.end();
    }
    m_Immediate.erase(position);
}

// Delay tells which list to search. With free false the packet leaves the queue and the caller
// takes it over; ReleaseMessage can free it later.
void ZMessageServer::DiscardMessage(ZMessagePacket* packet, bool free)
{
    if (!packet)
        return;
    if (packet->Delay == 0.0f) {
        auto position = std::find(m_Immediate.begin(), m_Immediate.end(), packet);
        if (position != m_Immediate.end())
            UnlinkImmediate(position);
    } else {
        m_Delayed.remove(packet);
    }
    if (free)
        FreePacket(packet);
}

void ZMessageServer::Update(float seconds)
{
    m_Clock += seconds;
    // Tested anew after each delivery, so immediate packets posted by these handlers still go out
    // in this Update.
    while (!m_Immediate.empty())
        DeliverFront(m_Immediate);
    // Immediate packets posted by these handlers wait for the next Update.
    while (!m_Delayed.empty() && m_Delayed.front()->DueTime <= m_Clock)
        DeliverFront(m_Delayed);
}

void ZMessageServer::DeliverFront(PacketList& list)
{
    ZMessagePacket* packet = list.front();
    // Unlinked before the handler runs, so that a handler may post, reset or update without
    // meeting this packet in a list. m_InDelivery keeps it known to IsEmpty and ReleaseMessage
    // meanwhile.
    if (&list == &m_Immediate)
        UnlinkImmediate(m_Immediate.begin());
    else
        m_Delayed.pop_front();

    m_InDelivery.push_back(packet);
    SendMessageA(packet);
    m_InDelivery.erase(std::find(m_InDelivery.begin(), m_InDelivery.end(), packet));
    FreePacket(packet);
}

namespace {
// Borrowed: nothing here deletes it.
IMessageRouting* s_routing = nullptr;
} // namespace

void ZMessageServer::SetRouting(IMessageRouting* routing)
{
    s_routing = routing;
}

void ZMessageServer::SendMessageA(ZMessagePacket* packet)
{
    if (!s_routing)
        return;
    // Global messages go to the game server unless GameServerID itself sent them; the rest go to
    // the object named by ReceiverID.
    if (packet->Local == 0 && packet->SenderID != GameServerID) {
        s_routing->SendToGameServer(packet);
        return;
    }
    ZObject* receiver = s_routing->FindReceiver(packet->ReceiverID);
    if (!receiver)
        return;
    receiver->HandleMessage(packet);
    // The receiver may be gone after this call and must not be used again.
    receiver->Release();
}

// False inside a handler as well, since the packet being delivered counts.
bool ZMessageServer::IsEmpty() const
{
    return m_Immediate.empty() && m_Delayed.empty() && m_InDelivery.empty();
}

void ZMessageServer::ResetMessages()
{
    // Detach the lists first: freeing runs no handler, but the server must be consistent at every step.
    PacketList immediate;
    PacketList delayed;
    immediate.swap(m_Immediate);
    delayed.swap(m_Delayed);
    // The old tails point at nodes that now belong to the local lists. Packets in delivery are
    // left alone, because DeliverFront frees them.
    m_BandTail.fill(m_Immediate.end());
    for (ZMessagePacket* packet : immediate)
        FreePacket(packet);
    for (ZMessagePacket* packet : delayed)
        FreePacket(packet);
}

void ZMessageServer::ReleaseMessage(ZMessagePacket* packet)
{
    if (!packet)
        return;
    // Freeing a packet the server still holds would make it free the same memory a second time.
    const bool owned = std::find(m_Immediate.begin(), m_Immediate.end(), packet) != m_Immediate.end() ||
                       std::find(m_Delayed.begin(), m_Delayed.end(), packet) != m_Delayed.end() ||
                       std::find(m_InDelivery.begin(), m_InDelivery.end(), packet) != m_InDelivery.end();
    if (owned) {
        ZLog::ReportError("ReleaseMessage: message %u is still queued or being delivered", packet->Message.Type);
        return;
    }
    FreePacket(packet);
}

// The packet has no destructor that frees Data, so the bytes must go first. The packet must not be
// null.
void ZMessageServer::FreePacket(ZMessagePacket* packet)
{
    delete[] packet->Data;
    delete packet;
}
