/*
 * Works out how many missions the data really offers and keeps a profile's mission count inside
 * that range. CampaignLength does the counting, and the other functions take its result as length
 * and share the clamp in OfferedMission.
 */
#include "GameCampaign.h"

#include "GameContext.h"

#include "ZFileIO.h"
#include "api/ZavexAPI.h"

#include <algorithm>

namespace {
constexpr int MostMissions = 16;

bool LevelFileExists(int index)
{
    // The path lookup goes by the global level index, so the index is borrowed here and put back
    // before returning.
    const int remembered = ZavexGameGetLevelIndex();
    ZavexGameSetLevelIndex(index);
    char path[sizeof(GameContext::CurrentLevelPath)] = {};
    const bool named = ZavexGameGetLevelFilePath(path) > 0;
    ZavexGameSetLevelIndex(remembered);
    char byte = 0;
    return named && ZPlatformReadFile(path, &byte, 1) >= 0;
}
} // namespace

int CampaignLength(const GameContext& game)
{
    int length = 0;
    // Counting stops at the first gap: with missions 1, 2 and 4 present the length is 2.
    while (length < MostMissions && game.Briefings[length] && LevelFileExists(length))
        ++length;
    return length;
}

int OfferedMission(int count, int length)
{
    return std::clamp(count, 1, std::max(length, 1));
}

int CountAfterWin(int count, int won, bool campaign, int length)
{
    if (!campaign || length < 1)
        return count;
    // With length 5, winning mission 3 at count 3 gives 4, and winning mission 5 gives min(6, 5) =
    // 5.
    return std::max(OfferedMission(count, length), std::min(won + 1, length));
}

bool PlaysInCampaign(int mission, int count, int length)
{
    return mission == OfferedMission(count, length);
}

void KeepProgressInCampaign(const GameContext& game)
{
    const int length = CampaignLength(game);
    const int count = ZavexGameGetCurrentPlayerMissionCount();
    if (length > 0 && OfferedMission(count, length) != count)
        ZavexGameSetCurrentPlayerMissionCount(static_cast<unsigned long>(OfferedMission(count, length)));
}
