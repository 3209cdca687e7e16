// The messaging family of the flat API: each function forwards its arguments unchanged to the message
// server (created on first use).
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"

void ZavexPostMessage(ZMessagePacket* packet)
try {
    if (packet)
        ZMessageServer::GetInstance().PostMessageA(*packet);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexPostGlobalMessage(ZMessage* message, ZObject* sender, float delay, ZMessagePriority priority,
                            const unsigned char* data, unsigned long size)
try {
    if (message)
        ZMessageServer::GetInstance().PostGlobalMessage(*message, sender, delay, priority, data, size);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexPostLocalMessage(ZMessage* message, ZObject* sender, ZObject* receiver, float delay,
                           ZMessagePriority priority, const unsigned char* data, unsigned long size)
try {
    if (message)
        ZMessageServer::GetInstance().PostLocalMessage(*message, sender, receiver, delay, priority, data, size);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexReleaseMessage(ZMessagePacket* packet)
try {
    ZMessageServer::GetInstance().ReleaseMessage(packet);
} catch (...) {
    ZApiFailure(__func__);
}

int ZavexMessagingInit(unsigned long size)
try {
    return ZMessageServer::GetInstance().Init(size);
} catch (...) {
    return ZApiFailure(__func__, 0);
}

void ZavexMessagingUninitialize()
try {
    ZMessageServer::GetInstance().Kill();
} catch (...) {
    ZApiFailure(__func__);
}
