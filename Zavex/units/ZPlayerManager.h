#pragma once
// ZPlayerManager: the object manager of players, ZPlayer (class id 31, "zpl"). It makes players of kind 0
// (base), 1 (human-controlled) and 2 (computer-controlled) and numbers them: a player's unique id is the count
// of players made since the last RemoveAllPlayers, so the first player of a level has unique id 1. Its
// objects get object ids.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

#include <cstdint>

class ZPlayer;

class ZAVEX_API ZPlayerManager final : public ZTypedObjectManager<ZPlayer>, public ZSingleton<ZPlayerManager>
{
public:
    ZPlayerManager();
    ~ZPlayerManager() override;

    // A new player of kind param (0, 1 or 2) with the next unique id and one reference for the caller; null
    // for another kind (the count is unchanged then).
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // Entry index of the kind-name table (kind 0 with the empty name, 1, 2); false past its end.
    /* 10 */ bool GetInfo(int index, int* value, char** text) override;

    // CreateObject typed: a new player of that kind (one reference for the caller), or null.
    ZPlayer* CreatePlayer(unsigned long kind);
    // Releases every held player's objects and then the players, and restarts the unique ids at 1.
    void RemoveAllPlayers();
    uint32_t GetPlayersMade() const { return m_PlayersMade; }

private:
    uint32_t m_PlayersMade;
};

template <> ZAVEX_API ZPlayerManager* ZSingleton<ZPlayerManager>::Instance;
