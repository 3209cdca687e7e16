/*
 * Wraps one OpenAL source that is fed in one of two ways: a single buffer through SetBuffer, or a
 * queue through Queue and Unqueue. Reset is the step between the two, since OpenAL does not let a
 * source mix them. Until Create succeeds the id is 0 and the other calls do nothing or report a
 * stopped, empty source.
 */
#include "ZAudioSource.h"

#include "ZAudioBuffer.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace {
// An id of 0 reads as AL_INITIAL, so a source that was never created counts as stopped.
ALint State(uint32_t id)
{
    ALint state = AL_INITIAL;
    if (id)
        alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state;
}
} // namespace

ZAudioSource::ZAudioSource()
    : m_Id(0)
{}

ZAudioSource::~ZAudioSource()
{
    // Detaching before deletion frees the buffers, which could not be deleted or refilled while
    // attached.
    if (m_Id && alcGetCurrentContext()) {
        ALuint id = m_Id;
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
}

bool ZAudioSource::Create()
{
    if (m_Id)
        return true;
    if (!alcGetCurrentContext())
        return false;
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR || !id)
        return false;
    m_Id = id;
    alSourcef(m_Id, AL_ROLLOFF_FACTOR, 1.0f);
    // A new source starts unattenuated at the listener; call SetSpatial(true) before placing it.
    SetSpatial(false);
    return true;
}

void ZAudioSource::Reset()
{
    if (!m_Id)
        return;
    // Stopping comes first because OpenAL refuses to change the buffer of a playing or paused
    // source. Setting buffer 0 also empties a queue.
    alSourceStop(m_Id);
    alSourcei(m_Id, AL_BUFFER, 0);
    // Looping must be off for streaming: a looping queue never reports buffers as processed, so
    // Unqueue would get none back.
    alSourcei(m_Id, AL_LOOPING, AL_FALSE);
}

void ZAudioSource::SetBuffer(const ZAudioBuffer& buffer, bool loop)
{
    if (!m_Id)
        return;
    Reset();
    alSourcei(m_Id, AL_BUFFER, static_cast<ALint>(buffer.GetId()));
    alSourcei(m_Id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void ZAudioSource::Play()
{
    if (m_Id)
        alSourcePlay(m_Id);
}

void ZAudioSource::Stop()
{
    if (m_Id)
        alSourceStop(m_Id);
}

void ZAudioSource::Pause()
{
    if (m_Id && State(m_Id) == AL_PLAYING)
        alSourcePause(m_Id);
}

void ZAudioSource::Resume()
{
    // The state check matters because alSourcePlay on a source already playing restarts it from
    // the beginning.
    if (m_Id && State(m_Id) == AL_PAUSED)
        alSourcePlay(m_Id);
}

bool ZAudioSource::IsPlaying() const
{
    const ALint state = State(m_Id);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool ZAudioSource::IsPaused() const
{
    return State(m_Id) == AL_PAUSED;
}

bool ZAudioSource::IsStopped() const
{
    const ALint state = State(m_Id);
    return state == AL_STOPPED || state == AL_INITIAL;
}

// Turning spatial off makes the position relative to the listener and zeroes it, so the source
// moves along with it. It also overwrites the distances, so call SetDistances after switching back
// on.
void ZAudioSource::SetSpatial(bool spatial)
{
    if (!m_Id)
        return;
    alSourcei(m_Id, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    if (!spatial) {
        alSource3f(m_Id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(m_Id, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(m_Id, AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(m_Id, AL_MAX_DISTANCE, 1.0f);
    }
}

void ZAudioSource::SetPosition(const float position[3], const float velocity[3])
{
    if (!m_Id)
        return;
    alSource3f(m_Id, AL_POSITION, position[0], position[1], -position[2]);
    alSource3f(m_Id, AL_VELOCITY, velocity[0], velocity[1], -velocity[2]);
}

void ZAudioSource::SetGain(float gain)
{
    if (m_Id)
        alSourcef(m_Id, AL_GAIN, gain < 0.0f ? 0.0f : gain);
}

void ZAudioSource::SetPitch(float pitch)
{
    // OpenAL accepts only positive pitch; other values are ignored and the former pitch stays.
    if (m_Id && pitch > 0.0f)
        alSourcef(m_Id, AL_PITCH, pitch);
}

void ZAudioSource::SetDistances(float minDistance, float maxDistance)
{
    if (!m_Id)
        return;
    alSourcef(m_Id, AL_REFERENCE_DISTANCE, minDistance < 0.0f ? 0.0f : minDistance);
    // Under the clamped model set by ZAudioDevice, distances 2 and 10 give gain 1 up to 2, 0.5 at
    // 4 and 0.2 from 10 outward.
    alSourcef(m_Id, AL_MAX_DISTANCE, maxDistance < minDistance ? minDistance : maxDistance);
}

void ZAudioSource::Queue(uint32_t bufferId)
{
    if (!m_Id || !bufferId)
        return;
    ALuint id = bufferId;
    alSourceQueueBuffers(m_Id, 1, &id);
}

int ZAudioSource::Unqueue(uint32_t* out, int capacity)
{
    if (!m_Id || !out || capacity <= 0)
        return 0;
    ALint processed = 0;
    alGetSourcei(m_Id, AL_BUFFERS_PROCESSED, &processed);
    int taken = 0;
    // Buffers come back oldest first. With 3 processed and capacity 2, two are taken and the third
    // waits for the next call.
    while (taken < processed && taken < capacity) {
        ALuint id = 0;
        alSourceUnqueueBuffers(m_Id, 1, &id);
        out[taken++] = id;
    }
    return taken;
}

// Counts played buffers too until Unqueue removes them.
int ZAudioSource::GetQueued() const
{
    ALint queued = 0;
    if (m_Id)
        alGetSourcei(m_Id, AL_BUFFERS_QUEUED, &queued);
    return queued;
}
