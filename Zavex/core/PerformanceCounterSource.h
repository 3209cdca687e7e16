#pragma once
// PerformanceCounterSource: the time source over the system's performance counter (a monotonic clock).
// The seconds per tick are read once, at construction.
#include "ZExport.h"
#include "core/ITimeSource.h"

class ZAVEX_API PerformanceCounterSource : public ITimeSource
{
public:
    PerformanceCounterSource();

    /* 0 */ ~PerformanceCounterSource() override;
    // Counter value times the seconds per tick.
    /* 1 */ double GetTime() const override;

protected:
    double m_SecondsPerTick;
};
