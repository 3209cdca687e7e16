/*
 * Answers sound calls from plain member state: setters store what getters return, and the other
 * calls append to a list or raise a counter. PlaySoundA, StopPlayingSound, StopPlayingAll and
 * FinishSound share m_Playing, which IsObjectPlaying searches. Update does not age that list, so a
 * sound leaves it only through a stop or FinishSound. PCM streams run from OpenPcmStream through
 * QueuePcm to ClosePcmStream, which share one vector of records indexed by id.
 */
#include "sound/ZRecordingSoundDriver.h"

#include "sound/ZSample.h"

#include <algorithm>
#include <new>

namespace {
unsigned long Clamp255(unsigned long volume)
{
    // The type is unsigned, so a negative argument arrives as a huge value and also ends at 255;
    // 300 gives 255, 80 stays 80.
    return volume > 255 ? 255 : volume;
}
} // namespace

ZRecordingSoundDriver::ZRecordingSoundDriver() = default;

ZRecordingSoundDriver::~ZRecordingSoundDriver()
{
    // Runs in this body, while the record vectors still exist: a sample losing its last reference
    // calls DeleteSample on SoundDriver, which here appends to m_DeletedSamples.
    DeleteSampleCollection();
}

void ZRecordingSoundDriver::Init(unsigned long softwareChannels)
{
    m_Initialised = true;
    m_InitChannels = softwareChannels;
    m_SoftwareChannels = static_cast<uint32_t>(softwareChannels);
}

void ZRecordingSoundDriver::SetMasterVolume(unsigned long volume)
{
    m_MasterVolume = Clamp255(volume);
}

unsigned long ZRecordingSoundDriver::GetMasterVolume()
{
    return m_MasterVolume;
}

void ZRecordingSoundDriver::Set3DSFXVolume(unsigned long volume)
{
    m_Volume3D = Clamp255(volume);
}

unsigned long ZRecordingSoundDriver::Get3DSFXVolume()
{
    return m_Volume3D;
}

void ZRecordingSoundDriver::Set2DSFXVolume(unsigned long volume)
{
    m_Volume2D = Clamp255(volume);
}

unsigned long ZRecordingSoundDriver::Get2DSFXVolume()
{
    return m_Volume2D;
}

void ZRecordingSoundDriver::SetMusicVolume(unsigned long volume)
{
    m_MusicVolume = Clamp255(volume);
}

unsigned long ZRecordingSoundDriver::GetMusicVolume()
{
    return m_MusicVolume;
}

bool ZRecordingSoundDriver::IsDopplerEnabled()
{
    return m_Doppler;
}

void ZRecordingSoundDriver::DopplerEnable(bool enable)
{
    m_Doppler = enable;
}

ZSample* ZRecordingSoundDriver::CreateSample(const char* file, ZFMS_TYPE kind)
{
    // A refused kind leaves no record and uses up no handle number.
    if (kind != ZFMS_3D && kind != ZFMS_2D && kind != ZFMS_STREAM)
        return nullptr;
    m_CreatedSamples.push_back({file ? file : "", kind});
    // The handle is a counter value starting at 1 cast to a pointer, so it is an identity to
    // compare and must not be dereferenced.
    void* handle = reinterpret_cast<void*>(m_NextHandle++);
    return new (std::nothrow) ZSample(handle, file, kind);
}

void ZRecordingSoundDriver::DeleteSample(void* handle, ZFMS_TYPE kind)
{
    m_DeletedSamples.push_back({handle, kind});
}

int ZRecordingSoundDriver::PlaySoundA(ZSound* sound, bool playCopy)
{
    if (!sound)
        return -1;
    m_Played.push_back({sound, playCopy});
    // Each play is recorded, but m_Playing holds a sound once: playing the same one twice from the
    // start gives channels 0 and 1, two records and one entry, so a single stop ends it.
    if (std::find(m_Playing.begin(), m_Playing.end(), sound) == m_Playing.end())
        m_Playing.push_back(sound);
    return m_NextChannel++;
}

void ZRecordingSoundDriver::StopPlayingSound(ZSound* sound)
{
    // Recorded even when the sound is null or not playing; FinishSound then changes nothing.
    m_Stopped.push_back(sound);
    FinishSound(sound);
}

void ZRecordingSoundDriver::StopPlayingAll()
{
    ++m_StopAllCount;
    // The sounds dropped here are not added to m_Stopped; only the counter shows the call.
    m_Playing.clear();
}

void ZRecordingSoundDriver::PauseAll()
{
    ++m_PauseAllCount;
}

void ZRecordingSoundDriver::ContinueAll()
{
    ++m_ContinueAllCount;
}

void ZRecordingSoundDriver::Update()
{
    ++m_UpdateCount;
}

void ZRecordingSoundDriver::SetListenerAbsolutePosition(ZVector3& position, float step)
{
    m_ListenerPosition = position;
    m_ListenerStep = step;
    ++m_ListenerChanges;
}

ZVector3 ZRecordingSoundDriver::GetListenerAbsolutePosition()
{
    return m_ListenerPosition;
}

void ZRecordingSoundDriver::SetObjectPosition(ZSound* sound, float step)
{
    m_ObjectPositions.push_back({sound, step});
}

void ZRecordingSoundDriver::SetObjectFrequency(ZSound* sound)
{
    m_FrequencyChanges.push_back(sound);
}

void ZRecordingSoundDriver::SetObjectVolume(ZSound* sound)
{
    m_VolumeChanges.push_back(sound);
}

void ZRecordingSoundDriver::SetSampleRange(ZSound* sound)
{
    m_RangeChanges.push_back(sound);
}

bool ZRecordingSoundDriver::IsObjectPlaying(ZSound* sound)
{
    return sound && std::find(m_Playing.begin(), m_Playing.end(), sound) != m_Playing.end();
}

void ZRecordingSoundDriver::UpdateVolumes()
{
    ++m_UpdateVolumesCount;
}

ZSOUNDCHANNELINFO* ZRecordingSoundDriver::GetFirstFreeChannel(float, ZFMS_TYPE)
{
    return nullptr;
}

void ZRecordingSoundDriver::FinishSound(ZSound* sound)
{
    m_Playing.erase(std::remove(m_Playing.begin(), m_Playing.end(), sound), m_Playing.end());
}

int32_t ZRecordingSoundDriver::OpenPcmStream(uint32_t sampleRate, uint32_t channels)
{
    if (sampleRate == 0 || channels < 1 || channels > 2)
        return -1;
    // Records are never erased, so an id stays valid as index plus one: the third stream gets id 3
    // at index 2.
    const auto id = static_cast<int32_t>(m_PcmStreams.size() + 1);
    m_PcmStreams.push_back(PcmStreamRecord{id, sampleRate, channels, true, {}});
    return id;
}

bool ZRecordingSoundDriver::QueuePcm(int32_t stream, const int16_t* samples, uint32_t frames)
{
    if (stream < 1 || static_cast<size_t>(stream) > m_PcmStreams.size() || !samples)
        return false;
    PcmStreamRecord& record = m_PcmStreams[static_cast<size_t>(stream) - 1];
    if (!record.Open)
        return false;
    // A frame holds one value per channel, so 100 stereo frames append 200 values; zero frames
    // append none and still succeed.
    record.Samples.insert(record.Samples.end(), samples, samples + static_cast<size_t>(frames) * record.Channels);
    return true;
}

void ZRecordingSoundDriver::ClosePcmStream(int32_t stream)
{
    if (stream >= 1 && static_cast<size_t>(stream) <= m_PcmStreams.size())
        m_PcmStreams[static_cast<size_t>(stream) - 1].Open = false;
}
