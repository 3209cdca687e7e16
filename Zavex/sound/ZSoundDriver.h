#pragma once
// ZSoundDriver: the one sound driver of the engine, reached through the exported `SoundDriver`.
// The game program calls its virtual operations by position, so the slot order below is binding.
// Volumes are 0 to 255. Channels are chosen from a 2D and a 3D pool; in the 2D pool entry 0 is kept for
// the ambient music stream and entry 1 for any other stream. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZSound;
class ZSample;
class ZSampleCollection;
class ZVector3;

// Kind of a loaded sample.
enum ZFMS_TYPE : int32_t
{
    ZFMS_NONE = 0,
    ZFMS_3D = 1,
    ZFMS_2D = 2,
    ZFMS_STREAM = 3,
};

// One channel of a pool.
struct ZSOUNDCHANNELINFO
{
    float Priority = 0.0f; // of the sound on it; 0 when free
    bool InUse = false;
    int32_t Channel = 0;     // fixed when the pool is built
    ZSound* Sound = nullptr; // one reference held while it plays
};

class ZAVEX_API ZSoundDriver
{
public:
    ZSoundDriver();
    virtual ~ZSoundDriver(); // slot 0

    virtual void Init(unsigned long softwareChannels) = 0;  // slot 1
    virtual void SetMasterVolume(unsigned long volume) = 0; // slot 2
    virtual unsigned long GetMasterVolume() = 0;            // slot 3
    virtual void Set3DSFXVolume(unsigned long volume) = 0;  // slot 4
    virtual unsigned long Get3DSFXVolume() = 0;             // slot 5
    virtual void Set2DSFXVolume(unsigned long volume) = 0;  // slot 6
    virtual unsigned long Get2DSFXVolume() = 0;             // slot 7
    virtual void SetMusicVolume(unsigned long volume) = 0;  // slot 8
    virtual unsigned long GetMusicVolume() = 0;             // slot 9
    virtual bool IsDopplerEnabled() = 0;                    // slot 10
    virtual void DopplerEnable(bool enable) = 0;            // slot 11
    // Loads a file as a sample or stream; the caller owns the reference it returns. Null on failure.
    virtual ZSample* CreateSample(const char* file, ZFMS_TYPE kind) = 0; // slot 12
    virtual void DeleteSample(void* handle, ZFMS_TYPE kind) = 0;         // slot 13
    // Plays the sound (or a class-farm copy of it); the channel, or -1 when nothing plays.
    virtual int PlaySoundA(ZSound* sound, bool playCopy) = 0;                     // slot 14
    virtual void StopPlayingSound(ZSound* sound) = 0;                             // slot 15
    virtual void StopPlayingAll() = 0;                                            // slot 16
    virtual void PauseAll() = 0;                                                  // slot 17
    virtual void ContinueAll() = 0;                                               // slot 18
    virtual void Update() = 0;                                                    // slot 19
    virtual void SetListenerAbsolutePosition(ZVector3& position, float step) = 0; // slot 20
    virtual ZVector3 GetListenerAbsolutePosition() = 0;                           // slot 21
    virtual void SetObjectPosition(ZSound* sound, float step) = 0;                // slot 22
    virtual void SetObjectFrequency(ZSound* sound) = 0;                           // slot 23
    virtual void SetObjectVolume(ZSound* sound) = 0;                              // slot 24
    virtual void SetSampleRange(ZSound* sound) = 0;                               // slot 25
    virtual bool IsObjectPlaying(ZSound* sound) = 0;                              // slot 26
    virtual void UpdateVolumes() = 0;                                             // slot 27
    // A free (or the cheapest lower-priority) channel of the pool of that kind; borrowed, null if none.
    virtual ZSOUNDCHANNELINFO* GetFirstFreeChannel(float priority, ZFMS_TYPE kind) = 0; // slot 28

    // Sound the engine makes itself (a movie's track): streams of interleaved signed 16-bit samples handed
    // over piece by piece, main thread only. These slots come after the binding ones; a driver that plays
    // no such sound keeps the base bodies.
    // Opens a stream at that rate with 1 or 2 channels; its id, or -1 when the driver cannot (base).
    virtual int32_t OpenPcmStream(uint32_t sampleRate, uint32_t channels); // slot 29
    // Appends frames (one sample per channel each) to the stream; false when it is not open (base).
    virtual bool QueuePcm(int32_t stream, const int16_t* samples, uint32_t frames); // slot 30
    // Stops the stream and forgets it; an unknown id does nothing.
    virtual void ClosePcmStream(int32_t stream); // slot 31

    // The shared sample of that file and kind, with a reference for the caller; null without a collection.
    ZSample* GetSample(const char* file, ZFMS_TYPE kind);
    // Hands one reference of the sample back to the collection; nothing for null.
    void RemoveSample(ZSample* sample);
    // Moves the listener by the offset.
    void MoveListener(ZVector3& offset, float step);

    ZSoundDriver(const ZSoundDriver&) = delete;
    ZSoundDriver& operator=(const ZSoundDriver&) = delete;

protected:
    // Releases the collection's samples, which has the driver free their handles. A driver calls it in
    // its own destructor, while its DeleteSample can still be called.
    void DeleteSampleCollection();

    ZSampleCollection* m_SampleCollection; // owned
    uint32_t m_SoftwareChannels;           // the Init argument; 0 once the pools are built
    uint32_t m_Channels2D;
    uint32_t m_Channels3D;
};

// The engine's sound driver: created by ZavexSoundInit, deleted by ZavexSoundDestroy; null otherwise.
extern ZAVEX_API ZSoundDriver* SoundDriver;
