/*
 * Supplies the parts of a sound driver that are independent of the audio backend: the global
 * driver pointer, the ownership of the sample collection, and PCM stream bodies that refuse every
 * request. A derived driver has to delete the collection in its own destructor, because its
 * overrides can no longer be reached once the base destructor runs.
 */
#include "sound/ZSoundDriver.h"

#include "sound/ZSample.h"
#include "sound/ZSampleCollection.h"
#include "core/ZVector3.h"

#include <cassert>
#include <new>

ZAVEX_API ZSoundDriver* SoundDriver = nullptr;

ZSoundDriver::ZSoundDriver()
    : m_SampleCollection(new (std::nothrow) ZSampleCollection())
    , m_SoftwareChannels(0)
    , m_Channels2D(0)
    , m_Channels3D(0)
{}

ZSoundDriver::~ZSoundDriver()
{
    assert(!m_SampleCollection && "a driver deletes its sample collection in its own destructor");
    DeleteSampleCollection();
}

void ZSoundDriver::DeleteSampleCollection()
{
    // The member is cleared before the delete, so a GetSample or RemoveSample call that arrives
    // while the collection is being destroyed finds none and does nothing.
    ZSampleCollection* collection = m_SampleCollection;
    m_SampleCollection = nullptr;
    delete collection;
}

ZSample* ZSoundDriver::GetSample(const char* file, ZFMS_TYPE kind)
{
    if (!m_SampleCollection)
        return nullptr;
    return m_SampleCollection->GetSample(file, kind);
}

void ZSoundDriver::RemoveSample(ZSample* sample)
{
    if (sample && m_SampleCollection)
        m_SampleCollection->RemoveSample(sample);
}

void ZSoundDriver::MoveListener(ZVector3& offset, float step)
{
    ZVector3 position = GetListenerAbsolutePosition() + offset;
    SetListenerAbsolutePosition(position, step);
}

int32_t ZSoundDriver::OpenPcmStream(uint32_t, uint32_t)
{
    return -1;
}

bool ZSoundDriver::QueuePcm(int32_t, const int16_t*, uint32_t)
{
    return false;
}

void ZSoundDriver::ClosePcmStream(int32_t) {}
