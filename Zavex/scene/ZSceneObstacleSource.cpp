/*
 * Hands the obstacle maps' questions straight to the borrowed scene. Nothing is cached or
 * range-checked on the way, so an answer reflects the scene at the moment of the call, and a bad
 * index is the scene's to handle.
 */
#include "scene/ZSceneObstacleSource.h"

#include "scene/ZSceneManager.h"

long ZSceneObstacleSource::GetNumPlayers()
{
    return m_Scene.GetNumPlayers();
}

long ZSceneObstacleSource::GetPlayerUnitCount(long player)
{
    return m_Scene.GetPlayerUnitCount(player);
}

ZEntity* ZSceneObstacleSource::GetPlayerUnit(long player, long index)
{
    return m_Scene.GetPlayerUnit(player, index);
}

long ZSceneObstacleSource::GetNumUpdEnt()
{
    return m_Scene.GetNumUpdEnt();
}

ZEntity* ZSceneObstacleSource::GetUpdEnt(long index)
{
    return m_Scene.GetUpdEnt(index);
}

bool ZSceneObstacleSource::PushWater(ZEntity* entity)
{
    return m_Scene.PushWater(entity);
}

uint32_t ZSceneObstacleSource::GetLocalPlayerIndex()
{
    return m_Scene.GetLocalPlayerIndex();
}
