/*
 * Gives a mine its values by type, places it on a tile and tests who stands there. Init must run
 * before CreateDecal and TestPosition, because they read the type, texture and tile it sets. The
 * removed flag is raised here by a target-destroyed message and from outside by SetRemoved;
 * TestPosition does not look at it, so callers check it first.
 */
#include "units/ZLandMine.h"
#include "world/ZMap.h"

#include "core/ZClassFarm.h"
#include "core/ZFloatToInt.h"
#include "core/ZMessagePacket.h"
#include "render/ZDecal.h"
#include "units/ZUnitServices.h"
#include "world/ZDynamicMap.h"
#include "world/ZDynamicMapTile.h"
#include "core/ZClassIds.h"

ZLandMine::ZLandMine()
    : m_TileX(0)
    , m_TileZ(0)
    , m_Type(ZLMT_ANTIPERSONNEL)
    , m_Visible(false)
    , m_Removed(false)
    , m_Decal(nullptr)
    , m_Explosion(nullptr)
    , m_Texture(nullptr)
{}

ZLandMine::~ZLandMine()
{
    delete m_Decal;
    if (m_Explosion)
        m_Explosion->Release();
    if (m_Texture)
        m_Texture->Release();
}

void ZLandMine::Init(ZLANDMINETYPE type, float x, float z)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // Dropping the old references first lets Init run again on the same mine without losing a
    // reference.
    if (m_Explosion)
        m_Explosion->Release();
    if (m_Texture)
        m_Texture->Release();
    m_Explosion = farm.GetObjectA(ZCLSID_PARTICLE_SYSTEM, "exp_effect_2");
    m_Texture =
        farm.GetObjectA(ZCLSID_TEXTURE, type == ZLMT_ANTIPERSONNEL ? "Objects/m_Mine.dds" : "Objects/v_mine.dds");
    m_Type = type;
    // An old decal would keep the former position and size; with null here the next CreateDecal
    // builds a new one.
    delete m_Decal;
    m_Decal = nullptr;
    // Truncation maps 12.7 to tile 12, but also -0.5 to tile 0, which passes the lower bound test
    // in TestPosition.
    m_TileX = FloatToInt(x);
    m_TileZ = FloatToInt(z);
    SetPosition(ZVector3(x, ZUnitServices::Get().GetGroundHeight(x, z), z));
    SetEntityID(ENTID_LANDMINE);
    Range = ZVector3(10.0f, 0.0f, 0.0f);
    Damage = type == ZLMT_ANTIPERSONNEL ? 1000.0f : 3000.0f;
    Radius = type == ZLMT_ANTIPERSONNEL ? 10.0f : 20.0f;
}

void ZLandMine::CreateDecal()
{
    if (m_Decal)
        return;
    const ZVector3& at = GetPosition();
    m_Decal = ZUnitServices::Get().CreateMarkerDecal(at.x, at.z, m_Type == ZLMT_ANTIVEHICLE ? 2.0f : 1.5f, m_Texture);
}

ZEntity* ZLandMine::TestPosition()
{
    ZDynamicMap* map = ZUnitServices::Get().GetDynamicMap(false);
    // Tiles run from 0 to width - 1 and height - 1, so on a map 256 wide 255 is the last valid
    // m_TileX.
    if (!map || m_TileX < 0 || m_TileZ < 0 || m_TileX >= map->GetWidth() || m_TileZ >= map->GetHeight())
        return nullptr;
    const ZDynamicMapTile& tile = map->GetTile(m_TileX, m_TileZ);
    // A tile whose word holds player 0 does not set the mine off, whatever its occupant pointer
    // says.
    if (ZDynamicMapTile::PlayerOf(tile.GetWord()) == 0)
        return nullptr;
    ZEntity* occupant = tile.GetOccupant();
    if (occupant && m_Type == ZLMT_ANTIVEHICLE && occupant->GetEntityID() == ENTID_HUMAN)
        return nullptr; // infantry is too light for an anti-vehicle mine
    return occupant;
}

bool ZLandMine::HandleMessage(ZMessagePacket* packet)
{
    if (packet && packet->Message.Type == ZUM_TARGETDESTROYED) {
        m_Removed = true;
        return false;
    }
    return true;
}
