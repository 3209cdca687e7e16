#pragma once
// A small world for unit scenarios: an ASCII map with its obstacle maps, a path manager of its own driven on
// the calling thread, a message queue delivered at the start of each frame, and one player per side. Units
// are infantry placed by the test; Frame() runs one frame as the engine does (paths handed over, messages
// delivered, units updated).
#include "Zavex/world/NavGrid.h"
#include "Zavex/world/PathManagerFakes.h"
#include "core/ZObjectID.h"
#include "core/ZMessage.h"
#include "core/ZMessagePacket.h"
#include "render/ZDecal.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZGameServer.h"
#include "units/ZHumanEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitServices.h"
#include "world/ZDynamicMap.h"
#include "world/ZPathManager.h"
#include "world/ZTerrainPoint.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace unitworld {
inline uint32_t UnitID(uint32_t player, uint32_t counter)
{
    return ZObjectID::Make(counter, player, 22u);
}

class UnitWorld : public ZUnitServices
{
public:
    UnitWorld(const navtest::Grid& grid, int width, int height)
        : m_Source(grid, width, height)
        , m_Width(width)
        , m_Height(height)
    {
        m_Paths.LoadFromPMap(&m_Source);
        ZUnitServices::Install(this);
        for (uint32_t id = 1; id <= 2; ++id) {
            m_Players.push_back(std::make_unique<ZPlayer>());
            m_Players.back()->SetUniqueID(id);
        }
    }
    ~UnitWorld() override
    {
        ZGameServer::DeleteInstance();
        ZUnitServices::Install(nullptr);
        m_Players.clear();
        m_Paths.Clear();
    }

    // An infantry unit of player 1 or 2 at (x, z), stamped into the ground map. The player owns it.
    ZHumanEntity* AddUnit(uint32_t player, float x, float z, float maxSpeed = 4.0f, ENTID type = ENTID_ENTITY)
    {
        auto* unit = new ZHumanEntity();
        unit->SetEntityID(type);
        unit->SetObjID(UnitID(player, ++m_Counter));
        unit->SetProperty("MaxSpeed", std::to_string(maxSpeed).c_str());
        unit->SetProperty("TurnRadius", "0");
        unit->SetPO(ZVector3(x, 0.0f, z), ZVector3(0.0f, 0.0f, 1.0f));
        m_Players[player - 1]->AddObject(unit);
        m_Source.ground.Push(unit);
        m_Units.push_back(unit);
        return unit;
    }
    // A unit made elsewhere (a clone of a description) for player 1 or 2 at (x, z), facing +z, stamped into
    // the ground map. The player takes the caller's reference.
    ZMovableEntity* Place(ZMovableEntity* unit, uint32_t player, float x, float z)
    {
        unit->SetObjID(UnitID(player, ++m_Counter));
        unit->SetPO(ZVector3(x, 0.0f, z), ZVector3(0.0f, 0.0f, 1.0f));
        m_Players[player - 1]->AddObject(unit);
        m_Source.ground.Push(unit);
        m_Units.push_back(unit);
        return unit;
    }
    // A soldier (sub-type 1): it stands in the ground map, so shots and mines find it.
    ZHumanEntity* AddSoldier(uint32_t player, float x, float z, float maxSpeed = 4.0f)
    {
        ZHumanEntity* soldier = AddUnit(player, x, z, maxSpeed, ENTID_HUMAN);
        soldier->GetHitPoints() = 100;
        return soldier;
    }
    ZPlayer& Player(uint32_t id) { return *m_Players[id - 1]; }
    const std::vector<ZMovableEntity*>& Units() const { return m_Units; }
    ZDynamicMap& Ground() { return m_Source.ground; }
    ZPathManager& Paths() { return m_Paths; }

