#pragma once
// ZAudioBuffer: one OpenAL buffer of 16-bit PCM, mono or stereo. A mono buffer can be placed in space; a
// stereo one always plays as it is. Needs the audio device's context to be current for its whole life.
// Main thread only.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>

class ZAVEX_API ZAudioBuffer
{
public:
    ZAudioBuffer();
    ~ZAudioBuffer();
    ZAudioBuffer(const ZAudioBuffer&) = delete;
    ZAudioBuffer& operator=(const ZAudioBuffer&) = delete;

    // Copies frames interleaved frames of 1 or 2 channels at rate Hz into the buffer (made on first use).
    // False when there is no current context or the data is refused.
    bool Fill(const int16_t* pcm, size_t frames, int channels, int rate);

    uint32_t GetId() const { return m_Id; } // 0 before the first Fill
    int GetRate() const { return m_Rate; }
    int GetChannels() const { return m_Channels; }
    size_t GetFrames() const { return m_Frames; }

private:
    uint32_t m_Id;
    int m_Rate;
    int m_Channels;
    size_t m_Frames;
};
