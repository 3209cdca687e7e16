/*
 * Applies damage when a weapon or mine reports an impact. HandleMessage finds the sender and its
 * weapon and calls CalculateDamage, which hits ground occupants tile by tile, then aircraft
 * through the player lists, where it also alerts neutral units. Each living victim passes through
 * AdjustHealthLevel, which chains HitDamage, HealthLoss and HealthAfter and sends the victim its
 * messages. A true result goes out as ZUM_TARGETDESTROYED to the sender or the unit carrying it.
 * m_Occupants is scratch space for one calculation.
 */
#include "units/ZGameServer.h"

#include "core/ZClassFarm.h"
#include "core/ZMessage.h"
#include "core/ZMessagePacket.h"
#include "core/ZNode.h"
#include "core/ZVector3.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitServices.h"
#include "units/ZUnitTypes.h"
#include "units/ZWeaponEntity.h"
#include "world/ZDynamicMap.h"
#include "world/ZDynamicMapTile.h"
#include "core/ZClassIds.h"
#include "core/ZObjectID.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

template <> ZAVEX_API ZGameServer* ZSingleton<ZGameServer>::Instance = nullptr;

float ZGameServer::LastAttackTime = 0.0f;

namespace {
constexpr float AlertDistance2 = 400.0f; // neutral units within 20 of the impact or of the shooter

float Distance2(const ZVector3& a, const ZVector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Squared distance to the point less the square of the entity's half size, at least 0.
float EffectiveDistance2(ZEntity* entity, const ZVector3& point)
{
    // The size is the average of width and length. Squares are subtracted, not distances: width 2
    // and length 4 at distance 5 give 25 - 9 = 16.
    const float half = (entity->GetWidth() + entity->GetLength()) / 2.0f;
    return std::max(0.0f, Distance2(entity->GetPosition(), point) - half * half);
}

void Send(ZObject* sender, ZObject* receiver, uint32_t kind, const _ZEUnitCommandData* record)
{
    ZMessage message{kind, 0, ZFSMP_AUTOMATIC};
    ZUnitServices::Get().PostUnitMessage(sender, receiver, message, record);
}
} // namespace

ZGameServer::ZGameServer()
    : m_ScorchTexture(ZClassFarm::GetInstance().GetObjectA(ZCLSID_TEXTURE, "Terrain/decal.dds"))
    , m_BlastTexture(ZClassFarm::GetInstance().GetObjectA(ZCLSID_TEXTURE, "Terrain/blast.dds"))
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

// Falls off with the squared distance: 50 damage at d2 = 4, r2 = 16 gives 0.75 x 50 = 37.5, so 37.
// The negated tests turn NaN into 0 damage.
uint32_t ZGameServer::HitDamage(float weaponDamage, float d2, float r2)
{
    if (!(r2 > 0.0f) || !(d2 < r2))
        return 0;
    const float damage = std::trunc((1.0f - std::max(0.0f, d2) / r2) * weaponDamage);
    if (!(damage > 0.0f))
        return 0;
    // 4294967295.0f rounds to 2^32, which a uint32_t cannot hold; converting such a float is
    // undefined, so it is capped first.
    return damage >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(damage);
}

// The first test keeps damage - armor from wrapping, and the product is 64-bit because it can
// exceed 32 bits. Damage 37, armor 7 and 400 hit points give 3000 / 400 = 7; a quotient of 0 is
// raised to 1.
uint32_t ZGameServer::HealthLoss(uint32_t damage, uint32_t armor, uint32_t hitPoints)
{
    if (damage <= armor)
        return 0;
    // An entity without hit points has nothing to absorb the hit with: it loses all of its health.
    if (hitPoints == 0)
        return 100;
    const uint64_t loss = static_cast<uint64_t>(damage - armor) * 100u / hitPoints;
    return static_cast<uint32_t>(std::clamp<uint64_t>(loss, 1u, 0xFFFFFFFFu));
}

// Computed in 64 bits, since a loss may exceed what int32_t holds. Health 5 with loss 7 gives 0,
// and a result above 100 is brought down to 100.
int32_t ZGameServer::HealthAfter(int32_t health, uint32_t loss)
{
    const int64_t after = static_cast<int64_t>(health) - static_cast<int64_t>(loss);
    return static_cast<int32_t>(std::clamp<int64_t>(after, 0, 100));
}

bool ZGameServer::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    if (packet->Message.Type != ZUM_HITREPORT)
        return true;
    _ZEUnitCommandData record;
    if (!packet->GetData(record))
        return true;
    ZUnitServices& services = ZUnitServices::Get();
    ZObject* sender = services.FindObject(packet->SenderID);
    auto* senderNode = dynamic_cast<ZNode*>(sender);
    if (!senderNode)
        return true;
    // Holds the sender while messages go out below; the matching Release must be reached on every
    // path from here.
    sender->AddRef();
    // Comes before the weapon lookup, so a report without a usable weapon still starts battle
    // mode.
    if (ZObjectID::PlayerOf(sender->GetObjID()) != services.GetLocalPlayer())
        services.StartBattleMode();

    ZWeaponEntity* weapon = nullptr;
    auto* senderEntity = dynamic_cast<ZEntity*>(sender);
    // A land mine is its own weapon; for other senders Param1 is the index of the weapon among the
    // children.
    if (senderEntity && senderEntity->GetEntityID() == ENTID_LANDMINE)
        weapon = dynamic_cast<ZWeaponEntity*>(senderEntity);
    else
        weapon = dynamic_cast<ZWeaponEntity*>(senderNode->GetChild(static_cast<uint32_t>(packet->Message.Param1)));
    if (weapon && CalculateDamage(weapon, record.Position)) {
        // The unit that carries the sender (a turret's vehicle), else the sender itself: never a plain
        // scene node, which would take the order for nobody.
        auto* carrier = dynamic_cast<ZEntity*>(senderNode->GetParent());
        Send(this, carrier ? static_cast<ZObject*>(carrier) : sender, ZUM_TARGETDESTROYED, nullptr);
    }
    sender->Release();
    return true;
}

