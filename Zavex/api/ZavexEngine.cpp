// The Engine family of the flat API and the facade's flags reached from C: each function fetches the
// facade (creating it on first use) and forwards to one member.
#include "api/ZavexAPI.h"

#include "api/Zavex.h"

long ZavexEngineLoadLevel(char*)
{
    // A level needs the geometry plug-ins, the scene and the path thread, which the facade brings up with
    // the engine; until then nothing is loaded.
    return 0;
}

long ZavexEnginePlayingStatus(bool playing)
{
    Zavex::GetInstance().SetPlaying(playing);
    return 0;
}

float ZavexEngineGetMapHeight(float, float)
{
    return 0.0f; // no map is loaded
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
