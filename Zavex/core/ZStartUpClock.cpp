/*
 * Adds up the timed parts of start-up and prints them to standard error with the time of the first
 * presented frame. The start moment is read from the environment once; without it Add and
 * FramePresented return before they touch the shared state. Until the first frame Add only
 * collects totals; FramePresented then prints them, and later calls of Add print at once. One
 * mutex guards both the list and the flag that switches between the two.
 */
#include "core/ZStartUpClock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <time.h>
#include <vector>

namespace {

struct Part
{
    const char* Name;
    double Milliseconds;
};

struct State
{
    std::mutex Guard;
    std::vector<Part> Parts;
    bool FrameShown = false;
};

State& Shared()
{
    static State state;
    return state;
}

// The start in nanoseconds of the monotonic clock, or 0 when the clock is off; read once.
long long StartNanoseconds()
{
    // The whole text must be one positive number: 12x, 0 or -3 give 0 and leave the clock off.
    static const long long start = [] {
        const char* text = std::getenv("ZAVEX_STARTUP_CLOCK");
        if (!text || !*text)
            return 0ll;
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        return end && *end == '\0' && value > 0 ? value : 0ll;
    }();
    return start;
}

} // namespace

bool ZStartUpClock::IsOn()
{
    return StartNanoseconds() != 0;
}

double ZStartUpClock::Now()
{
    const long long start = StartNanoseconds();
    if (!start)
        return 0.0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(static_cast<long long>(now.tv_sec) * 1000000000ll + now.tv_nsec - start) / 1e6;
}

void ZStartUpClock::Add(const char* part, double milliseconds)
{
    if (!IsOn() || !part)
        return;
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.Guard);
    if (state.FrameShown) {
        std::fprintf(stderr, "start-up: %s %.1f ms, ready at %.1f ms\n", part, milliseconds, Now());
        return;
    }
    // Names are compared by text, so calls of 30 and 12 ms for one name make a single part of 42
    // ms.
    for (Part& known : state.Parts)
        if (std::strcmp(known.Name, part) == 0) {
            known.Milliseconds += milliseconds;
            return;
        }
    state.Parts.push_back({part, milliseconds});
}

void ZStartUpClock::FramePresented()
{
    if (!IsOn())
        return;
    State& state = Shared();
    std::lock_guard<std::mutex> lock(state.Guard);
    if (state.FrameShown)
        return;
    // Set under the lock, so windows presenting at the same time still give one line.
    state.FrameShown = true;
    char text[96];
    std::snprintf(text, sizeof(text), "start-up: first frame %.1f ms", Now());
    std::string line = text;
    const char* separator = "; ";
    for (const Part& part : state.Parts) {
        std::snprintf(text, sizeof(text), "%s%s %.1f ms", separator, part.Name, part.Milliseconds);
        line += text;
        separator = ", ";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
