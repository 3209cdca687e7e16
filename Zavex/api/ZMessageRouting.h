#pragma once
// ZMessageRouting: the message server's deliveries (IMessageRouting): non-local packets to the game server,
// local ones to the scene manager's object of that id (both services are created on first use, as the
// message server always did). Installed by ZEngineWiring when the library loads.
#include "core/IMessageRouting.h"

class ZMessageRouting : public IMessageRouting
{
public:
    void SendToGameServer(ZMessagePacket* packet) override;
    ZObject* FindReceiver(uint32_t id) override;
};
