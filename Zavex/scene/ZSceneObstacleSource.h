#pragma once
// ZSceneObstacleSource: the engine's scene as the obstacle maps read it when they are filled at level load
// (ZDynamicMapScene over ZSceneManager): its players and their units, its updatable entities, water and the
// local player, each answered by the scene's member of the same name. Borrows the scene, which must outlive
// it. Main thread only.
#include "world/ZDynamicMapScene.h"

class ZSceneManager;

class ZAVEX_API ZSceneObstacleSource : public ZDynamicMapScene
{
public:
    explicit ZSceneObstacleSource(ZSceneManager& scene)
        : m_Scene(scene)
    {}

    long GetNumPlayers() override;
    long GetPlayerUnitCount(long player) override;
    ZEntity* GetPlayerUnit(long player, long index) override;
    long GetNumUpdEnt() override;
    ZEntity* GetUpdEnt(long index) override;
    bool PushWater(ZEntity* entity) override;
    uint32_t GetLocalPlayerIndex() override;

private:
    ZSceneManager& m_Scene;
};
