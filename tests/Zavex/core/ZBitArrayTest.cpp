/*
 * Checks ZBitArray by comparing the bits it reports with expected sets, mostly from tables of
 * cases. Two views of an array are used together: SetBits asks IsEnabled about each index below
 * the size, while Count takes in whole words. A stray bit past the size shows in the second but
 * not in the first, so several tests check both.
 */
#include "core/ZBitArray.h"

#include <gtest/gtest.h>

#include <set>

namespace {
ZBitArray Make(int32_t size, std::initializer_list<int32_t> bits)
{
    ZBitArray array(size);
    for (int32_t bit : bits)
        array.Enable(bit);
    return array;
}

// Collects indices from 0 up to the size, so bits stored past the size do not appear; Count is
// needed to notice those.
std::set<int32_t> SetBits(const ZBitArray& array)
{
    std::set<int32_t> bits;
    for (int32_t i = 0; i < array.GetSize(); ++i) {
        // Tests for non-zero, not for greater than zero, because bit 31 of a word comes back as a
        // negative number.
        if (array.IsEnabled(i))
            bits.insert(i);
    }
    return bits;
}
} // namespace

TEST(ZBitArray, WordsAndEmptyArrays)
{
    const struct
    {
        int32_t size;
        // The expected count is size / 32 + 1, so 31 needs one word, 32 already two and 64 three.
        // Sizes of zero or less still have one word.
        int32_t words;
    } cases[] = {{0, 1}, {1, 1}, {31, 1}, {32, 2}, {33, 2}, {64, 3}, {-5, 1}};
    for (const auto& c : cases) {
        const ZBitArray array(c.size);
        EXPECT_EQ(array.GetWordCount(), c.words) << c.size;
        EXPECT_EQ(array.Count(), 0);
        EXPECT_TRUE(array.IsEmpty());
    }
    ZBitArray empty;
    empty.EnableAll();
    EXPECT_TRUE(empty.IsEmpty());
    // The one word exists but the size is 0, so index 0 is out of range and the call is ignored.
    empty.Enable(0);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(ZBitArray, SingleBitsAndRangeChecks)
{
    ZBitArray array(40);
    array.Enable(0);
    array.Enable(31);
    array.Enable(32);
    // Any non-zero value sets the bit, and 0 clears it, as with bit 31 further down.
    array.Set(39, 7);
    array.Enable(40); // ignored
    array.Enable(-1); // ignored
    EXPECT_EQ(SetBits(array), (std::set<int32_t>{0, 31, 32, 39}));
    EXPECT_LT(array.IsEnabled(31), 0); // the bit's own value: the sign bit of its word
    // Index 32 is the lowest bit of the second word, so its own value is 1.
    EXPECT_EQ(array.IsEnabled(32), 1);
    EXPECT_EQ(array.IsEnabled(-1), 0);
    EXPECT_EQ(array.IsEnabled(40), 0);
    array.Set(31, 0);
    array.Disable(0);
    array.Disable(1000); // ignored
    EXPECT_EQ(SetBits(array), (std::set<int32_t>{32, 39}));
    EXPECT_EQ(array.Count(), 2);

    // Indexing yields something that can be assigned to as well as read. Read as an integer it
    // gives the bit's value in its word, 1 << 5 = 32, not 1.
    array[5] = true;
    EXPECT_EQ(static_cast<int32_t>(array[5]), 32);
    EXPECT_TRUE(array[5]);
    array[5] = false;
    EXPECT_FALSE(array[5]);
    EXPECT_EQ(array.IsEnabled(5), 0);
}

TEST(ZBitArray, BitsPastTheSize)
{
    ZBitArray array(10);
    array.EnableAll();
    EXPECT_EQ(array.Count(), 32); // the whole last word, past-size bits included
    EXPECT_EQ(array.IsEnabled(9), 1 << 9);
    EXPECT_EQ(array.IsEnabled(10), 0);
    EXPECT_EQ(array.IsEnabled(31), 0);

    array.Resize(5); // never shrinks
    EXPECT_EQ(array.GetSize(), 10);
    EXPECT_EQ(array.Count(), 32);

    // Growing from 10 to 40 adds a second word and brings indices 10 to 31 into range. EnableAll
    // had set those bits, so Resize must clear them, and Count falls from 32 to 10.
    array.Resize(40); // the stale bits 10..31 must not appear as new bits
    EXPECT_EQ(array.GetWordCount(), 2);
    EXPECT_EQ(SetBits(array).size(), 10u);
    for (int32_t i = 10; i < 40; ++i)
        EXPECT_EQ(array.IsEnabled(i), 0) << i;
    EXPECT_EQ(array.Count(), 10);

    array.DisableAll();
    EXPECT_TRUE(array.IsEmpty());
}

TEST(ZBitArray, Shift)
{
    const struct
    {
        ZBITSHIFT direction;
        int32_t n;
        bool rotate;
        // The result for bits 0, 3 and 9 of a 10-bit array. Down by 2 gives 1 and 7 while bit 0
        // drops out; with rotation it returns as bit 8. A direction that is neither up nor down
        // leaves the array as it was.
        std::set<int32_t> expected;
    } cases[] = {
        {ZBITSHIFT_DOWN, 2, false, {1, 7}},
        {ZBITSHIFT_UP, 2, false, {2, 5}},
        {ZBITSHIFT_DOWN, 2, true, {1, 7, 8}},
        {ZBITSHIFT_UP, 2, true, {1, 2, 5}},
        {ZBITSHIFT_DOWN, 11, false, {}},
        {ZBITSHIFT_DOWN, 11, true, {2, 8, 9}}, // rotates by 1
        {ZBITSHIFT_UP, 10, false, {}},
        {ZBITSHIFT_UP, 10, true, {0, 3, 9}},
        {ZBITSHIFT_DOWN, 0, false, {0, 3, 9}},
        {ZBITSHIFT_DOWN, -1, false, {1, 4}},  // a negative count moves the other way
        {ZBITSHIFT_UP, -23, true, {0, 6, 7}}, // -23 = -3 mod 10
        {static_cast<ZBITSHIFT>(2), 1, false, {0, 3, 9}},
    };
    for (const auto& c : cases) {
        ZBitArray array = Make(10, {0, 3, 9});
        array.Shift(c.direction, c.n, c.rotate);
        EXPECT_EQ(SetBits(array), c.expected) << "direction " << c.direction << " n " << c.n << " rotate " << c.rotate;
        EXPECT_EQ(array.Count(), static_cast<int32_t>(c.expected.size())); // nothing leaks past the size
    }

    // Rotation across three words: 31 moves to 32 over a word border, and 69, the last index,
    // wraps to 0.
    ZBitArray wide = Make(70, {0, 31, 32, 69});
    wide.Shift(ZBITSHIFT_UP, 1, true);
    EXPECT_EQ(SetBits(wide), (std::set<int32_t>{0, 1, 32, 33}));

    ZBitArray one = Make(1, {0});
    one.Shift(ZBITSHIFT_UP, 1, false); // size 1: unchanged
    EXPECT_EQ(one.IsEnabled(0), 1);
}

TEST(ZBitArray, CopiesAndAssignments)
{
    const ZBitArray source = Make(40, {1, 35});
    ZBitArray copy(source);
    copy.Enable(2);
    EXPECT_EQ(SetBits(source), (std::set<int32_t>{1, 35}));
    EXPECT_EQ(SetBits(copy), (std::set<int32_t>{1, 2, 35}));

    ZBitArray small(5);
    small = source; // grows
    EXPECT_EQ(small.GetSize(), 40);
    EXPECT_EQ(SetBits(small), (std::set<int32_t>{1, 35}));

    ZBitArray large(100); // keeps its size; the words the source lacks are cleared
    large.EnableAll();
    // The source has one word and the target four, so the other three must be emptied or old bits
    // would survive the assignment.
    large = Make(10, {4});
    EXPECT_EQ(large.GetSize(), 100);
    EXPECT_EQ(SetBits(large), (std::set<int32_t>{4}));
    EXPECT_EQ(large.Count(), 1);

    // Assigning an array to itself must not clear it or lose its storage.
    large = large;
    EXPECT_EQ(large.Count(), 1);
}

// A range sets what Enable would set bit by bit: across word borders, whole words, and clipped at both ends.
TEST(ZBitArray, EnableRangeMatchesSingleBits)
{
    const struct
    {
        // Among the cases, 30 with 5 crosses a word border, 32 with 32 fills exactly one word, -4
        // with 10 leaves bits 0 to 5, and 90 with 20 stops at 99. A negative count sets nothing.
        int32_t size, first, count;
    } cases[] = {{100, 0, 0},   {100, 3, 1},   {100, 30, 5}, {100, 32, 32}, {100, 0, 100},  {100, 5, 90}, {100, -4, 10},
                 {100, 90, 20}, {100, 31, 66}, {64, 0, 64},  {64, 63, 1},   {100, -10, -3}, {100, 200, 5}};
    for (const auto& c : cases) {
        ZBitArray ranged(c.size);
        ZBitArray single(c.size);
        ranged.EnableRange(c.first, c.count);
        // The reference result relies on Enable ignoring indices outside the array, which does the
        // clipping here.
        for (int32_t i = c.first; i < c.first + c.count; ++i)
            single.Enable(i);
        EXPECT_EQ(SetBits(ranged), SetBits(single)) << c.size << " " << c.first << " " << c.count;
        // Count also sees bits past the size, which SetBits cannot show, so a range that spilled
        // over the end would be caught.
        EXPECT_EQ(ranged.Count(), single.Count()) << c.size << " " << c.first << " " << c.count;
    }
}
