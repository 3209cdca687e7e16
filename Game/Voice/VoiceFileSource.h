#pragma once
// VoiceFileSource: samples from a sound file, or handed over by a test, given out as a microphone would
// give them. Queued samples are read in order; when they run out the source reports that once (0 samples,
// success, so that the recogniser ends the utterance) and then waits for more, up to its time-out or a
// Wake. Append queues more at any time, from any thread.
#include "VoiceSampleSource.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class VoiceFileSource : public VoiceSampleSource
{
public:
    explicit VoiceFileSource(int rate, std::chrono::milliseconds timeOut = std::chrono::milliseconds(10000));

    // Queues the samples of a mono or stereo sound file of the source's rate (mixed down to one channel).
    // False with the reason in error for a file that cannot be read or has another rate.
    bool AppendFile(const std::string& path, std::string& error);
    void Append(std::span<const int16_t> samples);
    // Every queued sample has been read, the end reported, and the reader waits for more.
    bool IsDrained();

    int Open(int rate) override;
    int Start() override;
    int GetSamples(std::span<int16_t> buffer, size_t& copied) override;
    int Stop() override;
    int Close() override;
    void Wake() override;

private:
    enum class State
    {
        Closed,
        Opened,
        Recording,
        Stopped,
    };

    const int m_Rate;
    const std::chrono::milliseconds m_TimeOut;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<int16_t> m_Samples;
    size_t m_Read = 0;
    bool m_EndReported = false;
    bool m_Woken = false;
    bool m_Waiting = false;
    State m_State = State::Closed;
};