    // Posts a move order as the GUI does (the unit to itself, priority 2).
    void OrderMove(ZMovableEntity* unit, float x, float z, ZVector3 direction = ZVector3())
    {
        ZMessage message{ZUM_MOVE, 0, ZFSMP_ORDER};
        _ZEUnitCommandData record(nullptr, ZVector3(x, 0.0f, z), direction);
        PostUnitMessage(unit, unit, message, &record);
    }
    void Order(ZMovableEntity* unit, uint32_t kind, const _ZEUnitCommandData* record, ZObject* sender = nullptr)
    {
        ZMessage message{kind, 0, ZFSMP_ORDER};
        PostUnitMessage(sender ? sender : unit, unit, message, record);
    }

    // One frame: messages (orders ask for paths), one round of searches, hand-over, unit updates.
    void Frame(float dt = 1.0f / 30.0f)
    {
        Tick(dt);
        DeliverMessages();
        m_Paths.Update(0); // the path thread's work during the frame
        m_Paths.DeliverPaths();
        for (auto& player : m_Players)
            player->Update(dt, nullptr);
    }
    // Advances the game clock alone (hit reports fall due by it).
    void Tick(float dt)
    {
        m_Time += dt;
        SetGameTime(m_Time);
    }
    void DeliverMessages()
    {
        std::vector<Posted> queue;
        queue.swap(m_Queue);
        // Hit reports that are due go to the game server, in the order they were posted.
        std::vector<Posted> reports;
        for (Posted& posted : m_Reports)
            (posted.due <= m_Time ? queue : reports).push_back(posted);
        m_Reports.swap(reports);
        for (Posted& posted : queue) {
            ZMessagePacket packet;
            packet.Message = posted.message;
            packet.Local = 1;
            packet.SenderID = posted.sender;
            packet.ReceiverID = posted.receiver ? posted.receiver->GetObjID() : ZGAMESERVER_OBJID;
            if (posted.hasData) {
                packet.Data = reinterpret_cast<unsigned char*>(&posted.data);
                packet.DataSize = sizeof(posted.data);
            }
            if (posted.receiver)
                posted.receiver->HandleMessage(&packet);
            else
                ZGameServer::GetInstance().HandleMessage(&packet);
        }
    }

    // Makes an object (a mine, a building) findable by its id for the game server.
    void Register(ZObject* object) { m_Others.push_back(object); }

