#pragma once
// ZAudioSource: one OpenAL source, the player of one sound channel. It plays one buffer (looped or once)
// or a queue of buffers fed by a stream. A source that is not spatial plays at the listener, unattenuated
// and, for a mono buffer, centred. Positions are in engine coordinates (left-handed, see ZAudioDevice).
// Needs the audio device's context to be current for its whole life. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZAudioBuffer;

class ZAVEX_API ZAudioSource
{
public:
    ZAudioSource();
    ~ZAudioSource();
    ZAudioSource(const ZAudioSource&) = delete;
    ZAudioSource& operator=(const ZAudioSource&) = delete;

    // Makes the OpenAL source; false when the device has none left.
    bool Create();
    bool IsValid() const { return m_Id != 0; }

    // Stops and leaves the source with no buffer and an empty queue.
    void Reset();
    // Reset, then the buffer becomes the one to play (Play starts it from its first frame).
    void SetBuffer(const ZAudioBuffer& buffer, bool loop);
    void Play();
    void Stop();
    void Pause();
    // Paused: plays on; in any other state nothing happens.
    void Resume();
    bool IsPlaying() const; // playing or paused
    bool IsPaused() const;
    bool IsStopped() const; // stopped, or never started

    void SetSpatial(bool spatial);
    void SetPosition(const float position[3], const float velocity[3]);
    void SetGain(float gain);
    void SetPitch(float pitch);
    // Full volume up to minDistance, then falling as minDistance / distance, silent beyond maxDistance.
    void SetDistances(float minDistance, float maxDistance);

    // Stream feeding: appends a filled buffer; takes back the buffers already played (ids into out, at
    // most capacity); the number of buffers still queued.
    void Queue(uint32_t bufferId);
    int Unqueue(uint32_t* out, int capacity);
    int GetQueued() const;

private:
    uint32_t m_Id;
};
