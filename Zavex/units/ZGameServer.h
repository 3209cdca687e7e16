#pragma once
// ZGameServer: the one object that applies the damage rules. Every global message reaches its
// HandleMessage (the message server frees the packet afterwards, so the handler copies what it keeps);
// weapons and mines report their impacts to it as hit reports (kind 28). Its object id is fixed at
// 0xFFFFF100. A lazy singleton, deleted by the facade at shut-down. Main thread only.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZSingleton.h"

#include <array>
#include <cstdint>

class ZEntity;
class ZVector3;
class ZWeaponEntity;

class ZAVEX_API ZGameServer : public ZObject, public ZSingleton<ZGameServer>
{
public:
    // Mission-clock time of the latest battle event: written by ZavexGameStartBattleMode, read by the
    // battle timer, set to 0 by every level load.
    static float LastAttackTime;

    ZGameServer();
    // Not copied: a copy would share the texture references and release them twice, and its destruction
    // would clear the singleton.
    ZGameServer(const ZGameServer&) = delete;
    ZGameServer& operator=(const ZGameServer&) = delete;
    using ZObject::operator=;

    /* 0 */ ~ZGameServer() override;
    // False for no packet, true for any other; hit reports (kind 28) apply the damage rules.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;

    // The whole points of damage a hit does at an effective squared distance d2 from the impact, within a
    // blast of squared radius r2: (1 - d2 / r2) x weaponDamage truncated; 0 at or beyond the radius.
    static uint32_t HitDamage(float weaponDamage, float d2, float r2);
    // The health (in hundredths of the hit points) lost to that damage through the armour: 0 when the
    // armour takes it all, else (damage - armor) x 100 / hitPoints, at least 1; 100 without hit points.
    static uint32_t HealthLoss(uint32_t damage, uint32_t armor, uint32_t hitPoints);
    // Health after a loss, kept within 0 to 100.
    static int32_t HealthAfter(int32_t health, uint32_t loss);

protected:
    // True when a ground victim was killed by the last damage applied in the ground pass.
    bool CalculateDamage(ZWeaponEntity* weapon, ZVector3 point);
    // True when the victim's Health reached 0.
    bool AdjustHealthLevel(ZWeaponEntity* weapon, ZEntity* victim, float d2, float r2, ZVector3& point);

    ZObject* m_ScorchTexture; // "Terrain/decal.dds" (class id 19), one reference
    ZObject* m_BlastTexture;  // "Terrain/blast.dds" (class id 19), one reference
    // Occupant numbers met by the current damage calculation, so that each entity is hit once.
    std::array<uint32_t, 1000> m_Occupants{};
};

template <> ZAVEX_API ZGameServer* ZSingleton<ZGameServer>::Instance;
