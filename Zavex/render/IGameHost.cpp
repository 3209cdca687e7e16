/*
 * Keeps one borrowed host pointer for the process and defines the neutral answers used while it is
 * null. A host overrides the methods one by one, so a method it leaves out still gives the neutral
 * answer.
 */
#include "render/IGameHost.h"

#include "ZWinTypes.h"

namespace {
IGameHost* s_host = nullptr;
} // namespace

IGameHost::~IGameHost() = default;

unsigned long IGameHost::GetScreenWidth() const
{
    return 0;
}

unsigned long IGameHost::GetScreenHeight() const
{
    return 0;
}

unsigned long IGameHost::GetShadowMapSize() const
{
    return 0;
}

bool IGameHost::GetShadowMapFiltering() const
{
    return false;
}

ZViewport* IGameHost::GetActiveViewport() const
{
    return nullptr;
}

ZPluginManager* IGameHost::GetPluginManager() const
{
    return nullptr;
}

long IGameHost::UpdateShadowMap()
{
    return E_FAIL;
}

bool IGameHost::IsMenuActive() const
{
    return false;
}

bool IGameHost::IsSpecialOptionEnabled(ZSPECIAL_OPTION, float* remaining) const
{
    // The caller may pass null when it wants only the flag.
    if (remaining)
        *remaining = 0.0f;
    return false;
}

void IGameHost::GetSpecialOptionCoordinates(float* x, float* z) const
{
    if (x)
        *x = 0.0f;
    if (z)
        *z = 0.0f;
}

uint32_t IGameHost::GetWeather() const
{
    return 0;
}

void ZSetGameHost(IGameHost* host)
{
    s_host = host;
}

IGameHost& ZGetGameHost()
{
    // Created on the first call and shared by all callers.
    static IGameHost none;
    return s_host ? *s_host : none;
}
