#pragma once
// Timer: a pausable, scaled time on top of its own FrameClock. Each FrameStep steps the clock, which calls
// Notify; while not paused the timer's frame duration is the clock's times the scale and its time grows by
// it, while paused both stay as they were. Timers are not copied (the clock owns its time source).
#include "ZExport.h"
#include "core/FrameClock.h"
#include "core/IObserver.h"

class ITimeSource;

class ZAVEX_API Timer : public IObserver
{
public:
    // A clock over a new PerformanceCounterSource (a clock without a source when that cannot be made).
    Timer();
    // A clock over the given source (owned by the clock; may be null).
    explicit Timer(ITimeSource* source);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /* 0 */ ~Timer() override;
    /* 1 */ void Notify() override;

    void FrameStep() { m_Clock.FrameStep(); }
    double GetTime() const { return m_Time; }
    double GetFrameDuration() const { return m_FrameTime; }
    void Pause(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    void SetScale(float scale) { m_Scale = scale; }
    float GetScale() const { return m_Scale; }
    FrameClock& GetClock() { return m_Clock; }

protected:
    FrameClock m_Clock;
    double m_Time;
    double m_FrameTime;
    bool m_Paused;
    float m_Scale;
};
