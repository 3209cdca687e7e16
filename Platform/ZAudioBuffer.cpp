/*
 * Owns one OpenAL buffer name, generated on the first fill and reused by later ones, so its id
 * stays the same until destruction.
 */
#include "ZAudioBuffer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <climits>

ZAudioBuffer::ZAudioBuffer()
    : m_Id(0)
    , m_Rate(0)
    , m_Channels(0)
    , m_Frames(0)
{}

ZAudioBuffer::~ZAudioBuffer()
{
    // OpenAL refuses to delete a buffer still attached to a source, so sources must let go of it
    // first.
    if (m_Id && alcGetCurrentContext()) {
        ALuint id = m_Id;
        alDeleteBuffers(1, &id);
    }
}

bool ZAudioBuffer::Fill(const int16_t* pcm, size_t frames, int channels, int rate)
{
    if (!alcGetCurrentContext() || !pcm || frames == 0 || (channels != 1 && channels != 2) || rate <= 0)
        return false;
    // For example, 1000 stereo frames take 1000 * 2 * 2 = 4000 bytes.
    const size_t bytes = frames * static_cast<size_t>(channels) * sizeof(int16_t);
    if (bytes > static_cast<size_t>(INT_MAX))
        return false;
    // Drops any older error, so the checks below see only errors raised here.
    alGetError();
    if (!m_Id) {
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR)
            return false;
        m_Id = id;
    }
    alBufferData(m_Id, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm, static_cast<ALsizei>(bytes), rate);
    if (alGetError() != AL_NO_ERROR)
        return false;
    m_Rate = rate;
    m_Channels = channels;
    m_Frames = frames;
    return true;
}
