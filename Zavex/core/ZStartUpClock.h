#pragma once
// ZStartUpClock: how long a program takes to its first frame, and where the time goes. Off unless the environment
// variable ZAVEX_STARTUP_CLOCK holds the moment the program was started, in nanoseconds of the system's monotonic
// clock (what a benchmark that starts the program sets just before exec). Then the first frame a window presents
// prints one line to standard error:
//   start-up: first frame 312.4 ms; loader 41.0 ms, engine 80.2 ms, sheets 30.1 ms, pictures 12.0 ms
// with the parts added up so far in the order they were first timed. "loader" is the time from the start to the
// engine's initialisation (the dynamic loader's work and the static constructors). A part timed after the first
// frame (the voice recogniser, made on a thread of its own) is told on a line of its own when it ends:
//   start-up: recogniser 250.1 ms, ready at 900.3 ms
// Any thread.
#include "ZExport.h"

#include <chrono>

class ZAVEX_API ZStartUpClock
{
public:
    static bool IsOn();
    // Milliseconds since the program was started (0 when off).
    static double Now();
    // Adds milliseconds to a part (a name that lives as long as the program).
    static void Add(const char* part, double milliseconds);
    // Called by a window as it presents a frame: the first one prints the line.
    static void FramePresented();

    // Times its own life into a part.
    class Scope
    {
    public:
        explicit Scope(const char* part)
            : m_Part(part)
            , m_Start(std::chrono::steady_clock::now())
        {}
        ~Scope()
        {
            if (IsOn())
                Add(m_Part,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Start).count());
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const char* m_Part;
        std::chrono::steady_clock::time_point m_Start;
    };
};
