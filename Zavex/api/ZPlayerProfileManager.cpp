/*
 * Keeps the player profiles in a vector and moves them between memory and the store. Load runs in
 * the constructor and Save in the destructor of a function-local static, which g_loadAtStart
 * brings into being while the library loads. The per-player getters and setters go through Find,
 * which checks the index: a getter falls back to NewProfile, a setter does nothing. Load leaves
 * one to eight profiles, and since AddPlayer stops at the limit and RemovePlayer refuses index 0,
 * that stays true.
 */
#include "api/ZPlayerProfileManager.h"
#include "api/ZApiFailure.h"

#include "ZRegistry.h"
#include "core/ZLog.h"

#include <cstdio>

namespace {
// Source of the values given for a bad index and for a difficulty or volume missing from the
// store. It stands above g_loadAtStart because Load reads it while that reference is initialised,
// and objects in one source file are initialised in order of definition.
const PLAYERPROFILE NewProfile{};

const char ProfilesKey[] = "SOFTWARE\\Brinmoor Interactive\\Ember Line";

// Index 3 gives ProfilesKey followed by "\player 3", a sub-key of the profile key. The longest int
// takes 11 characters, so the text needs at most 8 + 11 + 1 = 20 of the 32 bytes.
std::string PlayerKey(int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "\\player %d", index);
    return ProfilesKey + std::string(name);
}

// Names are kept within the store's 255-character limit.
std::string CapName(std::string name)
{
    if (name.size() > ZPlayerProfileManager::MaxNameLength)
        name.resize(ZPlayerProfileManager::MaxNameLength);
    return name;
}

// The store holds unsigned 32-bit numbers and Save casts signed fields to them; the cast back
// restores negatives, so -1 is written as 4294967295 and read as -1. A failed read gives the value
// of missing instead.
int32_t ReadInt(const ZRegistry& registry, const std::string& key, const char* name, int32_t missing)
{
    uint32_t value = 0;
    return registry.GetNumber(key, name, value) ? static_cast<int32_t>(value) : missing;
}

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

// The try block covers the whole function, so an exception ends in ZApiFailure's answer and does
// not cross the C interface.
ZPlayerProfileManager* ZavexGetPlayerProfileManager()
try {
    return &ProfileManager();
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

// Both members get values before the body runs, as Load cuts the count to m_MaxPlayers; the -1
// does not outlast Load, which sets the default player on each of its paths.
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
    const ZRegistry registry;
    if (!registry.HasKey(ProfilesKey)) {
        SetDefaults();
        return;
    }
    // The store is outside input: the count is held to the eight profiles the game supports and the
    // default player must name one of them.
    int32_t count = ReadInt(registry, ProfilesKey, "players count", 0);
    // A stored 4294967295 arrives as -1 and becomes 0; a stored 12 becomes 8. The cast to size_t
    // below relies on a count that is not negative.
    if (count < 0)
        count = 0;
    if (count > m_MaxPlayers)
        count = m_MaxPlayers;
    const int32_t defaultPlayer = ReadInt(registry, ProfilesKey, "default player", 0);
    // All slots are made first, so that slot i matches sub-key i: with a count of 3 and no "player
    // 1", slot 1 keeps the new-profile values and slot 2 is still read from "player 2".
    m_Profiles.assign(static_cast<size_t>(count), PLAYERPROFILE{});
    m_DefaultPlayer = defaultPlayer >= 0 && defaultPlayer < count ? defaultPlayer : 0;

    for (int32_t i = 0; i < count; ++i) {
        const std::string key = PlayerKey(i);
        if (!registry.HasKey(key))
            continue;
        PLAYERPROFILE& profile = m_Profiles[static_cast<size_t>(i)];
        profile.Name.clear();
        std::string name;
        if (registry.GetText(key, "name", name))
            profile.Name = CapName(name);
        profile.CampaignStatus = ReadInt(registry, key, "status", 0);
        profile.Difficulty = ReadInt(registry, key, "difficulty", NewProfile.Difficulty);
        profile.VolumeMaster = ReadInt(registry, key, "volumemaster", NewProfile.VolumeMaster);
        profile.VolumeMusic = ReadInt(registry, key, "volumemusic", NewProfile.VolumeMusic);
        profile.VolumeSFX2D = ReadInt(registry, key, "volumesfx2d", NewProfile.VolumeSFX2D);
        profile.VolumeSFX3D = ReadInt(registry, key, "volumesfx3d", NewProfile.VolumeSFX3D);
        profile.VoiceEnabled = ReadInt(registry, key, "voiceenable", 1) != 0;
    }
    // The key can exist with no profiles counted; the default profile keeps the list from being
    // empty.
    if (count == 0)
        SetDefaults();
}

