/*
 * Checks frame timing with a hand-driven time source, so that expected durations can be worked out
 * exactly. A test advances a local variable, the clock reads it through the source it owns, and
 * FrameStep turns the difference into a smoothed duration, adds it to the total and notifies the
 * observers. A timer sits on top of such a clock and applies pause and scale to its frames. The
 * time must be moved before FrameStep, and the variable has to outlive the clock that reads it.
 */
#include "core/FrameClock.h"
#include "core/IObserver.h"
#include "core/ITimeSource.h"
#include "core/PerformanceCounterSource.h"
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Reads a time the test sets; counts its deletions (the clock owns it).
class FakeSource : public ITimeSource
{
public:
    FakeSource(const double* now, int* deleted = nullptr)
        : m_Now(now)
        , m_Deleted(deleted)
    {}
    ~FakeSource() override
    {
        if (m_Deleted)
            ++*m_Deleted;
    }
    double GetTime() const override { return *m_Now; }

private:
    const double* m_Now;
    int* m_Deleted;
};

// Observers share one log, so it shows the order of the calls as well as their number.
class RecordingObserver : public IObserver
{
public:
    RecordingObserver(std::string name, std::vector<std::string>* log)
        : m_Name(std::move(name))
        , m_Log(log)
    {}
    void Notify() override { m_Log->push_back(m_Name); }

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
};

TEST(FrameClockTest, FreshClockReportsTheDefaultDuration)
{
    FrameClock clock;
    EXPECT_DOUBLE_EQ(0.03, clock.GetFrameDuration());
    EXPECT_EQ(0.0, clock.GetTotalTime());
    EXPECT_EQ(0, clock.GetFrameCount());
    clock.FrameStep(); // no source: the step reads 0
    // The default of 0.03 already counts as one entry of the history, so a step of 0 gives (0.03 +
    // 0) / 2.
    EXPECT_DOUBLE_EQ(0.015, clock.GetFrameDuration());
}

TEST(FrameClockTest, AveragesTheHistoryAndReplacesSpikes)
{
    // Each row: the step in seconds, then the smoothed duration after it (history of 4, default 0.03).
    struct Step
    {
        double Dt;
        double Average;
    };
    // The default fills the first place until the fourth step pushes it out. After 0.05 the
    // history is 0.02, 0.03, 0.04, 0.05, with a mean of 0.035. The step of 0.5 is then stored as
    // 0.05, so the spike itself never enters the mean.
    const Step steps[] = {
        {0.01, (0.03 + 0.01) / 2},
        {0.02, (0.03 + 0.01 + 0.02) / 3},
        {0.03, (0.03 + 0.01 + 0.02 + 0.03) / 4},
        {0.04, (0.01 + 0.02 + 0.03 + 0.04) / 4},
        {0.05, 0.035},                           // the oldest value has left the history
        {0.5, (0.03 + 0.04 + 0.05 + 0.05) / 4},  // a spike counts as the latest duration
        {0.19, (0.04 + 0.05 + 0.05 + 0.19) / 4}, // below the threshold: no spike
    };
    double now = 100.0;
    FrameClock clock(new FakeSource(&now));
    double total = 0.0;
    long frames = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Dt);
        now += step.Dt;
        clock.FrameStep();
        // The clock's total adds up the smoothed durations and not the raw steps, so it can differ
        // from the time that the source has advanced.
        total += step.Average;
        ++frames;
        EXPECT_NEAR(step.Average, clock.GetFrameDuration(), 1e-12);
        EXPECT_NEAR(total, clock.GetTotalTime(), 1e-12);
        EXPECT_EQ(frames, clock.GetFrameCount());
    }
}

TEST(FrameClockTest, AHistoryOfOneDoesNotSmooth)
{
    // A history length of 0 has to behave like 1.
    for (long frames : {1L, 0L}) {
        double now = 0.0;
        FrameClock clock(new FakeSource(&now));
        clock.SetFiltering(frames, 0.1);
        EXPECT_DOUBLE_EQ(0.03, clock.GetFrameDuration()); // taken at the next step
        now += 0.02;
        clock.FrameStep();
        EXPECT_DOUBLE_EQ(0.02, clock.GetFrameDuration()) << frames;
        now += 0.07;
        clock.FrameStep();
        EXPECT_NEAR(0.07, clock.GetFrameDuration(), 1e-12) << frames;
        now += 3.0; // a spike repeats the last duration
        clock.FrameStep();
        EXPECT_NEAR(0.07, clock.GetFrameDuration(), 1e-12) << frames;
    }
}

