/*
 * Makes players and numbers them with a running count that RemoveAllPlayers resets. CreateObject
 * is the untyped way into CreatePlayer, so both share the same kind check and the same count.
 */
#include "units/ZPlayerManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZPlayer.h"

#include <new>

template <> ZAVEX_API ZPlayerManager* ZSingleton<ZPlayerManager>::Instance = nullptr;

namespace {
struct PlayerKindName
{
    int32_t Kind;
    const char* Name;
};

// Ended by kind -1.
const PlayerKindName PlayerKindNames[] = {
    {0, ""},
    {1, "Human controled player"},
    {2, "AI controled player"},
    {-1, nullptr},
};
} // namespace

ZPlayerManager::ZPlayerManager()
    : ZTypedObjectManager<ZPlayer>(*ZFindObjectManagerRow(31))
    , m_PlayersMade(0)
{}

ZPlayerManager::~ZPlayerManager() = default;

ZObject* ZPlayerManager::CreateObject(unsigned long param)
{
    return CreatePlayer(param);
}

ZPlayer* ZPlayerManager::CreatePlayer(unsigned long kind)
{
    // Refused before the count is touched, so a bad kind uses up no unique id.
    if (kind > 2)
        return nullptr;
    ZPlayer* player = new (std::nothrow) ZPlayer();
    if (!player)
        return nullptr;
    player->SetClassID(m_ClassID);
    player->SetKind(static_cast<uint32_t>(kind));
    player->SetUniqueID(++m_PlayersMade);
    return player;
}

bool ZPlayerManager::GetInfo(int index, int* value, char** text)
{
    if (index < 0)
        return false;
    for (int i = 0; PlayerKindNames[i].Kind != -1; ++i) {
        if (i == index) {
            if (value)
                *value = PlayerKindNames[i].Kind;
            // The text belongs to the static table: callers must neither change nor free it.
            if (text)
                *text = const_cast<char*>(PlayerKindNames[i].Name);
            return true;
        }
    }
    return false;
}

void ZPlayerManager::RemoveAllPlayers()
{
    // The units go first, so a player that someone else still references is left without units.
    for (unsigned long i = 0; i < GetObjectCount(); ++i) {
        if (auto* player = dynamic_cast<ZPlayer*>(GetObjectAt(i)))
            player->ReleaseObjects();
    }
    RemoveAllObjects();
    m_PlayersMade = 0;
}