bool ZGameServer::CalculateDamage(ZWeaponEntity* weapon, ZVector3 point)
{
    ZUnitServices& services = ZUnitServices::Get();
    const float radius = weapon->GetRadius();
    const float r2 = radius * radius;
    bool killed = false;
    bool hitSomething = false;

    if (ZDynamicMap* map = services.GetDynamicMap(false)) {
        // Tile coordinates are whole world units: point.x = 10.5 with radius 2 scans columns 8 to
        // 12.
        const long x0 = static_cast<long>(point.x - radius);
        const long z0 = static_cast<long>(point.z - radius);
        const long n = static_cast<long>(2.0f * radius);
        size_t visited = 0;
        for (long x = x0; x <= x0 + n; ++x) {
            for (long z = z0; z <= z0 + n; ++z) {
                if (x < 0 || z < 0 || x >= map->GetWidth() || z >= map->GetHeight())
                    continue;
                const ZDynamicMapTile& tile = map->GetTile(x, z);
                const uint32_t word = tile.GetWord();
                if (ZDynamicMapTile::PlayerOf(word) == 0)
                    continue;
                const uint32_t number = ZDynamicMapTile::CounterOf(word);
                // An entity can fill several tiles but is handled once. Only the first visited
                // entries count, as the array still holds numbers from earlier calls.
                if (std::find(m_Occupants.begin(), m_Occupants.begin() + static_cast<long>(visited), number) !=
                    m_Occupants.begin() + static_cast<long>(visited))
                    continue;
                if (visited >= m_Occupants.size())
                    continue; // the list is full: further occupants are spared
                // Noted before the distance test, whose result would be the same from the entity's
                // other tiles.
                m_Occupants[visited++] = number;
                ZEntity* entity = tile.GetOccupant();
                if (!entity)
                    continue;
                const float d2 = EffectiveDistance2(entity, point);
                if (!(d2 < r2))
                    continue;
                hitSomething = true;
                if (entity->IsDead())
                    Send(this, entity, ZUM_HITAFTERDEATH, nullptr);
                else
                    killed = AdjustHealthLevel(weapon, entity, d2, r2, point);
            }
        }
    }

    // Aircraft in the blast, and neutral units that hear it.
    const uint32_t neutral = services.GetNeutralPlayer();
    auto* shooter = dynamic_cast<ZEntity*>(weapon->GetParent());
    const ENTID weaponId = weapon->GetEntityID();
    // Without a parent entity as shooter there is nobody to report, so neutral units are not
    // alerted.
    const bool alerts = weaponId != ENTID_ROCKETLAUNCHER && weaponId != ENTID_LANDMINE && shooter != nullptr;
    for (long p = 0; p < services.GetPlayerCount(); ++p) {
        ZPlayer* player = services.GetPlayerAt(p);
        if (!player)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit || unit->IsDead())
                continue;
            const float d2 = Distance2(unit->GetPosition(), point);
            if (unit->GetEntityID() == ENTID_AIR) {
                const float effective = EffectiveDistance2(unit, point);
                if (effective < r2) {
                    hitSomething = true;
                    AdjustHealthLevel(weapon, unit, effective, r2, point);
                }
            } else if (alerts && ZObjectID::PlayerOf(unit->GetObjID()) == neutral && !unit->IsAlert() &&
                       unit != shooter &&
                       (d2 < AlertDistance2 ||
                        Distance2(shooter->GetPosition(), unit->GetPosition()) < AlertDistance2)) {
                _ZEUnitCommandData record(shooter, shooter->GetPosition());
                Send(this, unit, ZUM_ENEMYREPORTED, &record);
            }
        }
    }

    // A dead occupant, or a hit that armour absorbs, still counts as hitting something.
    ZObject* effect = hitSomething ? weapon->GetObjectHitEffect() : weapon->GetGroundHitEffect();
    if (effect)
        services.FireEffect(effect, point);
    if (weaponId == ENTID_CANNON) {
        services.AddDecal(point.x, point.z, 2.0f, m_ScorchTexture, 23000, false);
        services.AddDecal(point.x, point.z, 2.0f, m_BlastTexture, 300, true);
    }
    return killed;
}

bool ZGameServer::AdjustHealthLevel(ZWeaponEntity* weapon, ZEntity* victim, float d2, float r2, ZVector3& point)
{
    const uint32_t damage = HitDamage(weapon->GetDamage(), d2, r2);
    const uint32_t loss = HealthLoss(damage, victim->GetArmor(), victim->GetHitPoints());
    // Damage that armour absorbs ends here, and the victim gets no message.
    if (loss == 0)
        return false;
    // The record names whoever did it: the mine itself, or the weapon's parent, which may be null.
    ZEntity* shooter = weapon->GetEntityID() == ENTID_LANDMINE ? weapon : dynamic_cast<ZEntity*>(weapon->GetParent());
    _ZEUnitCommandData record(shooter, point);
    // Health is written before the messages go out, since ZGeneralEntity tests for Health 0 on
    // ZUM_DESTROYED.
    victim->SetHealth(HealthAfter(victim->GetHealth(), loss));
    Send(this, victim, r2 <= 1.0f ? ZUM_HIT : ZUM_AREAHIT, &record);
    if (victim->GetHealth() != 0)
        return false;
    Send(this, victim, ZUM_DESTROYED, &record);
    return true;
}
