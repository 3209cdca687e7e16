#pragma once
// ZSampleCollection: the sound driver's list of shared samples, one reference held per entry. A file is
// loaded once per kind; file names compare without regard to case.
#include "sound/ZSoundDriver.h"
#include "ZExport.h"

#include <cstddef>
#include <vector>

class ZAVEX_API ZSampleCollection
{
public:
    ZSampleCollection() = default;
    ~ZSampleCollection(); // releases every entry

    // The shared sample of that file and kind, created through the driver when missing. The caller
    // receives one reference (a new sample therefore starts with two). Null when loading fails.
    ZSample* GetSample(const char* file, ZFMS_TYPE kind);
    // The sample with one more reference when the collection holds it, else null.
    ZSample* GetSample(ZSample* sample);
    // Releases one reference; when none is left the entry is removed.
    void RemoveSample(ZSample* sample);
    // Adds a reference and appends.
    void AddSample(ZSample* sample);

    size_t GetCount() const { return m_Samples.size(); }

    ZSampleCollection(const ZSampleCollection&) = delete;
    ZSampleCollection& operator=(const ZSampleCollection&) = delete;

private:
    std::vector<ZSample*> m_Samples;
};
