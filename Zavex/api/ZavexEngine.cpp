// The Engine family of the flat API and the facade's flags reached from C: each function fetches the
// facade (creating it on first use) and forwards to one member.
#include "api/ZavexAPI.h"

#include "api/Zavex.h"
#include "render/ZSceneManager.h"
#include "world/ZMap.h"

long ZavexEnginePlayingStatus(bool playing)
{
    Zavex::GetInstance().SetPlaying(playing);
    return 0;
}

float ZavexEngineGetMapHeight(float x, float z)
{
    ZMap* map = ZSceneManager::GetInstance().GetMap();
    return map ? map->GetHeight(x, z) : 0.0f;
}

void ZavexEnginePlayParticleSystem()
{
    // Acts on a selected particle system; the facade selects none yet.
}

long ZavexShadowMapUpdate()
{
    return Zavex::GetInstance().ShadowMapUpdate();
}

long ZavexSpecialOptionsEnable(ZSPECIAL_OPTION option)
{
    return Zavex::GetInstance().SpecialOptionsEnable(option);
}

long ZavexSpecialOptionsDisable(ZSPECIAL_OPTION option)
{
    return Zavex::GetInstance().SpecialOptionsDisable(option);
}

long ZavexSpecialOptionsDisableAll()
{
    return Zavex::GetInstance().SpecialOptionsDisableAll();
}

bool ZavexSpecialOptionsIsEnabled(ZSPECIAL_OPTION option)
{
    return Zavex::GetInstance().IsSpecialOptionEnabled(option);
}

long ZavexSetWeather(char* name)
{
    return Zavex::GetInstance().SetWeather(name);
}
