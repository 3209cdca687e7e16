/*
 * Supplies the neutral answers of the base class and keeps the one installed host pointer, which
 * ZSetMissionHost writes and ZGetMissionHost reads.
 */
#include "scene/IMissionHost.h"

#include "ZWinTypes.h"

namespace {
IMissionHost* s_host = nullptr;
} // namespace

IMissionHost::~IMissionHost() = default;

bool IMissionHost::IsPlaying() const
{
    return false;
}

float IMissionHost::GetTimeElapsed() const
{
    return 0.0f;
}

long IMissionHost::UpdateGame(float)
{
    return 0;
}

float IMissionHost::GetBattleModeStart()
{
    return 0.0f;
}

long IMissionHost::EnableSpecialOptions(ZSPECIAL_OPTION)
{
    return E_FAIL;
}

long IMissionHost::SetWeather(char*)
{
    return E_FAIL;
}

unsigned long IMissionHost::GetCurrentPlayerDifficulty() const
{
    return 0;
}

int IMissionHost::GetSkillLevel() const
{
    return 0;
}

ZPlayer* IMissionHost::GetActivePlayer() const
{
    return nullptr;
}

long IMissionHost::ActivatePlayer(const char*, unsigned long)
{
    return E_FAIL;
}

void ZSetMissionHost(IMissionHost* host)
{
    s_host = host;
}

IMissionHost& ZGetMissionHost()
{
    static IMissionHost none;
    // The pointer is read on each call, so a new host answers from the next call on, while a
    // reference fetched earlier still names the former object.
    return s_host ? *s_host : none;
}
