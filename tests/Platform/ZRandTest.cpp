/*
 * Checks that the generator repeats a fixed sequence, keeps separate state for each thread and
 * stays within 0 to ZRAND_MAX.
 */
#include "ZRand.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ZRand, GivesTheFixedSequenceAfterSeedOne)
{
    ZSRand(1);
    EXPECT_EQ(ZRand(), 41);
    EXPECT_EQ(ZRand(), 18467);
    EXPECT_EQ(ZRand(), 6334);
}

TEST(ZRand, EachThreadStartsAtSeedOne)
{
    // Moves this thread off the default seed, so 41 below shows the new thread inherited nothing.
    ZSRand(12345);
    ZRand();
    int first = -1;
    std::thread([&] { first = ZRand(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(ZRand, StaysWithinRange)
{
    ZSRand(777);
    for (int i = 0; i < 10000; ++i) {
        const int value = ZRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, ZRAND_MAX);
    }
}
