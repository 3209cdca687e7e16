// The Game family of the flat API: the mission clock, the special-option timers and battle mode, and the
// small game state (level index, difficulty, menu flag).
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"
#include "api/ZGameClock.h"

#include "render/ZGameState.h"
#include "api/Zavex.h"
#include "api/ZPlayerProfileManager.h"
#include "sound/ZSound.h"
#include "core/ZClassFarm.h"
#include "core/ZMessageServer.h"
#include "gui/ZGUI.h"
#include "scene/ZSceneManager.h"
#include "render/ZTexture.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "scene/ZSceneUnitServices.h"
#include "units/ZGameServer.h"
#include "units/ZUnitTypes.h"
#include "world/ZMap.h"
#include "core/ZClassIds.h"

namespace {
// A longer step is dropped and not shortened: 3.0 still moves the clock, while 3.5 leaves it where
// it was.
constexpr float MaxClockStep = 3.0f;
// Clock time without an attack after which a battle counts as over, applied when
// ZavexGameGetBattleModeStart is called.
constexpr float BattleCalmDown = 30.0f;
constexpr float BattleTail = 5.0f;

// Indexed by ZSPECIAL_OPTION, so the rows must keep the order of the enum; each string is also the
// name under which the sound is looked up in the class farm.
const char* const OptionSoundNames[ZSPECIAL_OPTION_COUNT] = {
    "AirStrike",
    "Artillery",
    "LaserBomb",
    "SatelliteReconnaissance",
    "CommandoTeam",
    "Reinforcement",
    "IntelligenceActivity",
    "long_range_missile",
};

// The picture under the pointer while a strike waits for its target; null for the immediate options.
const char* const OptionDecalNames[ZSPECIAL_OPTION_COUNT] = {
    "Decals/AirStrike.dds",
    "Decals/AtrilleryStrike.dds",
    "Decals/LaserBomb.dds",
    "Decals/SatelliteReconnaissance.dds",
    nullptr,
    nullptr,
    nullptr,
    "Decals/LongRangeMissile.dds",
};
constexpr float StrikeDuration = 23.0f;
constexpr float ReconnaissanceDuration = 60.0f;
// For special forces and reinforcements the duration is a delay: the units are called when it runs
// out, not when it starts.
constexpr float SpecialForcesDuration = 10.0f;
constexpr float ReinforcementDuration = 15.0f;
constexpr float IntelligenceDuration = 60.0f;

struct SpecialOptionTimer
{
    bool Active = false;
    // A point on the mission clock, not a time left: an effect of 23 started at 100 stores 123. It
    // keeps its value after the effect has ended.
    float EndTime = 0.0f;
    ZSound* Sound = nullptr; // one reference held while the effect runs
};

// The mission clock and the timers that run on it. The time of the latest battle event is the game
// server's LastAttackTime.
struct GameClock
{
    // The sum of the accepted steps; only a negative step in ZavexGameUpdate sets it back to zero.
    float Clock = 0.0f;
    float LastStep = 1.0f;
    SpecialOptionTimer Options[ZSPECIAL_OPTION_COUNT];
    float TargetX = 0.0f;
    float TargetZ = 0.0f;
    bool InBattle = false;
    float BattleStart = 0.0f;
    float BattleEnd = 0.0f;
    // Set when a battle ends and cleared by the first query after the tail has passed.
    bool BattleJustEnded = false;
    ZSPECIAL_OPTION Armed = ZSPECIAL_OPTION_NONE; // waits for its target click
    ZObject* TargetingDecal = nullptr;            // a texture (class id 19), one reference
};

GameClock g_game;
int32_t g_currentPlayerDifficulty = 1;
bool g_menuActive = false;

// Guards the arrays indexed by option; callers test with it before they touch a timer or a name
// table.
bool IsOption(ZSPECIAL_OPTION option)
{
    return option >= 0 && option < ZSPECIAL_OPTION_COUNT;
}

void ForgetTargetingDecal()
{
    // The field is cleared before the Release, so anything that runs during the release already
    // finds no decal.
    if (ZObject* decal = g_game.TargetingDecal) {
        g_game.TargetingDecal = nullptr;
        decal->Release();
    }
}

void DisableOption(ZSPECIAL_OPTION option)
{
    if (Zavex* facade = Zavex::FindInstance())
        facade->SpecialOptionsDisable(option);
}

// Special forces and reinforcement start at once while the level still grants them.
bool IsOptionAvailable(ZSPECIAL_OPTION option)
{
    const Zavex* facade = Zavex::FindInstance();
    return facade && facade->IsSpecialOptionEnabled(option);
}

// Only gives the reference back; stopping the sound is a separate step that must come first, while
// the pointer is still held.
void ReleaseOptionSound(SpecialOptionTimer& option)
{
    if (option.Sound) {
        ZSound* sound = option.Sound;
        option.Sound = nullptr;
        sound->Release();
    }
}
} // namespace

