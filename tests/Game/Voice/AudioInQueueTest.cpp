// The capture buffers between the recording thread and the reader: arrival order across buffer ends, the
// high-water status, an overrun reported once after which capture goes on, the time-out, Wake, and a
// reader and writer running together.
#include "AudioInError.h"
#include "AudioInQueue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace {

// Gives consecutive values from first, so a lost, repeated or swapped sample shows up in a
// comparison. Past 32767 the values wrap to -32768, and two ramps with the same start still match.
std::vector<int16_t> Ramp(size_t count, int16_t first = 0)
{
    std::vector<int16_t> samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

} // namespace

TEST(AudioInQueue, OnlyFullBuffersAreReadInArrivalOrder)
{
    AudioInQueue queue(std::chrono::milliseconds(1));
    // Fills one buffer and puts 100 samples into the next. Held counts only the full one, and the
    // 100 stay out of pending below.
    queue.Write(Ramp(AudioInQueue::BufferSamples + 100));
    EXPECT_EQ(queue.Held(), 1u);
    std::vector<int16_t> read(700);
    size_t copied = 0, pending = 0;
    int status = -1;
    ASSERT_EQ(queue.Read(read, copied, status, pending), AudioInSuccess);
    EXPECT_EQ(copied, 700u);
    EXPECT_EQ(pending, AudioInQueue::BufferSamples - 700);
    EXPECT_EQ(read, Ramp(700));
    // Completes the second buffer: 100 + (BufferSamples - 100). The ramp starts where the first
    // write ended, so both writes form one sequence.
    queue.Write(Ramp(AudioInQueue::BufferSamples - 100, int16_t(AudioInQueue::BufferSamples + 100)));
    // Asks for more than the 2 * BufferSamples - 700 samples left; Read hands over what is there
    // instead of waiting for the rest.
    std::vector<int16_t> rest(2 * AudioInQueue::BufferSamples);
    ASSERT_EQ(queue.Read(rest, copied, status, pending), AudioInSuccess);
    EXPECT_EQ(copied, 2 * AudioInQueue::BufferSamples - 700);
    rest.resize(copied);
    EXPECT_EQ(rest, Ramp(copied, 700));
    EXPECT_EQ(pending, 0u);
}

TEST(AudioInQueue, HighWaterThenOverrunReportedOnceAndCaptureGoesOn)
{
    AudioInQueue queue(std::chrono::milliseconds(1));
    queue.Write(std::vector<int16_t>(AudioInQueue::HighWater * AudioInQueue::BufferSamples, 1));
    std::vector<int16_t> one(1);
    size_t copied = 0, pending = 0;
    int status = -1;
    ASSERT_EQ(queue.Read(one, copied, status, pending), AudioInSuccess);
    EXPECT_EQ(status, AudioInQueue::AboveHighWater);
    // The reader stops reading: the remaining buffers fill up.
    queue.Write(
        std::vector<int16_t>((AudioInQueue::BufferCount - AudioInQueue::HighWater) * AudioInQueue::BufferSamples, 2));
    // Taking one sample did not empty its buffer, so by now all BufferCount buffers are in use.
    // The read that reports the overrun copies nothing.
    EXPECT_EQ(queue.Read(one, copied, status, pending), AudioInOverrun);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(queue.Read(one, copied, status, pending), AudioInTimeOut) << "the queue was flushed";
    EXPECT_EQ(status, AudioInQueue::TimedOut);
    // The value 3 tells the new samples from the flushed 1s and 2s.
    queue.Write(std::vector<int16_t>(AudioInQueue::BufferSamples, 3));
    ASSERT_EQ(queue.Read(one, copied, status, pending), AudioInSuccess);
    EXPECT_EQ(one[0], 3);
    EXPECT_EQ(status, AudioInQueue::Normal);
}

TEST(AudioInQueue, EmptyReadsAndWake)
{
    // With a time-out of an hour, a read that waits when it must not hangs the test instead of
    // passing by timing out.
    AudioInQueue queue(std::chrono::hours(1));
    size_t copied = 1, pending = 0;
    int status = -1;
    EXPECT_EQ(queue.Read({}, copied, status, pending), AudioInSuccess) << "nothing wanted: no wait";
    EXPECT_EQ(copied, 0u);
    std::vector<int16_t> read(10);
    // Wake may run before or after Read starts to wait. Both orders must end the read with no
    // samples, so an early Wake has to be remembered.
    std::thread waker([&] { queue.Wake(); });
    EXPECT_EQ(queue.Read(read, copied, status, pending), AudioInSuccess);
    EXPECT_EQ(copied, 0u);
    waker.join();
    queue.Reset();
    queue.Write(std::vector<int16_t>(AudioInQueue::BufferSamples, 5));
    EXPECT_EQ(queue.Read(read, copied, status, pending), AudioInSuccess);
    EXPECT_EQ(copied, 10u);
}

TEST(AudioInQueue, AWriterThreadAndTheReaderSeeEverySampleOnce)
{
    AudioInQueue queue(std::chrono::hours(1));
    // A whole number of buffers: a partly filled last one would not be handed out, and the reading
    // loop below would wait for it.
    const size_t total = 200 * AudioInQueue::BufferSamples;
    std::thread writer([&] {
        const std::vector<int16_t> samples = Ramp(total);
        for (size_t at = 0; at < total; at += 333) {
            // A reader that keeps up: the writer never runs more than a few buffers ahead.
            while (queue.Held() > 8)
                std::this_thread::yield();
            queue.Write(std::span<const int16_t>(samples).subspan(at, std::min<size_t>(333, total - at)));
        }
    });
    std::vector<int16_t> all;
    std::vector<int16_t> read(512);
    while (all.size() < total) {
        size_t copied = 0, pending = 0;
        int status = 0;
        const int code = queue.Read(read, copied, status, pending);
        EXPECT_EQ(code, AudioInSuccess);
        if (code != AudioInSuccess)
            break;
        all.insert(all.end(), read.begin(), read.begin() + static_cast<std::ptrdiff_t>(copied));
    }
    writer.join();
    EXPECT_EQ(all, Ramp(total));
}
