#pragma once
// A unit world for vehicles: the ground height and the playable rectangle may be changed by the test, and
// vehicles are made with a body box, two wide and three long.
#include "Zavex/units/UnitWorld.h"
#include "core/ZBoundAABB.h"

#include <functional>

namespace unitworld {
// A unit world whose ground and playable rectangle the test may change.
class VehicleWorld : public UnitWorld
{
public:
    VehicleWorld(int size = 64)
        : UnitWorld(navtest::Open(size, size), size, size)
        , m_Size(static_cast<float>(size))
    {}
    float GetGroundHeight(float x, float z) override { return ground ? ground(x, z) : 0.0f; }
    void GetRange(float& xMin, float& xMax, float& zMin, float& zMax) override
    {
        xMin = 0.0f;
        zMin = 0.0f;
        xMax = range > 0.0f ? range : m_Size;
        zMax = range > 0.0f ? range : m_Size;
    }

    // A vehicle of that class for player 1 or 2 at (x, z) facing +z, two wide and three long, with a body
    // box of that size one unit high.
    template <class T> T* AddVehicle(ENTID type, uint32_t player, float x, float z, float y = 0.0f)
    {
        auto* vehicle = new T();
        vehicle->SetEntityID(type);
        vehicle->SetProperty("Width", "2");
        vehicle->SetProperty("Length", "3");
        if (auto* box = dynamic_cast<ZBoundAABB*>(vehicle->GetBoundingVolume())) {
            ZVector3 low(-1.0f, 0.0f, -1.5f);
            ZVector3 high(1.0f, 1.0f, 1.5f);
            box->AddPoint(low);
            box->AddPoint(high);
        }
        Place(vehicle, player, x, z);
        if (y != 0.0f)
            vehicle->SetPosition(ZVector3(x, y, z));
        return vehicle;
    }
    // Delivers a message of that kind to the unit at once, with a record naming target.
    void Send(ZMovableEntity* unit, uint32_t kind, ZEntity* target, uint32_t priority = ZFSMP_ORDER)
    {
        ZMessage message{kind, 0, priority};
        _ZEUnitCommandData record(target, target ? target->GetPosition() : ZVector3());
        PostUnitMessage(unit, unit, message, &record);
        DeliverMessages();
    }
    void Run(float seconds, const std::function<bool()>& until = nullptr)
    {
        for (int i = 0; i < static_cast<int>(seconds * 30.0f) && !(until && until()); ++i)
            Frame();
    }

    std::function<float(float, float)> ground;
    float range = 0.0f;

private:
    float m_Size;
};

} // namespace unitworld
