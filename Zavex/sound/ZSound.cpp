/*
 * Keeps the playing parameters of one sound and passes each change on to the global sound driver,
 * which may be null, so calls to it are guarded. Setting the "Sample" property drops the old
 * sample and looks up the new file in two folders in turn. The volume, frequency and range setters
 * store their value before they call the driver, because the driver is handed the object and not
 * the value. The sample reference taken here goes back through ReleaseSample.
 */
#include "sound/ZSound.h"
#include "sound/ZSoundDriver.h"

#include "sound/ZSample.h"
#include "core/ZFileSystem.h"
#include "core/ZObjectProperty.h"
#include "core/ZTPath.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
constexpr int32_t MaxVolume = 255;

// The sample of name in the folder of that search-path kind, or null.
ZSample* SampleInFolder(ZTFILESYSPATH kind, const char* name, ZFMS_TYPE type)
{
    // An unset folder leaves the name to stand alone. The parts are joined without a separator, so
    // one has to come from the folder path or the name; a result too long for the buffer is cut
    // off but still terminated.
    const ZTPath* folder = ZFileSystem::GetInstance().GetPath(kind);
    char path[ZTPath::MaxPath * 2];
    std::snprintf(path, sizeof(path), "%s%s", folder ? folder->GetPath() : "", name);
    return !SoundDriver ? nullptr : SoundDriver->GetSample(path, type);
}
} // namespace

ZSound::ZSound(ZFMS_TYPE kind, const char* file, bool, int32_t loopCount)
    : LoopCount(loopCount)
    , Sound3D(true)
    , Stream(false)
    , MinRadius(0.0f)
    , MaxRadius(512.0f)
    , Priority(0)
    , Volume(MaxVolume)
    , Frequency(0)
    , MinFrequency(0)
    , MaxFrequency(15000)
    , SampleName{}
    , CanShakeCameraFlag(false)
    , m_Sample(nullptr)
    , m_Channel(-1)
    , m_TimeStep(0.0f)
{
    SetClassID(ZCLSID_SOUND);
    RegisterProperties();
    // The reference GetSample returns becomes this object's own and is handed back by
    // ReleaseSample. SampleName stays empty on this path.
    if (kind != ZFMS_NONE && file)
        m_Sample = !SoundDriver ? nullptr : SoundDriver->GetSample(file, kind);
}

ZSound::ZSound(const ZSound& other)
    : ZObject(other)
    , Position(other.Position)
    , LoopCount(other.LoopCount)
    , Sound3D(other.Sound3D)
    , Stream(other.Stream)
    , MinRadius(other.MinRadius)
    , MaxRadius(other.MaxRadius)
    , Priority(other.Priority)
    , Volume(other.Volume)
    , Frequency(other.Frequency)
    , MinFrequency(other.MinFrequency)
    , MaxFrequency(other.MaxFrequency)
    , SampleName{}
    , CanShakeCameraFlag(other.CanShakeCameraFlag)
    , m_Sample(other.m_Sample)
    , m_PreviousPosition(other.m_PreviousPosition)
    , m_Channel(other.m_Channel)
    , m_TimeStep(other.m_TimeStep)
{
    std::memcpy(SampleName, other.SampleName, sizeof(SampleName));
    if (m_Sample)
        m_Sample->AddRef();
    // Registration passes the addresses of this object's own fields, so the copy has to do it for
    // itself.
    RegisterProperties();
}

ZSound& ZSound::operator=(ZSound& other)
{
    if (this != &other)
        ZObject::operator=(other);
    return *this;
}

ZSound::~ZSound()
{
    // The sound is stopped while m_Sample is still set, so the driver can still reach the sample
    // through GetSample during the call.
    if (SoundDriver)
        SoundDriver->StopPlayingSound(this);
    ReleaseSample();
}

