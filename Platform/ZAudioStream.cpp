/*
 * Plays a sound file through a source by cycling a fixed set of buffers. Open checks the file,
 * Start fills and queues the buffers, and Pump must then be called regularly to refill those
 * already played. The source is borrowed, so it must outlive playback or Stop must be called
 * first.
 */
#include "ZAudioStream.h"

#include "ZAudioSource.h"

ZAudioStream::ZAudioStream()
    : m_Source(nullptr)
    , m_PlaysLeft(0)
    , m_Ended(true)
{}

// Runs before the members are destroyed, so the source has released m_Buffers by the time they are
// deleted.
ZAudioStream::~ZAudioStream()
{
    Stop();
}

bool ZAudioStream::Open(const char* enginePath)
{
    Stop();
    m_Error.clear();
    if (!m_File.Open(enginePath)) {
        m_Error = m_File.GetError();
        return false;
    }
    m_Chunk.resize(static_cast<size_t>(BufferFrames * m_File.GetChannels()));
    // This trial read proves the file holds sound; Start rewinds, so nothing is skipped.
    const int64_t got = m_File.Read(m_Chunk.data(), BufferFrames);
    if (got <= 0) {
        m_Error = got < 0 ? m_File.GetError() : std::string(enginePath) + ": holds no sound";
        m_File.Close();
        return false;
    }
    return true;
}

bool ZAudioStream::FillNext(ZAudioBuffer& buffer)
{
    if (m_Ended || !m_File.IsOpen())
        return false;
    int64_t got = m_File.Read(m_Chunk.data(), BufferFrames);
    // Zero frames means the end of the file. Another play rewinds and reads once more; if that
    // also yields nothing, the stream ends instead of looping forever.
    if (got == 0 && m_PlaysLeft != 0) {
        if (m_PlaysLeft > 0)
            --m_PlaysLeft;
        got = m_File.Rewind() ? m_File.Read(m_Chunk.data(), BufferFrames) : -1;
    }
    if (got < 0)
        m_Error = m_File.GetError();
    if (got <= 0) {
        m_Ended = true;
        return false;
    }
    return buffer.Fill(m_Chunk.data(), static_cast<size_t>(got), m_File.GetChannels(), m_File.GetSampleRate());
}

ZAudioBuffer* ZAudioStream::FindBuffer(uint32_t id)
{
    for (ZAudioBuffer& buffer : m_Buffers) {
        if (buffer.GetId() == id)
            return &buffer;
    }
    return nullptr;
}

bool ZAudioStream::Start(ZAudioSource& source, int plays)
{
    Stop();
    if (!m_File.IsOpen() || !source.IsValid() || !m_File.Rewind())
        return false;
    // Counts the repeats after the first play: 3 plays give 2, while 0 or less gives -1, which is
    // never decremented and so repeats endlessly.
    m_PlaysLeft = plays <= 0 ? -1 : plays - 1;
    m_Ended = false;
    m_Source = &source;
    source.Reset();
    for (ZAudioBuffer& buffer : m_Buffers) {
        if (!FillNext(buffer))
            break;
        // Queued after filling, because the buffer's id exists only from its first Fill.
        source.Queue(buffer.GetId());
    }
    if (source.GetQueued() == 0) {
        m_Source = nullptr;
        return false;
    }
    source.Play();
    return true;
}

void ZAudioStream::Stop()
{
    if (m_Source)
        m_Source->Reset();
    m_Source = nullptr;
    m_Ended = true;
}

bool ZAudioStream::Pump()
{
    if (!m_Source)
        return false;
    uint32_t played[BufferCount];
    const int count = m_Source->Unqueue(played, BufferCount);
    for (int i = 0; i < count; ++i) {
        ZAudioBuffer* buffer = FindBuffer(played[i]);
        if (buffer && FillNext(*buffer))
            m_Source->Queue(buffer->GetId());
    }
    // An empty queue means the last buffer has finished, not merely that the file has been read to
    // its end.
    if (m_Source->GetQueued() == 0) {
        Stop();
        return false;
    }
    // A paused source is not stopped, so pumping does not resume it.
    if (m_Source->IsStopped())
        m_Source->Play(); // ran dry between two frames: go on with what is queued
    return true;
}
