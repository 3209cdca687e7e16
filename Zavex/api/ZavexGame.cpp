// The Game family of the flat API: the mission clock, the special-option timers and battle mode, and the
// small game state (level index, difficulty, menu flag).
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "render/ZGameState.h"
#include "api/ZPlayerProfileManager.h"
#include "sound/ZSound.h"
#include "core/ZClassFarm.h"
#include "units/ZSceneUnitServices.h"
#include "units/ZGameServer.h"
#include "core/ZClassIds.h"

namespace
{
constexpr float MaxClockStep = 3.0f;
constexpr float BattleCalmDown = 30.0f;
constexpr float BattleTail = 5.0f;

const char* const OptionSoundNames[ZSPECIAL_OPTION_COUNT] = {
    "AirStrike", "Artillery", "LaserBomb", "SatelliteReconnaissance",
    "SpecialForces", "Reinforcement", "IntelligenceActivity", "long_range_missile",
};

struct SpecialOptionTimer
{
    bool Active = false;
    float EndTime = 0.0f;
    ZSound* Sound = nullptr; // one reference held while the effect runs
};

// The mission clock and the timers that run on it. The time of the latest battle event is the game
// server's LastAttackTime.
struct GameClock
{
    float Clock = 0.0f;
    float LastStep = 1.0f;
    SpecialOptionTimer Options[ZSPECIAL_OPTION_COUNT];
    float TargetX = 0.0f;
    float TargetZ = 0.0f;
    bool InBattle = false;
    float BattleStart = 0.0f;
    float BattleEnd = 0.0f;
    bool BattleJustEnded = false;
};

GameClock g_game;
int32_t g_currentPlayerDifficulty = 1;
bool g_menuActive = false;

bool IsOption(ZSPECIAL_OPTION option)
{
    return option >= 0 && option < ZSPECIAL_OPTION_COUNT;
}

void ReleaseOptionSound(SpecialOptionTimer& option)
{
    if (option.Sound) {
        ZSound* sound = option.Sound;
        option.Sound = nullptr;
        sound->Release();
    }
}
} // namespace

long ZavexGameUpdate(float dt)
try {
    if (dt > MaxClockStep)
        return 0;
    if (dt < 0.0f) {
        g_game.Clock = 0.0f;
        for (SpecialOptionTimer& option : g_game.Options) {
            ReleaseOptionSound(option);
            option.EndTime = 0.0f;
            option.Active = false;
        }
        g_game.InBattle = false;
        g_game.BattleStart = 0.0f;
        g_game.BattleEnd = 0.0f;
        g_game.BattleJustEnded = false;
        ZGameServer::LastAttackTime = 0.0f;
    } else {
        g_game.Clock += dt;
    }
    g_game.LastStep = dt;
    // Units read the game clock and the track switch through their services.
    ZSceneUnitServices::GetDefault().SetGameTime(g_game.Clock);
    ZSceneUnitServices::GetDefault().SetTrackRender(ZavexGetTrackRender());
    ZSceneUnitServices::GetDefault().SetBattleModeHandler(&ZavexGameStartBattleMode);
    if (!g_game.InBattle)
        g_game.BattleStart = g_game.Clock;

    for (SpecialOptionTimer& option : g_game.Options) {
        if (!option.Active || !(option.EndTime < g_game.Clock))
            continue;
        if (option.Sound)
            ZavexSoundStopPlayingSound(option.Sound);
        ReleaseOptionSound(option);
        option.Active = false;
    }
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

float ZavexGameGetTimeElapsed()
try {
    return g_game.Clock;
} catch (...) {
    return ZApiFailure(__func__, 0.0f);
}

long ZavexGameEnableSpecialOption(ZSPECIAL_OPTION option, float duration)
try {
    if (!IsOption(option))
        return 0;
    SpecialOptionTimer& timer = g_game.Options[option];
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_SOUND, OptionSoundNames[option]);
    ZSound* sound = object && object->GetClassID() == ZCLSID_SOUND ? static_cast<ZSound*>(object) : nullptr;
    if (object && !sound)
        object->Release();
    ReleaseOptionSound(timer);
    timer.Sound = sound;
    timer.Active = true;
    timer.EndTime = g_game.Clock + duration;
    if (sound && !ZavexSoundIsPlayingSound(sound))
        ZavexSoundPlaySound(sound, false);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexGameIsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining)
try {
    if (!IsOption(option))
        return false;
    const SpecialOptionTimer& timer = g_game.Options[option];
    if (remaining)
        *remaining = timer.EndTime - g_game.Clock;
    return timer.Active;
} catch (...) {
    return ZApiFailure(__func__, false);
}

void ZavexGameGetSpecialOptionCoordinates(float* x, float* z)
try {
    if (x)
        *x = g_game.TargetX;
    if (z)
        *z = g_game.TargetZ;
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexGameStartBattleMode()
try {
    ZGameServer::LastAttackTime = g_game.Clock;
    if (!g_game.InBattle) {
        g_game.InBattle = true;
        g_game.BattleStart = g_game.Clock;
    }
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexGameEndBattleMode()
try {
    if (!g_game.InBattle)
        return;
    g_game.InBattle = false;
    g_game.BattleStart = 0.0f;
    g_game.BattleEnd = g_game.Clock;
    g_game.BattleJustEnded = true;
} catch (...) {
    ZApiFailure(__func__);
}

float ZavexGameGetBattleModeStart()
try {
    if (g_game.InBattle && g_game.Clock - ZGameServer::LastAttackTime > BattleCalmDown)
        ZavexGameEndBattleMode();
    if (g_game.BattleJustEnded) {
        const float sinceEnd = g_game.Clock - g_game.BattleEnd;
        if (sinceEnd <= BattleTail)
            return BattleTail - sinceEnd;
        g_game.BattleEnd = 0.0f;
        g_game.BattleJustEnded = false;
    }
    return g_game.InBattle ? g_game.Clock - g_game.BattleStart : 0.0f;
} catch (...) {
    return ZApiFailure(__func__, 0.0f);
}

bool ZavexGameIsMenuActive()
try {
    return g_menuActive;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGameMenuActivate(bool active)
try {
    g_menuActive = active;
    return active;
} catch (...) {
    return ZApiFailure(__func__, false);
}

int ZavexGameGetLevelIndex()
try {
    return LevelIndex;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

int ZavexGameSetLevelIndex(int index)
try {
    LevelIndex = index;
    return index;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexGameGetCurrentPlayerDifficulty()
try {
    return static_cast<unsigned long>(g_currentPlayerDifficulty);
} catch (...) {
    return ZApiFailure(__func__, 0);
}

void ZavexGameSetCurrentPlayerDifficulty(unsigned long difficulty)
try {
    if (difficulty >= 1 && difficulty <= 3)
        g_currentPlayerDifficulty = static_cast<int32_t>(difficulty);
} catch (...) {
    ZApiFailure(__func__);
}

int ZavexGameGetSkillLevel()
try {
    ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
    return profiles->GetPlayerDifficulty(profiles->GetDefaultPlayer());
} catch (...) {
    return ZApiFailure(__func__, 0);
}
