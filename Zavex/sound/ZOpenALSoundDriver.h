#pragma once
// ZOpenALSoundDriver: the engine's sound driver playing through OpenAL Soft, with files decoded by
// libsndfile (WAV, OGG and the rest it knows).
//
// Channels: Init(n) makes n/2 2D channels numbered 0 to n/2-1 and n/2 3D channels numbered n/2 to n-1 (the
// library offers no hardware channels), one OpenAL source each. 2D channel 0 is kept for the level's
// ambient music stream, 2D channel 1 for any other stream, the rest for 2D samples; a sound takes a free
// channel of its pool or the one of lowest priority below its own. 3D samples are loaded mono and placed
// in space (full volume up to the sound's minimum radius, then falling as radius / distance); 2D samples
// and streams play as they are at the listener. A sound's channel volume is its volume times the volume of
// its category (3D effects, 2D effects, music) / 255, under the master volume.
//
// Samples are decoded whole when loaded; streams are decoded while they play and refilled by Update, which
// the game calls once a frame. A file that is missing, damaged or not a sound gives no sample (null) and a
// line in the error log. Without an audio device (Init cannot open one) the driver stays silent: every play
// gives -1 and the reason is in the error log.
//
// Output: the speakers, or OpenAL Soft's loopback device, which mixes only when RenderMix is called (tests
// and machines without a sound card). Main thread only; OpenAL Soft's mixing thread is the library's.
#include "ZExport.h"
#include "sound/ZSoundDriver.h"
#include "core/ZVector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ZAudioDevice;
class ZAudioSource;

class ZAVEX_API ZOpenALSoundDriver : public ZSoundDriver
{
public:
    enum class Output
    {
        Speakers,
        Loopback,
    };

    explicit ZOpenALSoundDriver(Output output = Output::Speakers, int loopbackRate = 44100);
    // Stops every channel, drops every sound's reference (Update), frees the samples, closes the device.
    ~ZOpenALSoundDriver() override;

    void Init(unsigned long softwareChannels) override;
    // Values above 255 become 255.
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
    // Kind 1 loads a mono 3D sample, kind 2 a 2D sample, kind 3 opens a stream; the caller's reference.
    ZSample* CreateSample(const char* file, ZFMS_TYPE kind) override;
    void DeleteSample(void* handle, ZFMS_TYPE kind) override;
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
    ZSOUNDCHANNELINFO* GetFirstFreeChannel(float priority, ZFMS_TYPE kind) override;
    // PCM streams (a movie's sound) play on sources of their own, outside the channel pools, at the listener
    // and at full volume under the master volume. Each QueuePcm piece becomes one buffer queued on the
    // stream's source, which starts (or goes on, after running dry) as soon as something is queued; played
    // buffers are taken back at the next QueuePcm or Update. A stream holds at most MaxPcmPieces pieces
    // not yet played: a further piece is dropped (false). PauseAll and ContinueAll hold and go on with them
    // too. -1 without a device, for a rate of 0 or a channel count other than 1 or 2.
    static constexpr int MaxPcmPieces = 256;
    int32_t OpenPcmStream(uint32_t sampleRate, uint32_t channels) override;
    bool QueuePcm(int32_t stream, const int16_t* samples, uint32_t frames) override;
    void ClosePcmStream(int32_t stream) override;

    // Loopback output only: mixes frames stereo frames (interleaved left, right) into out. False otherwise.
    bool RenderMix(float* out, int frames);
    // The device's mixing rate; 0 without a device.
    int GetOutputRate() const;
    // True once Init has opened the output.
    bool HasOutput() const;
    // The pools (borrowed, for inspection).
    const std::vector<ZSOUNDCHANNELINFO>& Get2DChannels() const { return m_Table2D; }
    const std::vector<ZSOUNDCHANNELINFO>& Get3DChannels() const { return m_Table3D; }
    // The volume (0 to 255) set on a channel by the latest play or volume change; -1 for no such channel.
    int GetChannelVolume(int channel) const;
    // The frequency (Hz) a channel plays at; 0 when it plays nothing.
    unsigned long GetChannelFrequency(int channel) const;

    struct Handle; // one loaded sample or stream

    // Whether the PCM stream's source is playing (not paused, stopped or run dry); false for an unknown id.
    bool IsPcmStreamPlaying(int32_t stream) const;

private:
    struct Channel;
    struct PcmStream;

    PcmStream* FindPcmStream(int32_t stream) const;

    Handle* FindHandle(void* handle) const;
    Channel* FindChannel(int32_t channel);
    bool ChannelPlays(const Channel& channel) const;
    void StopChannel(Channel& channel);
    void ReleaseEntry(ZSOUNDCHANNELINFO& entry);
    void PlaceSound(Channel& channel, ZSound* sound, float step);
    unsigned long CategoryVolume(ZFMS_TYPE kind) const;

    Output m_Output;
    int m_LoopbackRate;
    bool m_Doppler;
    uint32_t m_MusicVolume;
    uint32_t m_Volume2D;
    uint32_t m_Volume3D;
    std::vector<ZSOUNDCHANNELINFO> m_Table2D;
    std::vector<ZSOUNDCHANNELINFO> m_Table3D;

    uint32_t m_MasterVolume;
    std::unique_ptr<ZAudioDevice> m_Device;
    std::vector<std::unique_ptr<Channel>> m_Channels; // by channel number
    std::unordered_map<void*, std::unique_ptr<Handle>> m_Handles;
    std::vector<std::unique_ptr<PcmStream>> m_PcmStreams;
    int32_t m_NextPcmStream = 1;
    ZVector3 m_ListenerPosition;
};
