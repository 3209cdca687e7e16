#pragma once
// VoiceSampleSource: where the recognition thread gets its 16-bit mono samples (the microphone, or a file
// in tests). Open, Start, GetSamples, Stop and Close run on the recognition thread (Open and Close may run
// on the main thread while no recognition thread exists); Wake may be called from any thread.
// Every operation gives an AudioInError code.
#include <cstddef>
#include <cstdint>
#include <span>

class VoiceSampleSource
{
public:
    virtual ~VoiceSampleSource() = default;

    /* 1 */ virtual int Open(int rate) = 0;
    /* 2 */ virtual int Start() = 0;
    // Copies up to buffer.size() samples into buffer and sets copied. Waits for samples up to the source's
    // time-out when none are queued (AudioInTimeOut then); Wake cuts the wait short (0 copied, success). A
    // source that has no more samples to give copies 0 with success.
    /* 3 */ virtual int GetSamples(std::span<int16_t> buffer, size_t& copied) = 0;
    /* 4 */ virtual int Stop() = 0;
    // Refused (AudioInWrongState) while recording.
    /* 5 */ virtual int Close() = 0;
    // Ends a wait in GetSamples now and makes the next waits return at once, until the next Start.
    /* 6 */ virtual void Wake() = 0;
};
