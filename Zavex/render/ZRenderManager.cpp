/*
 * Defines zero-filled tables and stub queue calls, so arguments passed to AddRenderQueue are
 * dropped.
 */
#include "render/ZRenderManager.h"

void* ZRenderManager::VertexBuffers[ZRenderManager::MaxBuffers] = {};
void* ZRenderManager::IndexBuffers[ZRenderManager::MaxBuffers] = {};
int32_t ZRenderManager::NumV[ZRenderManager::MaxBuffers] = {};
int32_t ZRenderManager::NumT[ZRenderManager::MaxBuffers] = {};
int32_t ZRenderManager::NodeCount = 0;
int32_t ZRenderManager::CurrBuffers = 0;

void ZRenderManager::AddRenderQueue(void* /*vertexBuffer*/, void* /*indexBuffer*/, int32_t /*vertexCount*/,
                                    int32_t /*triangleCount*/)
{}

void ZRenderManager::RenderQueued() {}

void ZRenderManager::Clear()
{
    // Buffer handles, their counts and NodeCount keep their values; no buffer is released here.
    CurrBuffers = 0;
}
