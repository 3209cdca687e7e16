// The Game family's level table and player functions: the level file of the chosen campaign level, the
// default profile's name, difficulty, mission count and voice switch, and the choice of the default
// profile. Also the old profile table file, the compass choice and the sun's values, and the game screens'
// services over the same profile.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"
#include "api/ZGameServices.h"

#include "ZFileIO.h"
#include "api/Zavex.h"
#include "api/ZPlayerProfileManager.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUITextBoxBase.h"
#include "render/ZGameState.h"
#include "render/ZSun.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {
// The campaign's level files under search-path kind 13, by level index.
const char* const LevelFiles[16] = {
    "afghan/afgan0103.map", "afghan/afgan0203.map", "afghan/afgan0304.map", "afghan/afgan0402.map",
    "afghan/afgan0503.map", "afghan/afgan0603.map", "afghan/afgan0702.map", "afghan/afgan0804.map",
    "iraq/iraq0103.map",    "iraq/Iraq0204.map",    "iraq/Iraq0304.map",    "iraq/Iraq0403.map",
    "iraq/iraq0502.map",    "iraq/iraq0603.map",    "iraq/iraq0702.map",    "iraq/iraq0803.map",
};
constexpr ZTFILESYSPATH LevelKind = static_cast<ZTFILESYSPATH>(13);
constexpr size_t ProfileRecordSize = 72;
constexpr size_t ProfileRecordCount = 8;

char g_currentPlayerName[256] = {};
uint8_t g_profileTable[ProfileRecordCount * ProfileRecordSize] = {};

ZPlayerProfileManager& Profiles()
{
    return *ZavexGetPlayerProfileManager();
}

// Shows the default profile's name in a player-name box; false when the box is not registered.
bool ShowPlayerName(ZGUITextBoxBase* box)
{
    if (!box)
        return false;
    box->SetText(Profiles().GetPlayerName(Profiles().GetDefaultPlayer()).c_str());
    return true;
}

class EngineGameServices final : public ZGUIGameServices
{
public:
    void InitiateSpecialOption(ZSPECIAL_OPTION option) override { ZavexGameInitiateSpecialOption(option); }
    void DisableSpecialOption(ZSPECIAL_OPTION option) override
    {
        if (Zavex* facade = Zavex::FindInstance())
            facade->SpecialOptionsDisable(option);
    }
    bool IsVoiceEnabled() override { return ZavexGameIsVoiceEnabled(); }
    const char* GetCurrentPlayerName() override { return ZavexGameGetCurrentPlayerName(); }
    int GetCurrentPlayerMissionCount() override { return ZavexGameGetCurrentPlayerMissionCount(); }
    void GetCurrentPlayerVolumes(int& master, int& music, int& sfx2D, int& sfx3D) override
    {
        bool voice = false;
        Profiles().GetPlayerVolumes(Profiles().GetDefaultPlayer(), master, music, sfx2D, sfx3D, voice);
    }
    int GetPlayersCount() override { return Profiles().GetPlayersCount(); }
    const char* GetPlayerName(int index) override
    {
        m_Name = Profiles().GetPlayerName(index);
        return m_Name.c_str();
    }

private:
    std::string m_Name;
};
} // namespace

ZGUIGameServices& ZGetGameServices()
{
    static EngineGameServices services;
    return services;
}

int ZavexGameGetLevelFilePath(char* out)
try {
    if (!out)
        return 0;
    if (LevelIndex < 0 || LevelIndex >= static_cast<int32_t>(std::size(LevelFiles))) {
        out[0] = '\0';
        return 0;
    }
    const ZTPath* folder = ZFileSystem::GetInstance().GetPath(LevelKind);
    return std::sprintf(out, "%s%s", folder ? folder->GetPath() : "", LevelFiles[LevelIndex]);
} catch (...) {
    return ZApiFailure(__func__, 0);
}