void ZSound::RegisterProperties()
{
    RegisterProperty("Position", &Position);
    RegisterProperty("Loop Count", &LoopCount);
    RegisterProperty("3D Sound", &Sound3D);
    RegisterProperty("Stream", &Stream);
    RegisterProperty("Min Radius", &MinRadius);
    RegisterProperty("Max Radius", &MaxRadius);
    RegisterProperty("Priority", &Priority);
    RegisterProperty("Volume", &Volume);
    RegisterProperty("Frequency", &Frequency);
    RegisterProperty("Min Frequency", &MinFrequency);
    RegisterProperty("Max Frequency", &MaxFrequency);
    // PropertyChanged compares against this exact name; renaming it in one place alone would stop
    // samples from being loaded.
    RegisterProperty("Sample", SampleName);
    RegisterProperty("CanShakeCamera", &CanShakeCameraFlag);
}

void ZSound::ReleaseSample()
{
    if (m_Sample) {
        // The member is cleared before the reference is given up, so the object never points at a
        // sample it no longer holds and a second call does nothing. Without a driver the reference
        // is released directly.
        ZSample* sample = m_Sample;
        m_Sample = nullptr;
        if (SoundDriver)
            SoundDriver->RemoveSample(sample);
        else
            sample->Release();
    }
}

void ZSound::PropertyChanged(ZObjectProperty* property)
{
    ZObject::PropertyChanged(property);
    if (!property || std::strcmp(property->GetName(), "Sample") != 0)
        return;
    // The old sample goes even if the new file is not found; the sound then has none and
    // GetPriority returns -1.
    ReleaseSample();
    // "Stream" wins over "3D Sound": with both true the kind is ZFMS_STREAM. The flags are read
    // only here, so changing them later has no effect on the sample until "Sample" is set again.
    const ZFMS_TYPE type = Stream ? ZFMS_STREAM : (Sound3D ? ZFMS_3D : ZFMS_2D);
    m_Sample = SampleInFolder(ZFSP_SOUNDS, SampleName, type);
    if (!m_Sample)
        m_Sample = SampleInFolder(ZFSP_SAMPLES, SampleName, type);
    if (SoundDriver)
        SoundDriver->SetSampleRange(this);
}

void ZSound::SetPosition(ZVector3& position, float step)
{
    // The old position has to be saved before it is overwritten; with the step it tells how far
    // the sound moved in that time.
    m_PreviousPosition = Position;
    Position = position;
    m_TimeStep = step;
    if (SoundDriver)
        SoundDriver->SetObjectPosition(this, step);
}

void ZSound::SetFrequency(unsigned long frequency)
{
    Frequency = static_cast<int32_t>(frequency);
    if (SoundDriver)
        SoundDriver->SetObjectFrequency(this);
}

void ZSound::SetVolume(unsigned long volume)
{
    // The limit is applied before the narrowing cast: 300 becomes 255, and a value too large for
    // int32_t cannot turn negative.
    Volume = static_cast<int32_t>(std::min<unsigned long>(volume, MaxVolume));
    if (SoundDriver)
        SoundDriver->SetObjectVolume(this);
}

void ZSound::SetRange(float minRadius, float maxRadius)
{
    MinRadius = minRadius;
    MaxRadius = maxRadius;
    if (SoundDriver)
        SoundDriver->SetSampleRange(this);
}

void ZSound::Update(ZVector3& position, unsigned long frequency, unsigned char volume, float step)
{
    SetPosition(position, step);
    SetFrequency(frequency);
    SetVolume(volume);
}

float ZSound::GetPriority(ZVector3& listener)
{
    if (!m_Sample)
        return -1.0f;
    switch (m_Sample->GetType()) {
    case ZFMS_3D: {
        const ZVector3 d = Position - listener;
        const float q = d.x * d.x + d.y * d.y + d.z * d.z;
        // Volume 255 at distance 10 gives 255 / 100 = 2.55. Below distance 1 the division is left
        // out, which avoids dividing by zero and keeps the result from rising above the volume.
        return q < 1.0f ? static_cast<float>(Volume) : static_cast<float>(Volume) / q;
    }
    case ZFMS_STREAM:
        // Higher than the 255 that SetVolume allows, so a stream ranks above sounds whose volume
        // was set that way.
        return 1000.0f;
    default:
        return static_cast<float>(Volume);
    }
}