TEST(FrameClockTest, ANewSourceMeasuresFromItsCurrentTimeAndTheOldOneIsDeleted)
{
    int deleted = 0;
    double first = 5.0;
    double second = 1000.0;
    FrameClock clock(new FakeSource(&first, &deleted));
    clock.SetFiltering(1, 0.03);
    clock.SetTimeSource(new FakeSource(&second, &deleted));
    EXPECT_EQ(1, deleted);
    // The base must be the 1000.0 read when the source was set. Measured from the old source's
    // 5.0, the step would be 995.04 instead of 0.04.
    second += 0.04;
    clock.FrameStep();
    EXPECT_NEAR(0.04, clock.GetFrameDuration(), 1e-9);
    clock.SetTimeSource(nullptr);
    EXPECT_EQ(2, deleted);
}

TEST(FrameClockTest, ObserversAreToldOncePerFrameInRegistrationOrder)
{
    std::vector<std::string> log;
    RecordingObserver a("a", &log);
    RecordingObserver b("b", &log);
    FrameClock clock;
    clock.AddObserver(&a);
    // A null observer is skipped, so it neither breaks the step nor leaves an entry in the log.
    clock.AddObserver(nullptr);
    clock.AddObserver(&b);
    clock.FrameStep();
    clock.RemoveObserver(&a);
    clock.FrameStep();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "b"}), log);
}

TEST(TimerTest, PausedTimerKeepsItsTimeAndScaleMultiplies)
{
    double now = 0.0;
    Timer timer(new FakeSource(&now));
    // With a history of one the clock passes each step on unsmoothed, so the rows below can be
    // worked out by hand.
    timer.GetClock().SetFiltering(1, 0.03);
    EXPECT_EQ(1.0f, timer.GetScale());
    EXPECT_FALSE(timer.IsPaused());

    // Each row: pause, scale, step; then the timer's time and frame duration, and the clock's total time.
    struct Row
    {
        bool Paused;
        float Scale;
        double Dt;
        double Time;
        double FrameDuration;
        double ClockTime;
    };
    // In the third row the step of 0.01 doubles to 0.02 and takes the timer from 0.02 to 0.04,
    // while the clock gains just 0.01. The paused row keeps the previous frame duration of 0.02
    // instead of dropping to 0.
    const Row rows[] = {
        {false, 1.0f, 0.02, 0.02, 0.02, 0.02},
        {true, 1.0f, 0.05, 0.02, 0.02, 0.07},  // paused: the clock goes on, the timer does not
        {false, 2.0f, 0.01, 0.04, 0.02, 0.08}, // twice as fast as the clock
        {false, 0.5f, 0.04, 0.06, 0.02, 0.12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ClockTime);
        timer.Pause(row.Paused);
        timer.SetScale(row.Scale);
        now += row.Dt;
        timer.FrameStep();
        EXPECT_EQ(row.Paused, timer.IsPaused());
        EXPECT_NEAR(row.Time, timer.GetTime(), 1e-9);
        EXPECT_NEAR(row.FrameDuration, timer.GetFrameDuration(), 1e-9);
        EXPECT_NEAR(row.ClockTime, timer.GetClock().GetTotalTime(), 1e-9);
    }
}

TEST(TimerTest, DefaultTimerRunsOnThePerformanceCounter)
{
    Timer timer;
    ASSERT_NE(nullptr, timer.GetClock().GetTimeSource());
    timer.FrameStep();
    // Real time differs from run to run, so the checks here are limited to time not being negative
    // or running backwards.
    EXPECT_GE(timer.GetTime(), 0.0);
    PerformanceCounterSource source;
    const double a = source.GetTime();
    const double b = source.GetTime();
    EXPECT_GE(b, a);
}
} // namespace
