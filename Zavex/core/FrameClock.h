#pragma once
// FrameClock: turns a raw time source into a smoothed frame duration and a running game time. Each
// FrameStep reads the source, replaces a spike (a step above 0.2 s: a pause, a loading stall, a debugger
// stop) by the latest duration, averages the last few durations (the history), advances the total time by
// that average and then notifies the observers in registration order.
//
// The clock owns its time source (deleted with the clock or when replaced); observers are borrowed. A
// source that goes backwards gives a negative duration, which the clock takes as it is. Clocks are not
// copied: a copy would share the owned source. Main thread only.
#include "ZExport.h"

#include <deque>
#include <list>

class IObserver;
class ITimeSource;

class ZAVEX_API FrameClock
{
public:
    // Steps above this many seconds are spikes.
    static constexpr double SpikeThreshold = 0.2;

    // source may be null (the clock then reads 0). History of 4 frames, default duration 0.03 s.
    explicit FrameClock(ITimeSource* source = nullptr);
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;
    ~FrameClock();

    // Deletes the previous source and takes source (may be null); a new source's current time becomes the
    // previous and current source time, so the next step measures from now.
    void SetTimeSource(ITimeSource* source);
    // History length frames (1 when below 2) and the default duration; the history restarts with the
    // default as its only value.
    void SetFiltering(long frames, double defaultDuration);
    void FrameStep();

    double GetFrameDuration() const { return m_FrameTime; }
    double GetTotalTime() const { return m_Time; }
    long GetFrameCount() const { return m_FrameNumber; }
    ITimeSource* GetTimeSource() const { return m_Source; } // borrowed

    // Appends a non-null observer (borrowed).
    void AddObserver(IObserver* observer);
    void RemoveObserver(IObserver* observer);

private:
    double ExactLastFrameDuration();
    void AddToFrameHistory(double duration);
    double GetPredictedFrameDuration() const;

    ITimeSource* m_Source;
    double m_Time;
    double m_FrameTime;
    long m_FrameNumber;
    double m_SourceTime;
    double m_SourceLastValue;
    long m_FrameFilteringWindow;
    double m_FrameDefaultTime;
    std::deque<double> m_FrameDurationHistory;
    std::list<IObserver*> m_Observers;
};
