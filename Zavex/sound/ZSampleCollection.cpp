/*
 * Finds samples by linear search and hands out counted references, asking the driver to load on a
 * miss.
 */
#include "sound/ZSampleCollection.h"

#include "sound/ZSample.h"
#include "ZCaseCompare.h"

#include <algorithm>

ZSampleCollection::~ZSampleCollection()
{
    std::vector<ZSample*> samples;
    // With m_Samples emptied first, code reached through Release finds no pointer to a deleted
    // sample.
    samples.swap(m_Samples);
    for (ZSample* sample : samples)
        sample->Release();
}

ZSample* ZSampleCollection::GetSample(const char* file, ZFMS_TYPE kind)
{
    if (!file)
        return nullptr;
    for (ZSample* sample : m_Samples) {
        if (sample->GetType() == kind && ZPlatformCaseCompare(sample->GetFileName(), file) == 0) {
            sample->AddRef();
            return sample;
        }
    }
    ZSample* created = SoundDriver ? SoundDriver->CreateSample(file, kind) : nullptr;
    if (created)
        AddSample(created);
    return created;
}

ZSample* ZSampleCollection::GetSample(ZSample* sample)
{
    // The pointer is only compared here, so an unlisted one is never dereferenced.
    if (std::find(m_Samples.begin(), m_Samples.end(), sample) == m_Samples.end())
        return nullptr;
    sample->AddRef();
    return sample;
}

void ZSampleCollection::RemoveSample(ZSample* sample)
{
    auto it = std::find(m_Samples.begin(), m_Samples.end(), sample);
    if (it == m_Samples.end())
        return;
    // From a count of 2, the first call leaves 1 and keeps the entry; the second deletes the
    // sample and erases by iterator.
    if (sample->Release() == 0)
        m_Samples.erase(it);
}

void ZSampleCollection::AddSample(ZSample* sample)
{
    if (!sample)
        return;
    sample->AddRef();
    m_Samples.push_back(sample);
}
