/*
 * Passes packets and id lookups on to two services; a null server drops the packet, a null scene
 * yields no receiver.
 */
#include "api/ZMessageRouting.h"

#include "scene/ZSceneManager.h"
#include "units/ZGameServer.h"

void ZMessageRouting::SendToGameServer(ZMessagePacket* packet)
{
    if (ZGameServer* server = ZGameServer::GetInstancePtr())
        server->HandleMessage(packet);
}

ZObject* ZMessageRouting::FindReceiver(uint32_t id)
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    return scene ? scene->GetObjectA(id) : nullptr;
}
