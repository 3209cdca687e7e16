#pragma once
// ZRefCounter: the minimal reference-counted base for engine objects that are not ZObjects. The count starts
// at 0 (a ZObject's starts at 1): the creator takes its reference with AddRef, and the object deletes itself
// through its virtual destructor when Release brings the count back to 0.
#include "ZExport.h"

#include <cstdint>

class ZAVEX_API ZRefCounter
{
public:
    ZRefCounter()
        : m_RefCount(0)
    {}
    ZRefCounter(const ZRefCounter&)
        : m_RefCount(0)
    {}
    ZRefCounter& operator=(const ZRefCounter&) { return *this; }

    /* 0 */ virtual ~ZRefCounter();

    // Adds one reference; returns the new count.
    long AddRef();
    // Gives one reference back; at 0 the object deletes itself and 0 is returned, else the new count.
    long Release();

protected:
    int32_t m_RefCount;
};