// May be negative: after a reset it returns the negative step that caused it.
float ZGameLastStep()
{
    return g_game.LastStep;
}

// Advances the clock, passes the time to the units' services and ends the effects that have run
// out. A negative step starts a new mission clock: time, timers and battle state return to zero.
long ZavexGameUpdate(float dt)
try {
    // Returns before anything is changed, so a rejected step neither ends an effect nor replaces
    // the last step.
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
        // This time is measured on the same clock, so it has to go back to zero with it.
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

    for (int i = 0; i < ZSPECIAL_OPTION_COUNT; ++i) {
        SpecialOptionTimer& option = g_game.Options[i];
        // The comparison is strict: with an end time of 123 the effect still runs at exactly 123
        // and ends in the first update beyond it.
        if (!option.Active || !(option.EndTime < g_game.Clock))
            continue;
        // Must precede ReleaseOptionSound below, which clears the pointer that this call needs.
        if (option.Sound)
            ZavexSoundStopPlayingSound(option.Sound);
        // The special forces and the reinforcements arrive when their countdown ends.
        if (i == Reinforcement || i == Special_forces)
            if (ZSceneManager* scene = ZSceneManager::FindInstance())
                scene->CallReinforcement(0.0f, 0.0f);
        ReleaseOptionSound(option);
        ForgetTargetingDecal();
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

// Starting an effect that already runs restarts it: the end is counted from now and not added to
// the time left. Begun at 100 for 23 and again at 110, it ends at 133.
long ZavexGameEnableSpecialOption(ZSPECIAL_OPTION option, float duration)
try {
    if (!IsOption(option))
        return 0;
    SpecialOptionTimer& timer = g_game.Options[option];
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_SOUND, OptionSoundNames[option]);
    ZSound* sound = object && object->GetClassID() == ZCLSID_SOUND ? static_cast<ZSound*>(object) : nullptr;
    if (object && !sound)
        object->Release();
    // The new sound is fetched before the old reference is dropped; when both are the same object,
    // it keeps at least one reference throughout.
    ReleaseOptionSound(timer);
    timer.Sound = sound;
    timer.Active = true;
    timer.EndTime = g_game.Clock + duration;
    // A sound that is still playing is left to go on, so a restart does not begin it a second
    // time.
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
    // Written for inactive options too and can be negative: an end of 123 read at 130 gives -7.
    // Rely on the return value, not on this number. For an invalid option it is not written.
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

// Options take one of three ways: special forces and reinforcements start at once if still
// granted, intelligence starts without that test, and the others only arm themselves and wait for
// ZavexGameStartInitiatedSpecialOption to bring a target.
long ZavexGameInitiateSpecialOption(ZSPECIAL_OPTION option)
try {
    if (!IsOption(option))
        return 0;
    switch (option) {
    case Special_forces:
    case Reinforcement:
        if (IsOptionAvailable(option)) {
            ZavexGameEnableSpecialOption(option,
                                         option == Special_forces ? SpecialForcesDuration : ReinforcementDuration);
            // Withdraws the grant once the countdown has begun, so a second request finds the
            // option unavailable.
            DisableOption(option);
        }
        break;
    case IntelligenceActivity:
        ZavexGameEnableSpecialOption(option, IntelligenceDuration);
        // Armed as well, so a later target click can send this option's entity an order; the
        // switch there has no case for it, so its timer is not restarted.
        g_game.Armed = option;
        break;
    default: {
        ZObject* decal = ZClassFarm::GetInstance().GetObjectA(19, OptionDecalNames[option]);
        // Dropped only after the new decal was fetched, so choosing the same option twice does not
        // release the texture in between.
        ForgetTargetingDecal();
        g_game.TargetingDecal = decal;
        g_game.Armed = option;
        ZGUI::SpecialOption = option;
        break;
    }
    }
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// Second half of a targeted option: it stores the point, ends the targeting display, orders the
// option's entity to strike and then starts the timer. The timer starts even when the scene has no
// entity for the option.
void ZavexGameStartInitiatedSpecialOption(float x, float z)
try {
    g_game.TargetX = x;
    g_game.TargetZ = z;
    ForgetTargetingDecal();
    ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
    const ZSPECIAL_OPTION option = g_game.Armed;

    // The entity that carries the strike out (a missile, a battery, an aircraft) is ordered to attack the
    // ground point, as the player orders a unit.
    ZSceneManager* scene = IsOption(option) ? ZSceneManager::GetInstancePtr() : nullptr;
    if (ZEntity* entity = scene ? scene->GetSpecialOption(option) : nullptr) {
        entity->Update(0.0f, nullptr);
        const ZMap* map = scene->GetMap();
        // The ground height at the target completes the point; without a map the height is 0.
        _ZEUnitCommandData record(nullptr, ZVector3(x, map ? map->GetHeight(x, z) : 0.0f, z));
        ZMessage strike{ZUM_STRIKE, 0, ZFSMP_ORDER};
        ZMessageServer::GetInstance().PostLocalMessage(strike, entity, entity, 0.0f, ZMP_LOW, record);
    }

    switch (option) {
    case AirStrike:
    case Artillery:
    case LaserBomb:
    case long_range_missile:
        ZavexGameEnableSpecialOption(option, StrikeDuration);
        ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
        DisableOption(option);
        break;
    case SatelliteReconnaissance:
        ZavexGameEnableSpecialOption(option, ReconnaissanceDuration);
        DisableOption(option);
        break;
    default:
        break;
    }
} catch (...) {
    ZApiFailure(__func__);
}

// Reports effects whose timer is running. An air strike that is armed but still waits for its
// target does not count.
bool ZavexGameIsSpecialOptionInitiated()
try {
    for (const SpecialOptionTimer& option : g_game.Options)
        if (option.Active)
            return true;
    return false;
} catch (...) {
    return ZApiFailure(__func__, false);
}

ZTexture* ZavexGameGetSpecialOptionDecalTexture()
try {
    // The pointer is borrowed from the clock state and is lost when the decal is dropped, so fetch
    // it anew for each use. Null means no decal or an object that is not a texture.
    return dynamic_cast<ZTexture*>(g_game.TargetingDecal);
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

void ZavexGameStartBattleMode()
try {
    // Refreshed by each call, while the start is set only by the first: attacks at 100 and 120
    // keep the start at 100 but let the battle last beyond 150.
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
    // A repeated call does nothing, so it cannot restart the closing countdown.
    if (!g_game.InBattle)
        return;
    g_game.InBattle = false;
    g_game.BattleStart = 0.0f;
    g_game.BattleEnd = g_game.Clock;
    g_game.BattleJustEnded = true;
} catch (...) {
    ZApiFailure(__func__);
}

// More than a query, since it also ends a battle that has calmed down. With a start at 100 and the
// last attack at 110, it returns 30 at 130. A call at 141 ends the battle and returns 5, one at
// 143 returns 3, and one at 147 returns 0. During those last seconds the value counts down, even
// if a new battle has begun.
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
    // Anything outside 1 to 3 is ignored and the former value stays, so 0 or 4 changes nothing.
    if (difficulty >= 1 && difficulty <= 3)
        g_currentPlayerDifficulty = static_cast<int32_t>(difficulty);
} catch (...) {
    ZApiFailure(__func__);
}

// Reads the default player's profile and not the value kept by
// ZavexGameSetCurrentPlayerDifficulty, so the two can differ.
int ZavexGameGetSkillLevel()
try {
    ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
    return profiles->GetPlayerDifficulty(profiles->GetDefaultPlayer());
} catch (...) {
    return ZApiFailure(__func__, 0);
}
