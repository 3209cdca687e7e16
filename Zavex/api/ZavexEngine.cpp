// The Engine family of the flat API and the facade's flags reached from C: each function fetches the
// facade (creating it on first use) and forwards to one member.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "api/Zavex.h"
#include "scene/ZSceneManager.h"
#include "world/ZMap.h"
#include "core/ZClassIds.h"
#include "core/ZObject.h"
#include "render/ZParticleSystem.h"

// Guards each call with a function try block, so a C++ exception ends here as a failure value
// passed through ZApiFailure instead of leaving through the flat API. Option, shadow and weather
// calls hand back the facade's own result, while the playing status answers 0 whenever nothing is
// thrown. The map height comes from the scene manager, and particle playing acts on whatever
// object the facade has selected.
long ZavexEnginePlayingStatus(bool playing)
try {
    Zavex::GetInstance().SetPlaying(playing);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

float ZavexEngineGetMapHeight(float x, float z)
try {
    ZMap* map = ZSceneManager::GetInstance().GetMap();
    // Without a map the height is 0, the same answer as ground that really lies at 0.
    return map ? map->GetHeight(x, z) : 0.0f;
} catch (...) {
    return ZApiFailure(__func__, 0.0f);
}

void ZavexEnginePlayParticleSystem()
try {
    ZObject* selected = nullptr;
    Zavex::GetInstance().GetSelectedObj(&selected);
    // The class id is compared first, and the cast then confirms the type; any other selection is
    // left alone.
    if (selected && selected->GetClassID() == ZCLSID_PARTICLE_SYSTEM)
        if (auto* system = dynamic_cast<ZParticleSystem*>(selected))
            system->Play(true);
} catch (...) {
    ZApiFailure(__func__);
}

long ZavexShadowMapUpdate()
try {
    return Zavex::GetInstance().ShadowMapUpdate();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexSpecialOptionsEnable(ZSPECIAL_OPTION option)
try {
    return Zavex::GetInstance().SpecialOptionsEnable(option);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexSpecialOptionsDisable(ZSPECIAL_OPTION option)
try {
    return Zavex::GetInstance().SpecialOptionsDisable(option);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexSpecialOptionsDisableAll()
try {
    return Zavex::GetInstance().SpecialOptionsDisableAll();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexSpecialOptionsIsEnabled(ZSPECIAL_OPTION option)
try {
    return Zavex::GetInstance().IsSpecialOptionEnabled(option);
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexSetWeather(char* name)
try {
    return Zavex::GetInstance().SetWeather(name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
