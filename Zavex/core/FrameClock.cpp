/*
 * Smooths frame times by passing each source reading through a short history whose average becomes
 * the frame duration. FrameStep drives the private helpers in a fixed order: measure, record,
 * average, then tell the observers. SetFiltering must run before the first average is taken,
 * because it seeds the history.
 */
#include "core/FrameClock.h"

#include "core/IObserver.h"
#include "core/ITimeSource.h"

#include <algorithm>

ITimeSource::~ITimeSource() = default;
IObserver::~IObserver() = default;

FrameClock::FrameClock(ITimeSource* source)
    : m_Source(nullptr)
    , m_Time(0.0)
    , m_FrameTime(0.0)
    , m_FrameNumber(0)
    , m_SourceTime(0.0)
    , m_SourceLastValue(0.0)
    , m_FrameFilteringWindow(0)
    , m_FrameDefaultTime(0.0)
{
    // m_Source is already null here, so the delete in SetTimeSource has no effect.
    SetTimeSource(source);
    SetFiltering(4, 0.03);
    m_FrameTime = GetPredictedFrameDuration();
}

FrameClock::~FrameClock()
{
    delete m_Source;
}

void FrameClock::SetTimeSource(ITimeSource* source)
{
    // Passing the current source again keeps it alive and only restarts the measurement from its
    // present time.
    if (source != m_Source)
        delete m_Source;
    m_Source = source;
    if (m_Source) {
        m_SourceTime = m_Source->GetTime();
        m_SourceLastValue = m_SourceTime;
    }
}

void FrameClock::SetFiltering(long frames, double defaultDuration)
{
    m_FrameFilteringWindow = frames < 2 ? 1 : frames;
    m_FrameDefaultTime = defaultDuration;
    m_FrameDurationHistory.clear();
    m_FrameDurationHistory.push_back(m_FrameDefaultTime);
}

void FrameClock::FrameStep()
{
    const double exact = ExactLastFrameDuration();
    AddToFrameHistory(exact);
    // With the initial history of 0.03, a first step of 0.01 gives (0.03 + 0.01) / 2 = 0.02; from
    // the fourth step on, the default has dropped out.
    m_FrameTime = GetPredictedFrameDuration();
    m_Time += m_FrameTime;
    ++m_FrameNumber;
    // A copy, so that an observer may remove itself while being told.
    const std::list<IObserver*> observers(m_Observers);
    for (IObserver* observer : observers)
        observer->Notify();
}

void FrameClock::AddObserver(IObserver* observer)
{
    if (observer)
        m_Observers.push_back(observer);
}

void FrameClock::RemoveObserver(IObserver* observer)
{
    m_Observers.remove(observer);
}

double FrameClock::ExactLastFrameDuration()
{
    m_SourceTime = m_Source ? m_Source->GetTime() : 0.0;
    double duration = m_SourceTime - m_SourceLastValue;
    m_SourceLastValue = m_SourceTime;
    // The new duration is not recorded yet, so back() is the previous step's: 0.5 s after a step
    // of 0.02 counts as 0.02. m_SourceLastValue has already moved on, so the skipped time is not
    // made up later.
    if (duration > SpikeThreshold && !m_FrameDurationHistory.empty())
        duration = m_FrameDurationHistory.back();
    return duration;
}

void FrameClock::AddToFrameHistory(double duration)
{
    m_FrameDurationHistory.push_back(duration);
    while (static_cast<long>(m_FrameDurationHistory.size()) > m_FrameFilteringWindow)
        m_FrameDurationHistory.pop_front();
}

double FrameClock::GetPredictedFrameDuration() const
{
    if (m_FrameDurationHistory.empty())
        return m_FrameDefaultTime;
    double total = 0.0;
    for (double duration : m_FrameDurationHistory)
        total += duration;
    return total / static_cast<double>(m_FrameDurationHistory.size());
}