    // ZUnitServices
    ZDynamicMap* GetDynamicMap(bool air) override { return air ? &m_Source.air : &m_Source.ground; }
    float GetGroundHeight(float, float) override { return 0.0f; }
    void GetRange(float& xMin, float& xMax, float& zMin, float& zMax) override
    {
        xMin = 0.0f;
        zMin = 0.0f;
        xMax = static_cast<float>(m_Width);
        zMax = static_cast<float>(m_Height);
    }
    bool RequestPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit) override
    {
        ++requests;
        return m_Paths.FindPath(start, goal, unit) == PM_OK;
    }
    void PostUnitMessage(ZObject* sender, ZObject* receiver, const ZMessage& message,
                         const _ZEUnitCommandData* data) override
    {
        Posted posted;
        posted.message = message;
        posted.sender = sender ? sender->GetObjID() : 0;
        posted.receiver = receiver;
        posted.hasData = data != nullptr;
        if (data)
            posted.data = *data;
        m_Queue.push_back(posted);
        log.push_back({message.Type, posted.sender, receiver ? receiver->GetObjID() : 0});
    }
    long GetPlayerCount() override { return static_cast<long>(m_Players.size()); }
    ZPlayer* GetPlayerAt(long index) override
    {
        return index >= 0 && index < GetPlayerCount() ? m_Players[static_cast<size_t>(index)].get() : nullptr;
    }
    ZObject* FindObject(uint32_t objectId) override
    {
        for (ZMovableEntity* unit : m_Units)
            if (unit->GetObjID() == objectId)
                return unit;
        for (ZObject* other : m_Others)
            if (other->GetObjID() == objectId)
                return other;
        return nullptr;
    }
    void PostHitReport(ZObject* sender, uint32_t weaponId, const _ZEUnitCommandData& record, float delay) override
    {
        Posted posted;
        posted.message = ZMessage{ZUM_HITREPORT, weaponId, 0};
        posted.sender = sender ? sender->GetObjID() : 0;
        posted.hasData = true;
        posted.data = record;
        posted.due = m_Time + delay;
        m_Reports.push_back(posted);
        ++hitReports;
    }
    void StartBattleMode() override { ++battleStarts; }
    // Walls (static tiles of the ground map) block the line; units do not.
    bool IsLineFree(const ZVector3& from, const ZVector3& to, ZEntity** blocker) override
    {
        if (blocker)
            *blocker = nullptr;
        const float dx = to.x - from.x;
        const float dz = to.z - from.z;
        const int steps = static_cast<int>(std::sqrt(dx * dx + dz * dz) * 2.0f) + 1;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const long x = static_cast<long>(std::floor(from.x + dx * t));
            const long z = static_cast<long>(std::floor(from.z + dz * t));
            if (x >= 0 && z >= 0 && x < m_Width && z < m_Height &&
                ZDynamicMapTile::IsStatic(m_Source.ground.GetTile(x, z).GetWord()))
                return false;
        }
        return true;
    }
    void AddTracer(const ZVector3&, const ZVector3&, float, unsigned long colour) override
    {
        tracers.push_back(colour);
    }
    uint32_t GetNeutralPlayer() override { return neutral; }
    uint32_t GetLocalPlayer() override { return 1; }
    void Deselect(ZObject* unit) override { selection.push_back(unit ? "deselect" : "deselect all"); }
    void Select(ZObject*, bool voice) override { selection.push_back(voice ? "select with voice" : "select"); }
    void SelectionChange() override { selection.push_back("change"); }
    void FireEffect(ZObject* effect, const ZVector3&) override { effects.push_back(effect); }
    void AddDecal(float, float, float, ZObject*, unsigned long lifeMs, bool) override { decals.push_back(lifeMs); }
    void AddTrackPrint(float, float, float, float, float, ZObject*) override {}
    ZDecal* CreateSelectionDecal(float, float, float, ZObject*) override { return nullptr; }
    // A real free decal (flat, no terrain), so blinking can be read back; its size is noted.
    ZDecal* CreateMarkerDecal(float x, float z, float radius, ZObject*) override
    {
        markerSizes.push_back(radius);
        return new ZDecal(x, z, radius, nullptr, 0.0f, 1.0f, true, 1.0f);
    }

    struct Sent
    {
        uint32_t kind;
        uint32_t sender;
        uint32_t receiver;
    };
    // Kinds of the messages a receiver was sent, in order.
    std::vector<uint32_t> KindsSentTo(const ZObject* receiver) const
    {
        std::vector<uint32_t> kinds;
        for (const Sent& sent : log)
            if (sent.receiver == receiver->GetObjID())
                kinds.push_back(sent.kind);
        return kinds;
    }

    // The neutral player's unique id (0: none).
    uint32_t neutral = 0;
    int requests = 0;
    int hitReports = 0;
    int battleStarts = 0;
    std::vector<Sent> log;
    std::vector<ZObject*> effects;
    std::vector<std::string> selection; // Select and Deselect calls, in order
    std::vector<unsigned long> decals;
    std::vector<unsigned long> tracers;
    std::vector<float> markerSizes;

private:
    struct Posted
    {
        ZMessage message{0, 0, 0};
        uint32_t sender = 0;
        ZObject* receiver = nullptr;
        bool hasData = false;
        _ZEUnitCommandData data;
        float due = 0.0f;
    };

    navtest::GridMapSource m_Source;
    ZPathManager m_Paths;
    int m_Width;
    int m_Height;
    float m_Time = 0.0f;
    uint32_t m_Counter = 0;
    std::vector<std::unique_ptr<ZPlayer>> m_Players;
    std::vector<ZMovableEntity*> m_Units;
    std::vector<Posted> m_Queue;
    std::vector<Posted> m_Reports;
    std::vector<ZObject*> m_Others;
};
} // namespace unitworld
