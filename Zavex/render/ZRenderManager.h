#pragma once
// ZRenderManager: an exported render queue that nothing uses. Its tables are exported data only; queuing and
// drawing do nothing, and Clear only resets the buffer count.
#include "ZExport.h"

#include <cstdint>

class ZAVEX_API ZRenderManager
{
public:
    static constexpr int MaxBuffers = 64;

    // Both do nothing.
    static void AddRenderQueue(void* vertexBuffer, void* indexBuffer, int32_t vertexCount, int32_t triangleCount);
    static void RenderQueued();
    // CurrBuffers = 0.
    static void Clear();

    static void* VertexBuffers[MaxBuffers];
    static void* IndexBuffers[MaxBuffers];
    static int32_t NumV[MaxBuffers];
    static int32_t NumT[MaxBuffers];
    static int32_t NodeCount;
    static int32_t CurrBuffers;
};