void ZPlayerProfileManager::Save()
{
    // The store is read first so that its other keys and values, and sub-keys beyond the count, survive.
    ZRegistry registry;
    if (!registry.IsAvailable())
        return;
    registry.CreateKey(ProfilesKey);
    registry.SetNumber(ProfilesKey, "players count", static_cast<uint32_t>(GetPlayersCount()));
    registry.SetNumber(ProfilesKey, "default player", static_cast<uint32_t>(m_DefaultPlayer));
    // Only sub-keys 0 to count-1 are written: after a drop from three profiles to two, "player 2"
    // stays in the store, but Load does not reach it while the count is 2.
    for (int i = 0; i < GetPlayersCount(); ++i) {
        const PLAYERPROFILE& profile = m_Profiles[static_cast<size_t>(i)];
        const std::string key = PlayerKey(i);
        registry.SetText(key, "name", CapName(profile.Name));
        registry.SetNumber(key, "status", static_cast<uint32_t>(profile.CampaignStatus));
        registry.SetNumber(key, "difficulty", static_cast<uint32_t>(profile.Difficulty));
        registry.SetNumber(key, "volumemaster", static_cast<uint32_t>(profile.VolumeMaster));
        registry.SetNumber(key, "volumemusic", static_cast<uint32_t>(profile.VolumeMusic));
        registry.SetNumber(key, "volumesfx2d", static_cast<uint32_t>(profile.VolumeSFX2D));
        registry.SetNumber(key, "volumesfx3d", static_cast<uint32_t>(profile.VolumeSFX3D));
        registry.SetNumber(key, "voiceenable", profile.VoiceEnabled ? 1u : 0u);
    }
    if (!registry.Save())
        ZLog::ReportError("Player profiles were not saved");
}

void ZPlayerProfileManager::SetDefaults()
{
    PLAYERPROFILE profile;
    profile.Name = "Corin Ember";
    profile.CampaignStatus = 1; // offered the first mission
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
    // Erased last, because the test above needs the count from before the removal. With four
    // profiles and default 3, removing 1 makes the default 2, the same profile one place lower. If
    // the default itself is removed, the index stays and names the next profile, unless it was the
    // last, when it steps back to the one before.
    m_Profiles.erase(m_Profiles.begin() + index);
}

// The pointer leads into m_Profiles, so it must not be kept across AddPlayer, RemovePlayer, Load
// or SetDefaults, which can move or replace the elements.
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
    // A null name is stored as an empty one; constructing a std::string from null would be
    // undefined.
    if (PLAYERPROFILE* profile = Find(index))
        profile->Name = CapName(name ? name : "");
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
    // Both operands are const lvalues of one type, so the reference binds without a copy. A bad
    // index still fills every output: 255 for the four volumes and true for the voice.
    const PLAYERPROFILE& values = profile ? *profile : NewProfile;
    master = values.VolumeMaster;
    music = values.VolumeMusic;
    sfx2D = values.VolumeSFX2D;
    sfx3D = values.VolumeSFX3D;
    voice = values.VoiceEnabled;
}
