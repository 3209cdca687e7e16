/*
 * Keeps two borrowed service pointers, the installed one taking precedence over the default, and
 * searches players by unique id.
 */
#include "units/ZUnitServices.h"

#include "units/ZPlayer.h"

namespace {
ZUnitServices* Installed = nullptr;
ZUnitServices* Default = nullptr;
} // namespace

ZPlayer* ZUnitServices::FindPlayer(uint32_t uniqueId)
{
    if (uniqueId == 0)
        return nullptr;
    const long count = GetPlayerCount();
    for (long i = 0; i < count; ++i) {
        ZPlayer* player = GetPlayerAt(i);
        if (player && player->GetUniqueID() == uniqueId)
            return player;
    }
    return nullptr;
}

ZUnitServices& ZUnitServices::Get()
{
    // With nothing installed the default is dereferenced, so SetDefault must run before the first
    // Get.
    return Installed ? *Installed : *Default;
}

void ZUnitServices::Install(ZUnitServices* services)
{
    Installed = services;
}

void ZUnitServices::SetDefault(ZUnitServices* services)
{
    Default = services;
}
