// The player family of the flat API (ZavexGP...): the active player, whose unique id the class farm puts
// into the object ids it makes.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "api/ZActivePlayer.h"
#include "core/ZClassFarm.h"
#include "scene/ZSceneManager.h"
#include "units/ZPlayer.h"
#include "core/ZClassIds.h"

namespace {

// Borrowed: the class farm's player manager keeps the player alive until the level is cleared.
ZPlayer* g_activePlayer = nullptr;
} // namespace

long ZavexGPActivatePlayer(const char* name, unsigned long side)
try {
    if (!name || !*name)
        return E_FAIL;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* object = farm.GetObjectA(ZCLSID_PLAYER, name);
    ZPlayer* player = dynamic_cast<ZPlayer*>(object);
    if (object && !player) {
        object->Release();
        return E_FAIL;
    }
    if (!player) {
        // A new player of that kind, named and handed to the class farm, with one reference for us.
        ZObject* created = farm.ForbidenCreateObject(ZCLSID_PLAYER, side);
        player = dynamic_cast<ZPlayer*>(created);
        if (!player) {
            if (created)
                created->Release();
            return E_FAIL;
        }
        player->SetName(name);
        player->AddRef();
        if (!farm.ForbidenAddObject(player)) {
            player->Release();
            player->Release();
            return E_FAIL;
        }
    }
    g_activePlayer = player;
    player->Release(); // the player manager keeps it
    if (side == 1)
        ZSceneManager::GetInstance().SetActivePlayerID(player->GetUniqueID());
    else if (side == 0)
        ZSceneManager::GetInstance().SetNeutralPlayerID(player->GetUniqueID());
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexGPGetActivePlayer(ZPlayer** player)
try {
    if (!g_activePlayer)
        return E_FAIL;
    *player = g_activePlayer;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexGPGetActivePlayerUniqueID(unsigned long* id)
try {
    if (!g_activePlayer)
        return E_FAIL;
    *id = g_activePlayer->GetUniqueID();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

void ZForgetActivePlayer(const ZPlayer* player)
{
    if (player && g_activePlayer == player)
        g_activePlayer = nullptr;
}
