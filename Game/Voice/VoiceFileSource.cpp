/*
 * Plays queued samples to a reader as if they were being recorded, with one mutex guarding the
 * queue, the flags and the state. Open, Start, Stop and Close move through the states, and samples
 * are given out only while recording. The read position is never set back, so a restarted source
 * goes on where it stopped.
 */
#include "VoiceFileSource.h"

#include "AudioInError.h"
#include "ZSoundFile.h"

#include <algorithm>

VoiceFileSource::VoiceFileSource(int rate, std::chrono::milliseconds timeOut)
    : m_Rate(rate)
    , m_TimeOut(timeOut)
{}

// The file is read and checked before the mutex is taken, so a slow read does not hold up the
// reader, and a failure queues nothing.
bool VoiceFileSource::AppendFile(const std::string& path, std::string& error)
{
    ZSoundFile file;
    std::vector<int16_t> pcm;
    if (!file.Open(path.c_str()) || !file.ReadAllMono(pcm)) {
        error = file.GetError(); // it names the file
        return false;
    }
    if (file.GetSampleRate() != m_Rate) {
        error = path + ": " + std::to_string(file.GetSampleRate()) + " Hz where " + std::to_string(m_Rate) +
                " Hz are needed";
        return false;
    }
    Append(pcm);
    return true;
}

void VoiceFileSource::Append(std::span<const int16_t> samples)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Samples.insert(m_Samples.end(), samples.begin(), samples.end());
        // Lets the end be reported once more, after these samples.
        m_EndReported = false;
        // Cleared here rather than left to the woken reader, so IsDrained is already false when
        // Append returns.
        m_Waiting = false;
    }
    m_Changed.notify_all();
}

bool VoiceFileSource::IsDrained()
{
    std::lock_guard lock(m_Mutex);
    return m_Waiting;
}

int VoiceFileSource::Open(int rate)
{
    std::lock_guard lock(m_Mutex);
    if (m_State != State::Closed)
        return AudioInWrongState;
    if (rate != m_Rate)
        return AudioInBadFormat;
    m_State = State::Opened;
    return AudioInSuccess;
}

// Refused only when closed, so it also resumes after Stop. An earlier Wake is forgotten, or the
// next wait would end at once.
int VoiceFileSource::Start()
{
    std::lock_guard lock(m_Mutex);
    if (m_State == State::Closed)
        return AudioInWrongState;
    m_State = State::Recording;
    m_Woken = false;
    return AudioInSuccess;
}

int VoiceFileSource::GetSamples(std::span<int16_t> buffer, size_t& copied)
{
    copied = 0;
    std::unique_lock lock(m_Mutex);
    if (m_State != State::Recording)
        return AudioInWrongState;
    // Returns before the end report, so an empty buffer does not use it up.
    if (buffer.empty())
        return AudioInSuccess;
    if (m_Read == m_Samples.size()) {
        if (!m_EndReported) {
            m_EndReported = true;
            return AudioInSuccess;
        }
        m_Waiting = true;
        // The lock is released while waiting, so Append and Wake can get in. False means the time
        // ran out with neither a Wake nor new samples.
        const bool more = m_Changed.wait_for(lock, m_TimeOut, [this] { return m_Woken || m_Read < m_Samples.size(); });
        m_Waiting = false;
        if (!more)
            return AudioInTimeOut;
        // A Wake gives success with 0 samples, and the flag holds until the next Start.
        if (m_Woken)
            return AudioInSuccess;
    }
    // With 1000 samples queued, 900 read and a buffer of 256, 100 are copied.
    copied = std::min(buffer.size(), m_Samples.size() - m_Read);
    std::copy_n(m_Samples.begin() + static_cast<std::ptrdiff_t>(m_Read), copied, buffer.begin());
    m_Read += copied;
    return AudioInSuccess;
}

int VoiceFileSource::Stop()
{
    std::lock_guard lock(m_Mutex);
    if (m_State != State::Recording)
        return AudioInWrongState;
    m_State = State::Stopped;
    return AudioInSuccess;
}

int VoiceFileSource::Close()
{
    std::lock_guard lock(m_Mutex);
    if (m_State == State::Recording || m_State == State::Closed)
        return AudioInWrongState;
    m_State = State::Closed;
    return AudioInSuccess;
}

void VoiceFileSource::Wake()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Woken = true;
    }
    m_Changed.notify_all();
}
