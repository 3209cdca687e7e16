#pragma once
// ZSample: the loaded audio of one file in one kind, shared by reference count. When the last reference
// goes, the driver frees the library handle (the driver's DeleteSample).
#include "sound/ZSoundDriver.h"
#include "ZExport.h"

#include <cstdint>
#include <string>

class ZAVEX_API ZSample
{
public:
    // Starts with one reference, owned by the creator.
    ZSample(void* handle, const char* file, ZFMS_TYPE kind);

    int32_t AddRef();
    // Drops one reference; at zero the handle is freed and the sample deleted. Returns the count left.
    int32_t Release();

    void* GetHandle() const { return m_Handle; }
    const char* GetFileName() const { return m_FileName.c_str(); }
    ZFMS_TYPE GetType() const { return m_Type; }
    int32_t GetRefCount() const { return m_RefCount; }

    ZSample(const ZSample&) = delete;
    ZSample& operator=(const ZSample&) = delete;

private:
    ~ZSample() = default;

    void* m_Handle;
    int32_t m_RefCount;
    std::string m_FileName;
    ZFMS_TYPE m_Type;
};
