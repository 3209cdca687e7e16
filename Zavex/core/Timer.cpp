/*
 * Builds a scaled, pausable time by observing its own FrameClock, so each clock step comes back
 * through Notify.
 */
#include "core/Timer.h"

#include "core/PerformanceCounterSource.h"

#include <new>

Timer::Timer()
    : Timer(new (std::nothrow) PerformanceCounterSource())
{}

Timer::Timer(ITimeSource* source)
    : m_Clock(source)
    , m_Time(0.0)
    , m_FrameTime(0.0)
    , m_Paused(false)
    , m_Scale(1.0f)
{
    m_Clock.AddObserver(this);
}

Timer::~Timer()
{
    m_Clock.RemoveObserver(this);
}

void Timer::Notify()
{
    if (m_Paused)
        return;
    // A clock duration of 0.02 at scale 0.5 adds 0.01.
    m_FrameTime = m_Clock.GetFrameDuration() * static_cast<double>(m_Scale);
    m_Time += m_FrameTime;
}
