#include "api/ZGameHost.h"
#include "api/Zavex.h"

#include "api/ZavexAPI.h"

unsigned long ZGameHost::GetScreenWidth() const
{
    return ZavexGetScreenWidth();
}

unsigned long ZGameHost::GetScreenHeight() const
{
    return ZavexGetScreenHeight();
}

unsigned long ZGameHost::GetShadowMapSize() const
{
    return ZavexGetShadowMapSize();
}

bool ZGameHost::GetShadowMapFiltering() const
{
    return ZavexGetShadowMapFiltering();
}

ZViewport* ZGameHost::GetActiveViewport() const
{
    return Zavex::GetInstance().GetActiveViewport();
}

ZPluginManager* ZGameHost::GetPluginManager() const
{
    return Zavex::GetInstance().GetPluginManager();
}

long ZGameHost::UpdateShadowMap()
{
    return ZavexShadowMapUpdate();
}

bool ZGameHost::IsPlaying() const
{
    return Zavex::GetInstance().IsPlaying();
}

bool ZGameHost::IsMenuActive() const
{
    return ZavexGameIsMenuActive();
}

float ZGameHost::GetTimeElapsed() const
{
    return ZavexGameGetTimeElapsed();
}

long ZGameHost::UpdateGame(float dt)
{
    return ZavexGameUpdate(dt);
}

float ZGameHost::GetBattleModeStart()
{
    return ZavexGameGetBattleModeStart();
}

bool ZGameHost::IsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining) const
{
    return ZavexGameIsSpecialOptionEnabled(option, remaining);
}

void ZGameHost::GetSpecialOptionCoordinates(float* x, float* z) const
{
    ZavexGameGetSpecialOptionCoordinates(x, z);
}

long ZGameHost::EnableSpecialOptions(ZSPECIAL_OPTION option)
{
    return ZavexSpecialOptionsEnable(option);
}

long ZGameHost::SetWeather(char* name)
{
    return ZavexSetWeather(name);
}

uint32_t ZGameHost::GetWeather() const
{
    return Zavex::GetInstance().GetWeather();
}

unsigned long ZGameHost::GetCurrentPlayerDifficulty() const
{
    return ZavexGameGetCurrentPlayerDifficulty();
}

int ZGameHost::GetSkillLevel() const
{
    return ZavexGameGetSkillLevel();
}

ZPlayer* ZGameHost::GetActivePlayer() const
{
    ZPlayer* player = nullptr;
    return ZavexGPGetActivePlayer(&player) == 0 ? player : nullptr;
}

long ZGameHost::ActivatePlayer(const char* name, unsigned long side)
{
    return ZavexGPActivatePlayer(name, side);
}
