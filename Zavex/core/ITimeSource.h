#pragma once
// ITimeSource: a clock a FrameClock reads, in seconds from an arbitrary start.
#include "ZExport.h"

class ZAVEX_API ITimeSource
{
public:
    ITimeSource() = default;
    ITimeSource(const ITimeSource&) = default;
    ITimeSource& operator=(const ITimeSource&) = default;

    /* 0 */ virtual ~ITimeSource();
    /* 1 */ virtual double GetTime() const = 0;
};
