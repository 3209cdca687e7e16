#pragma once
// ZPlayerProfileManager: the player profiles (at most eight) held in memory. One static instance lives
// from the library's load (its constructor loads the profiles) to its unload (its destructor saves them),
// reached through ZavexGetPlayerProfileManager. Setters change memory only; Save writes the store.
// Indices must lie in 0..count-1; an index outside answers the new-profile values and changes nothing.
// The store is ZRegistry (per user; see its header for the location): key
// "SOFTWARE\Brinmoor Interactive\Ember Line" with "players count", "default player" and one sub-key
// "player %d" per profile. Without a store, Load gives the defaults and Save writes nothing.
// Main thread only.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PLAYERPROFILE
{
    std::string Name;           // empty for a new profile
    int32_t CampaignStatus = 1; // the mission count the game reads
    int32_t Difficulty = 1;
    int32_t VolumeMaster = 255; // 0 to 255
    int32_t VolumeMusic = 255;
    int32_t VolumeSFX2D = 255;
    int32_t VolumeSFX3D = 255;
    bool VoiceEnabled = true;
};

class ZAVEX_API ZPlayerProfileManager
{
public:
    static constexpr int32_t MaxProfiles = 8;
    static constexpr size_t MaxNameLength = 255; // bytes; longer names are cut

    ZPlayerProfileManager();  // Load
    ~ZPlayerProfileManager(); // Save
    ZPlayerProfileManager(const ZPlayerProfileManager&) = default;
    ZPlayerProfileManager& operator=(const ZPlayerProfileManager&) = default;

    // Reads the profile store; without the key, one default profile (SetDefaults). Counts above eight are
    // cut to eight and a default player that names no profile becomes 0.
    void Load();
    // Writes the profile store atomically; a failure is logged and leaves the previous file.
    void Save();
    // One default profile ("Corin Ember", campaign status 1: the first mission) and default player 0.
    void SetDefaults();

    int GetPlayersCount() const;
    // Appends a new profile and makes it the default player; the new index, or -1 with eight profiles.
    int AddPlayer();
    // Profile 0 is never removed. The default player follows its profile: it moves back by one when it
    // stood after the removed profile or was the last one.
    void RemovePlayer(int index);
    void SetDefaultPlayer(int index) { m_DefaultPlayer = index; }
    int GetDefaultPlayer() const { return m_DefaultPlayer; }

    std::string GetPlayerName(int index) const;
    void SetPlayerName(int index, const char* name);
    int GetPlayerCampaignStatus(int index) const;
    void SetPlayerCampaignStatus(int index, int status);
    int GetPlayerDifficulty(int index) const;
    void SetPlayerDifficulty(int index, int difficulty);
    int GetPlayerVolumeMaster(int index) const;
    void SetPlayerVolumeMaster(int index, int volume);
    int GetPlayerVolumeMusic(int index) const;
    void SetPlayerVolumeMusic(int index, int volume);
    int GetPlayerVolumeSFX2D(int index) const;
    void SetPlayerVolumeSFX2D(int index, int volume);
    int GetPlayerVolumeSFX3D(int index) const;
    void SetPlayerVolumeSFX3D(int index, int volume);
    bool GetPlayerVoiceEnable(int index) const;
    void SetPlayerVoiceEnable(int index, bool enable);
    void SetPlayerVolumes(int index, int master, int music, int sfx2D, int sfx3D, bool voice);
    void GetPlayerVolumes(int index, int& master, int& music, int& sfx2D, int& sfx3D, bool& voice) const;

private:
    const PLAYERPROFILE* Find(int index) const;
    PLAYERPROFILE* Find(int index);

    int32_t m_DefaultPlayer;
    int32_t m_MaxPlayers;
    std::vector<PLAYERPROFILE> m_Profiles;
};

// The profile manager of the engine library (borrowed).
extern "C" ZAVEX_API ZPlayerProfileManager* ZavexGetPlayerProfileManager();
