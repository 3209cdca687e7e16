// The messaging family of the flat API: each function forwards its arguments unchanged to the message
// server (created on first use).
#include "api/ZavexAPI.h"

#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"

void ZavexPostMessage(ZMessagePacket* packet)
{
    if (packet)
        ZMessageServer::GetInstance().PostMessageA(*packet);
}

void ZavexPostGlobalMessage(ZMessage* message, ZObject* sender, float delay, ZMessagePriority priority,
                            const unsigned char* data, unsigned long size)
{
    if (message)
        ZMessageServer::GetInstance().PostGlobalMessage(*message, sender, delay, priority, data, size);
}

void ZavexPostLocalMessage(ZMessage* message, ZObject* sender, ZObject* receiver, float delay,
                           ZMessagePriority priority, const unsigned char* data, unsigned long size)
{
    if (message)
        ZMessageServer::GetInstance().PostLocalMessage(*message, sender, receiver, delay, priority, data, size);
}

void ZavexReleaseMessage(ZMessagePacket* packet)
{
    ZMessageServer::GetInstance().ReleaseMessage(packet);
}

void ZavexMessagingUninitialize()
{
    ZMessageServer::GetInstance().Kill();
}
