#pragma once
// AudioInQueue: the capture buffers between the audio thread that records and the reader. The recording
// side fills fixed buffers of BufferSamples samples and hands each full one to the reader's queue; the
// reader takes samples in arrival order. BufferCount buffers exist: when the reader falls so far behind
// that all of them are full, the queue is flushed (the recorded samples are dropped), the reader is told
// once (AudioInOverrun) and recording goes on into the emptied buffers.
//
// Threads: Write runs on the recording thread, Read on the reader, Wake and Reset anywhere; every field is
// guarded by the mutex and no one waits while holding it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

class AudioInQueue
{
public:
    static constexpr size_t BufferSamples = 1100; // 2200 bytes of 16-bit samples
    static constexpr size_t BufferCount = 50;
    static constexpr size_t HighWater = 38; // three quarters of the buffers held

    enum Status
    {
        Normal = 0,
        TimedOut = 1,
        AboveHighWater = 2,
    };

    explicit AudioInQueue(std::chrono::milliseconds timeOut = std::chrono::milliseconds(10000));

    // Recording side: appends samples, handing each full buffer to the reader.
    void Write(std::span<const int16_t> samples);

    // Copies up to buffer.size() samples of full buffers. Waits up to the time-out for the first buffer
    // when none is queued (AudioInTimeOut, status TimedOut). AudioInOverrun once after a flush, with no
    // samples. A Wake ends the wait with success and no samples. status: Normal or AboveHighWater while
    // HighWater or more buffers are held; pending: samples queued and not read.
    int Read(std::span<int16_t> buffer, size_t& copied, int& status, size_t& pending);

    // Ends a wait of Read now and makes waits return at once until the next Reset.
    void Wake();
    // Empties the queue and the buffer being filled and clears a pending overrun and a Wake.
    void Reset();

    // Full buffers waiting for the reader.
    size_t Held();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Data;
    const std::chrono::milliseconds m_TimeOut;
    std::deque<std::vector<int16_t>> m_Full;
    std::vector<int16_t> m_Filling;
    size_t m_ReadOffset = 0; // into the front full buffer
    bool m_Overrun = false;
    bool m_Woken = false;
};
