/*
 * Reads std::chrono::steady_clock and scales its tick count to seconds, so setting the wall clock
 * does not disturb frame steps.
 */
#include "core/PerformanceCounterSource.h"

#include <chrono>

PerformanceCounterSource::PerformanceCounterSource()
{
    using Period = std::chrono::steady_clock::period;
    // A period of 1/1000000000 gives 1e-9 seconds per tick.
    m_SecondsPerTick = static_cast<double>(Period::num) / static_cast<double>(Period::den);
}

PerformanceCounterSource::~PerformanceCounterSource() = default;

double PerformanceCounterSource::GetTime() const
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<double>(ticks) * m_SecondsPerTick;
}
