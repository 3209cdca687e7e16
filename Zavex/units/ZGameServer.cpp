#include "units/ZGameServer.h"

#include "core/ZClassFarm.h"
#include "core/ZVector3.h"
#include "units/ZUnitTypes.h"

template<> ZAVEX_API ZGameServer* ZSingleton<ZGameServer>::Instance = nullptr;

float ZGameServer::LastAttackTime = 0.0f;

ZGameServer::ZGameServer()
    : m_ScorchTexture(ZClassFarm::GetInstance().GetObjectA(19, "Terrain/decal.dds"))
    , m_BlastTexture(ZClassFarm::GetInstance().GetObjectA(19, "Terrain/blast.dds"))
{
    m_ObjID = ZGAMESERVER_OBJID;
}

ZGameServer::~ZGameServer()
{
    if (m_ScorchTexture)
        m_ScorchTexture->Release();
    if (m_BlastTexture)
        m_BlastTexture->Release();
}

bool ZGameServer::HandleMessage(ZMessagePacket* packet)
{
    // The damage rules for hit reports come with the weapons; every other message is only accepted.
    return packet != nullptr;
}

bool ZGameServer::CalculateDamage(ZWeaponEntity*, ZVector3)
{
    return false;
}

bool ZGameServer::AdjustHealthLevel(ZWeaponEntity*, ZEntity*, float, float, ZVector3&)
{
    return false;
}
