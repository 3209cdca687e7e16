#pragma once
// A test's wait for another thread, with a deadline of its own: a wait that never ends fails where it hung,
// saying what it waited for (the caller's message), instead of at the test's time-out with nothing said.
//
//     ASSERT_TRUE(fixtures::WaitUntil([&] { return source.IsDrained(); })) << "the source took the phrase";
#include <chrono>
#include <thread>

namespace fixtures {
// Long enough for a phrase through the recogniser on two busy cores under the sanitizers, short beside
// the test's own time-out.
inline constexpr std::chrono::seconds WaitDeadline{20};

// True once condition() holds; false when it still does not after the deadline.
template <typename Condition> bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = WaitDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace fixtures
