#pragma once
// ZRecordingSoundDriver: a silent sound driver that plays nothing and records every call, so that the
// engine runs headless and tests can read what was played, the volumes, the listener and the channel
// count passed at start. It holds no reference on the sounds it records: a recorded pointer is only
// compared, never used. A sound counts as playing from PlaySoundA until it is stopped or FinishSound.
#include "sound/ZSoundDriver.h"
#include "core/ZVector3.h"
#include "ZExport.h"

#include <cstdint>
#include <string>
#include <vector>

class ZAVEX_API ZRecordingSoundDriver : public ZSoundDriver
{
public:
    struct PlayRecord
    {
        ZSound* Sound;
        bool PlayCopy;
    };
    struct PositionRecord
    {
        ZSound* Sound;
        float Step;
    };
    struct SampleRecord
    {
        std::string File;
        ZFMS_TYPE Type;
    };
    struct DeleteRecord
    {
        void* Handle;
        ZFMS_TYPE Type;
    };

    ZRecordingSoundDriver();
    ~ZRecordingSoundDriver() override;

    void Init(unsigned long softwareChannels) override;
    void SetMasterVolume(unsigned long volume) override;
    unsigned long GetMasterVolume() override;
    void Set3DSFXVolume(unsigned long volume) override;
    unsigned long Get3DSFXVolume() override;
    void Set2DSFXVolume(unsigned long volume) override;
    unsigned long Get2DSFXVolume() override;
    void SetMusicVolume(unsigned long volume) override;
    unsigned long GetMusicVolume() override;
    bool IsDopplerEnabled() override;
    void DopplerEnable(bool enable) override;
    // Makes a sample with a made-up handle (never null) for kinds 1 to 3; null for kind 0.
    ZSample* CreateSample(const char* file, ZFMS_TYPE kind) override;
    void DeleteSample(void* handle, ZFMS_TYPE kind) override;
    // Records the play; -1 for a null sound, else a running channel number from 0.
    int PlaySoundA(ZSound* sound, bool playCopy) override;
    void StopPlayingSound(ZSound* sound) override;
    void StopPlayingAll() override;
    void PauseAll() override;
    void ContinueAll() override;
    void Update() override;
    void SetListenerAbsolutePosition(ZVector3& position, float step) override;
    ZVector3 GetListenerAbsolutePosition() override;
    void SetObjectPosition(ZSound* sound, float step) override;
    void SetObjectFrequency(ZSound* sound) override;
    void SetObjectVolume(ZSound* sound) override;
    void SetSampleRange(ZSound* sound) override;
    bool IsObjectPlaying(ZSound* sound) override;
    void UpdateVolumes() override;
    // No channel pools: always null.
    ZSOUNDCHANNELINFO* GetFirstFreeChannel(float priority, ZFMS_TYPE kind) override;
    // PCM streams are accepted and their samples kept (ids from 1).
    int32_t OpenPcmStream(uint32_t sampleRate, uint32_t channels) override;
    bool QueuePcm(int32_t stream, const int16_t* samples, uint32_t frames) override;
    void ClosePcmStream(int32_t stream) override;

    struct PcmStreamRecord
    {
        int32_t Id;
        uint32_t SampleRate;
        uint32_t Channels;
        bool Open;
        std::vector<int16_t> Samples;
    };
    const std::vector<PcmStreamRecord>& GetPcmStreams() const { return m_PcmStreams; }

    // Test control: the sound ends as if its sample had played out.
    void FinishSound(ZSound* sound);

    // What was recorded.
    bool WasInitialised() const { return m_Initialised; }
    unsigned long GetInitChannels() const { return m_InitChannels; }
    const std::vector<PlayRecord>& GetPlayed() const { return m_Played; }
    const std::vector<ZSound*>& GetStopped() const { return m_Stopped; }
    const std::vector<PositionRecord>& GetObjectPositions() const { return m_ObjectPositions; }
    const std::vector<ZSound*>& GetFrequencyChanges() const { return m_FrequencyChanges; }
    const std::vector<ZSound*>& GetVolumeChanges() const { return m_VolumeChanges; }
    const std::vector<ZSound*>& GetRangeChanges() const { return m_RangeChanges; }
    const std::vector<SampleRecord>& GetCreatedSamples() const { return m_CreatedSamples; }
    const std::vector<DeleteRecord>& GetDeletedSamples() const { return m_DeletedSamples; }
    const std::vector<ZSound*>& GetPlaying() const { return m_Playing; }
    float GetListenerStep() const { return m_ListenerStep; }
    int GetListenerChanges() const { return m_ListenerChanges; }
    int GetStopAllCount() const { return m_StopAllCount; }
    int GetPauseAllCount() const { return m_PauseAllCount; }
    int GetContinueAllCount() const { return m_ContinueAllCount; }
    int GetUpdateCount() const { return m_UpdateCount; }
    int GetUpdateVolumesCount() const { return m_UpdateVolumesCount; }

private:
    bool m_Initialised = false;
    unsigned long m_InitChannels = 0;
    unsigned long m_MasterVolume = 255;
    unsigned long m_Volume3D = 255;
    unsigned long m_Volume2D = 255;
    unsigned long m_MusicVolume = 255;
    bool m_Doppler = false;
    ZVector3 m_ListenerPosition;
    float m_ListenerStep = 0.0f;
    int m_ListenerChanges = 0;
    int m_NextChannel = 0;
    uintptr_t m_NextHandle = 1;
    std::vector<PlayRecord> m_Played;
    std::vector<ZSound*> m_Playing;
    std::vector<ZSound*> m_Stopped;
    std::vector<PositionRecord> m_ObjectPositions;
    std::vector<ZSound*> m_FrequencyChanges;
    std::vector<ZSound*> m_VolumeChanges;
    std::vector<ZSound*> m_RangeChanges;
    std::vector<SampleRecord> m_CreatedSamples;
    std::vector<DeleteRecord> m_DeletedSamples;
    int m_StopAllCount = 0;
    int m_PauseAllCount = 0;
    int m_ContinueAllCount = 0;
    int m_UpdateCount = 0;
    int m_UpdateVolumesCount = 0;
    std::vector<PcmStreamRecord> m_PcmStreams;
};
