#pragma once
// ZMessagePacket: one message on its way, as a receiver's HandleMessage reads it. A queued packet is a heap
// copy owned by the message server, and so is its attached data: a handler reads both during delivery and
// copies what it keeps (the server frees them afterwards).
//
// Attached data is a plain struct passed with its size (sizeof, never a literal); GetData checks the size
// before it copies the struct out, so a receiver never reads past what the sender attached.
#include "core/ZMessage.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class ZMessagePacket
{
public:
    // Every field zero (no data); posting fills them.
    ZMessagePacket() = default;

    // True and a copy of the attached struct when exactly sizeof(T) bytes are attached; false otherwise.
    template <class T> bool GetData(T& out) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "attached data is a plain struct");
        if (!Data || DataSize != sizeof(T))
            return false;
        std::memcpy(&out, Data, sizeof(T));
        return true;
    }

    ZMessage Message = {0, 0, 0};
    ZMessagePriority Priority = ZMP_LOW;
    uint32_t Local = 0;            // 1 local message, 0 global message
    uint32_t SenderID = 0;         // object id of the sender (0 when there was none)
    uint32_t ReceiverID = 0;       // object id of the receiver (local messages)
    float TimeStamp = 0.0f;        // the server clock when the packet was posted
    float Delay = 0.0f;            // seconds; exactly 0.0 means immediate
    float DueTime = 0.0f;          // TimeStamp + Delay, set for delayed packets
    unsigned char* Data = nullptr; // attached bytes, or null
    uint32_t DataSize = 0;         // number of attached bytes
};
