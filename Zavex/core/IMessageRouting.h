#pragma once
// IMessageRouting: where the message server delivers: packets that are not local go to the game server,
// local ones to the scene object with the receiver's id. The facade installs the implementation when the
// library loads (ZMessageServer::SetRouting); without one, messages are dropped on delivery. Main thread only.
#include <cstdint>

class ZMessagePacket;
class ZObject;

class IMessageRouting
{
public:
    /* 0 */ virtual ~IMessageRouting() = default;

    // Hands a packet meant for the game server to it.
    /* 1 */ virtual void SendToGameServer(ZMessagePacket* packet) = 0;
    // The scene object with that object id, with one reference for the caller, or null.
    /* 2 */ virtual ZObject* FindReceiver(uint32_t id) = 0;
};