void ZavexGameSetSkillLevel(unsigned long level)
try {
    Profiles().SetPlayerDifficulty(Profiles().GetDefaultPlayer(), static_cast<int>(level > 3 ? 3 : level));
} catch (...) {
    ZApiFailure(__func__);
}

bool ZavexGameIsVoiceEnabled()
try {
    return Profiles().GetPlayerVoiceEnable(Profiles().GetDefaultPlayer());
} catch (...) {
    return ZApiFailure(__func__, false);
}

void ZavexGameVoiceEnable(bool enable)
try {
    Profiles().SetPlayerVoiceEnable(Profiles().GetDefaultPlayer(), enable);
    if (Zavex* facade = Zavex::FindInstance())
        facade->DisplayVoice(enable);
    if (ZGUI::pVOICEFRAME)
        ZGUI::pVOICEFRAME->Show(enable);
} catch (...) {
    ZApiFailure(__func__);
}

char* ZavexGameGetCurrentPlayerName()
try {
    const std::string name = Profiles().GetPlayerName(Profiles().GetDefaultPlayer());
    std::snprintf(g_currentPlayerName, sizeof(g_currentPlayerName), "%s", name.c_str());
    return g_currentPlayerName;
} catch (...) {
    return ZApiFailure(__func__, g_currentPlayerName);
}

void ZavexGameSetCurrentPlayerName(bool refresh)
try {
    ShowPlayerName(ZGUI::pPlayerName);
    ShowPlayerName(ZGUI::pPlayerName2);
    if (!refresh)
        ZavexGameSetCurrentPlayerMissionCount(
            static_cast<unsigned long>(Profiles().GetPlayerCampaignStatus(Profiles().GetDefaultPlayer())));
} catch (...) {
    ZApiFailure(__func__);
}

bool ZavexGameSetDefaultPlayer(int index)
try {
    Profiles().SetDefaultPlayer(index);
    ShowPlayerName(ZGUI::pPlayerName);
    return ShowPlayerName(ZGUI::pPlayerName2);
} catch (...) {
    return ZApiFailure(__func__, false);
}

int ZavexGameGetCurrentPlayerMissionCount()
try {
    return Profiles().GetPlayerCampaignStatus(Profiles().GetDefaultPlayer());
} catch (...) {
    return ZApiFailure(__func__, 0);
}

void ZavexGameSetCurrentPlayerMissionCount(unsigned long count)
try {
    Profiles().SetPlayerCampaignStatus(Profiles().GetDefaultPlayer(), static_cast<int>(count));
    Profiles().Save();
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexLoadProfiles()
try {
    char program[4096];
    if (!ZPlatformProgramPath(program, sizeof program))
        return;
    std::string path(program);
    const size_t last = path.find_last_of("\\/");
    if (last == std::string::npos)
        return;
    path.resize(last + 1);
    path += "Player.profiles";
    uint8_t records[sizeof g_profileTable];
    const int64_t length = ZPlatformReadFile(path.c_str(), records, sizeof records);
    if (length >= 0) {
        // A short file fills what it holds; the rest of the table stays as it was.
        std::memcpy(g_profileTable, records, static_cast<size_t>(length));
        return;
    }
    const uint8_t empty[sizeof g_profileTable] = {};
    ZPlatformWriteFile(path.c_str(), empty, sizeof empty);
} catch (...) {
    ZApiFailure(__func__);
}

bool ZavexGUISetCompassButton(bool first)
try {
    ZGUI::SetCompassButton(first);
    return true;
} catch (...) {
    return ZApiFailure(__func__, true);
}

long ZavexSetSunValues(ZVector3* direction, ZVector3* diffuse, ZVector3* ambient)
try {
    ZSun* sun = Global ? Global->Sun : nullptr;
    if (!sun)
        return 0;
    if (direction)
        *sun->GetDirectionPtr() = *direction;
    if (diffuse)
        sun->GetDiffusePtr()->Set(diffuse->x, diffuse->y, diffuse->z);
    if (ambient)
        sun->GetAmbientPtr()->Set(ambient->x, ambient->y, ambient->z);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
