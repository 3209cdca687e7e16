#pragma once
// ZGameServer: the one object that applies the damage rules. Every global message reaches its
// HandleMessage (the message server frees the packet afterwards, so the handler copies what it keeps);
// weapons and mines report their impacts to it as hit reports (kind 28). Its object id is fixed at
// 0xFFFFF100. A lazy singleton, deleted by the facade at shut-down. Main thread only.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZSingleton.h"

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

    /* 0 */ ~ZGameServer() override;
    // False for no packet, true for any other; hit reports (kind 28) apply the damage rules.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;

protected:
    // True when a ground victim was killed by the last damage applied in the ground pass.
    bool CalculateDamage(ZWeaponEntity* weapon, ZVector3 point);
    // True when the victim's Health reached 0.
    bool AdjustHealthLevel(ZWeaponEntity* weapon, ZEntity* victim, float d2, float r2, ZVector3& point);

    ZObject* m_ScorchTexture; // "Terrain/decal.dds" (class id 19), one reference
    ZObject* m_BlastTexture;  // "Terrain/blast.dds" (class id 19), one reference
};

template<> ZAVEX_API ZGameServer* ZSingleton<ZGameServer>::Instance;
