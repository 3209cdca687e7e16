/*
 * Pairs a driver handle with a reference count and gives up both at zero.
 */
#include "sound/ZSample.h"

#include <cassert>

ZSample::ZSample(void* handle, const char* file, ZFMS_TYPE kind)
    : m_Handle(handle)
    , m_RefCount(1)
    , m_FileName(file ? file : "")
    , m_Type(kind)
{}

int32_t ZSample::AddRef()
{
    return ++m_RefCount;
}

int32_t ZSample::Release()
{
    assert(m_RefCount > 0 && "ZSample released more often than referenced");
    // The count is copied because m_RefCount no longer exists after the delete.
    const int32_t left = --m_RefCount;
    if (left == 0) {
        if (SoundDriver)
            SoundDriver->DeleteSample(m_Handle, m_Type);
        delete this;
    }
    return left;
}
