#include "api/ZPlayerProfileManager.h"

namespace
{
const PLAYERPROFILE NewProfile{};

// The library's instance: constructed on first use, so that it exists before any other static object
// asks for it, and destroyed (saving the profiles) when the library is unloaded.
ZPlayerProfileManager& ProfileManager()
{
    static ZPlayerProfileManager manager;
    return manager;
}

// Constructs the instance while the library loads, as the profiles are expected to be loaded then.
[[maybe_unused]] ZPlayerProfileManager& g_loadAtStart = ProfileManager();
} // namespace

ZPlayerProfileManager* ZavexGetPlayerProfileManager()
{
    return &ProfileManager();
}

ZPlayerProfileManager::ZPlayerProfileManager()
    : m_DefaultPlayer(-1)
    , m_MaxPlayers(MaxProfiles)
{
    Load();
}

ZPlayerProfileManager::~ZPlayerProfileManager()
{
    Save();
}

void ZPlayerProfileManager::Load()
{
    // No profile store is attached to this build yet: every start behaves as on a machine without one.
    SetDefaults();
}

void ZPlayerProfileManager::Save()
{
    // No profile store is attached to this build yet; the profiles live in memory only.
}

void ZPlayerProfileManager::SetDefaults()
{
    PLAYERPROFILE profile;
    profile.Name = "Corin Ember";
    profile.CampaignStatus = 2;
    m_Profiles.assign(1, profile);
    m_DefaultPlayer = 0;
}

int ZPlayerProfileManager::GetPlayersCount() const
{
    return static_cast<int>(m_Profiles.size());
}

int ZPlayerProfileManager::AddPlayer()
{
    if (GetPlayersCount() >= m_MaxPlayers)
        return -1;
    m_Profiles.push_back(PLAYERPROFILE{});
    m_DefaultPlayer = GetPlayersCount() - 1;
    return m_DefaultPlayer;
}

void ZPlayerProfileManager::RemovePlayer(int index)
{
    if (index <= 0 || index >= GetPlayersCount())
        return;
    // The default player keeps naming the same profile when an earlier one is removed; the stored index
    // alone would make another profile current and let the game overwrite its campaign status.
    if (m_DefaultPlayer > index || m_DefaultPlayer == GetPlayersCount() - 1)
        --m_DefaultPlayer;
    m_Profiles.erase(m_Profiles.begin() + index);
}

const PLAYERPROFILE* ZPlayerProfileManager::Find(int index) const
{
    if (index < 0 || index >= GetPlayersCount())
        return nullptr;
    return &m_Profiles[static_cast<size_t>(index)];
}

PLAYERPROFILE* ZPlayerProfileManager::Find(int index)
{
    if (index < 0 || index >= GetPlayersCount())
        return nullptr;
    return &m_Profiles[static_cast<size_t>(index)];
}

std::string ZPlayerProfileManager::GetPlayerName(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->Name : NewProfile.Name;
}

void ZPlayerProfileManager::SetPlayerName(int index, const char* name)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->Name = name ? name : "";
}

int ZPlayerProfileManager::GetPlayerCampaignStatus(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->CampaignStatus : NewProfile.CampaignStatus;
}

void ZPlayerProfileManager::SetPlayerCampaignStatus(int index, int status)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->CampaignStatus = status;
}

int ZPlayerProfileManager::GetPlayerDifficulty(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->Difficulty : NewProfile.Difficulty;
}

void ZPlayerProfileManager::SetPlayerDifficulty(int index, int difficulty)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->Difficulty = difficulty;
}

int ZPlayerProfileManager::GetPlayerVolumeMaster(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->VolumeMaster : NewProfile.VolumeMaster;
}

void ZPlayerProfileManager::SetPlayerVolumeMaster(int index, int volume)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->VolumeMaster = volume;
}

int ZPlayerProfileManager::GetPlayerVolumeMusic(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->VolumeMusic : NewProfile.VolumeMusic;
}

void ZPlayerProfileManager::SetPlayerVolumeMusic(int index, int volume)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->VolumeMusic = volume;
}

int ZPlayerProfileManager::GetPlayerVolumeSFX2D(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->VolumeSFX2D : NewProfile.VolumeSFX2D;
}

void ZPlayerProfileManager::SetPlayerVolumeSFX2D(int index, int volume)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->VolumeSFX2D = volume;
}

int ZPlayerProfileManager::GetPlayerVolumeSFX3D(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->VolumeSFX3D : NewProfile.VolumeSFX3D;
}

void ZPlayerProfileManager::SetPlayerVolumeSFX3D(int index, int volume)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->VolumeSFX3D = volume;
}

bool ZPlayerProfileManager::GetPlayerVoiceEnable(int index) const
{
    const PLAYERPROFILE* profile = Find(index);
    return profile ? profile->VoiceEnabled : NewProfile.VoiceEnabled;
}

void ZPlayerProfileManager::SetPlayerVoiceEnable(int index, bool enable)
{
    if (PLAYERPROFILE* profile = Find(index))
        profile->VoiceEnabled = enable;
}

void ZPlayerProfileManager::SetPlayerVolumes(int index, int master, int music, int sfx2D, int sfx3D, bool voice)
{
    if (PLAYERPROFILE* profile = Find(index)) {
        profile->VolumeMaster = master;
        profile->VolumeMusic = music;
        profile->VolumeSFX2D = sfx2D;
        profile->VolumeSFX3D = sfx3D;
        profile->VoiceEnabled = voice;
    }
}

void ZPlayerProfileManager::GetPlayerVolumes(int index, int& master, int& music, int& sfx2D, int& sfx3D,
                                             bool& voice) const
{
    const PLAYERPROFILE* profile = Find(index);
    const PLAYERPROFILE& values = profile ? *profile : NewProfile;
    master = values.VolumeMaster;
    music = values.VolumeMusic;
    sfx2D = values.VolumeSFX2D;
    sfx3D = values.VolumeSFX3D;
    voice = values.VoiceEnabled;
}
