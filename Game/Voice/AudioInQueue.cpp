/*
 * Passes recorded samples from a writer to a reader through one buffer being filled and a deque of
 * full ones. Write moves a buffer into the deque once it is full and then wakes the reader; Read
 * copies from the front one, keeping its place there in an offset between calls. The mutex guards
 * all this state, and the overrun and wake flags end a wait just as data does.
 */
#include "AudioInQueue.h"

#include "AudioInError.h"

#include <algorithm>

AudioInQueue::AudioInQueue(std::chrono::milliseconds timeOut)
    : m_TimeOut(timeOut)
{
    m_Filling.reserve(BufferSamples);
}

void AudioInQueue::Write(std::span<const int16_t> samples)
{
    bool handed = false;
    {
        std::lock_guard lock(m_Mutex);
        while (!samples.empty()) {
            const size_t count = std::min(samples.size(), BufferSamples - m_Filling.size());
            m_Filling.insert(m_Filling.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
            samples = samples.subspan(count);
            if (m_Filling.size() < BufferSamples)
                break;
            // The buffer just filled counts too: with 49 queued it is the 50th, and it is dropped
            // along with them, since m_Filling is replaced below.
            if (m_Full.size() + 1 >= BufferCount) {
                // Every buffer is full: drop them all and go on recording into empty ones.
                m_Full.clear();
                m_ReadOffset = 0;
                m_Overrun = true;
            } else {
                m_Full.push_back(std::move(m_Filling));
            }
            m_Filling = {};
            m_Filling.reserve(BufferSamples);
            handed = true;
        }
    }
    if (handed)
        m_Data.notify_all();
}

int AudioInQueue::Read(std::span<int16_t> buffer, size_t& copied, int& status, size_t& pending)
{
    copied = 0;
    std::unique_lock lock(m_Mutex);
    // An empty span never waits, so such a call can poll status and pending.
    if (!buffer.empty() && !m_Overrun && m_Full.empty() && !m_Woken) {
        if (!m_Data.wait_for(lock, m_TimeOut, [this] { return m_Woken || m_Overrun || !m_Full.empty(); })) {
            status = TimedOut;
            pending = 0;
            return AudioInTimeOut;
        }
    }
    if (m_Overrun) {
        m_Overrun = false;
        status = Normal;
        pending = 0;
        return AudioInOverrun;
    }
    // Taken before copying, so a read that brings the queue below HighWater still reports
    // AboveHighWater.
    status = m_Full.size() >= HighWater ? AboveHighWater : Normal;
    while (copied < buffer.size() && !m_Full.empty()) {
        const std::vector<int16_t>& front = m_Full.front();
        const size_t count = std::min(buffer.size() - copied, front.size() - m_ReadOffset);
        std::copy_n(front.begin() + static_cast<std::ptrdiff_t>(m_ReadOffset), count,
                    buffer.begin() + static_cast<std::ptrdiff_t>(copied));
        copied += count;
        m_ReadOffset += count;
        if (m_ReadOffset == front.size()) {
            m_Full.pop_front();
            m_ReadOffset = 0;
        }
    }
    // Three full buffers with 1500 samples read leave two and an offset of 400, so 1800 are
    // pending; the buffer being filled is not counted.
    pending = m_Full.size() * BufferSamples - m_ReadOffset;
    return AudioInSuccess;
}

void AudioInQueue::Wake()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Woken = true;
    }
    m_Data.notify_all();
}

void AudioInQueue::Reset()
{
    std::lock_guard lock(m_Mutex);
    m_Full.clear();
    m_Filling.clear();
    m_ReadOffset = 0;
    m_Overrun = false;
    m_Woken = false;
}

size_t AudioInQueue::Held()
{
    std::lock_guard lock(m_Mutex);
    return m_Full.size();
}
