/*
 * Keeps a plain, unsynchronised count; the Release that reaches zero deletes the object, so its
 * pointer is dead.
 */
#include "core/ZRefCounter.h"

#include <cassert>

ZRefCounter::~ZRefCounter() = default;

long ZRefCounter::AddRef()
{
    return ++m_RefCount;
}

long ZRefCounter::Release()
{
    assert(m_RefCount > 0 && "Release on an object without references");
    if (--m_RefCount == 0) {
        delete this;
        return 0;
    }
    return m_RefCount;
}
