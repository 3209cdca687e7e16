/*
 * Checks the length-counted wide strings and their conversion to and from UTF-8. A string from an
 * alloc or convert call belongs to the caller, so the tests end each one with SysFreeString. Null
 * input is checked alongside, since it gives null, zero or empty text rather than an error.
 */
#include "ZOleString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ZOleString, AllocLengthAndFree)
{
    const OLECHAR text[] = {'a', 'b', 'c', 0};
    BSTR copy = SysAllocString(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_EQ(SysStringLen(copy), 3u);
    EXPECT_EQ(copy[3], 0);
    SysFreeString(copy);

    // The stored length counts embedded zeros; a null source gives zeros.
    const OLECHAR withZero[] = {'x', 0, 'y'};
    BSTR counted = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(counted), 3u);
    EXPECT_EQ(counted[2], 'y');
    // ZWideLength stops at the first zero, so it sees 1 unit where the stored length says 3.
    EXPECT_EQ(ZWideLength(counted), 1u);
    SysFreeString(counted);
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(blank[0], 0);
    EXPECT_EQ(SysStringLen(blank), 2u);
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // A length too large to allocate gives null.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(ZOleString, ConversionsRoundTrip)
{
    struct Case
    {
        const char* ansi;
        std::vector<OLECHAR> wide;
    };
    // The empty text must still give a real string of length 0; only a null source gives null.
    const Case cases[] = {
        {"", {}},
        {"Object name", {'O', 'b', 'j', 'e', 'c', 't', ' ', 'n', 'a', 'm', 'e'}},
        {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}}, // beyond 16 bits: a surrogate pair
    };
    for (const Case& c : cases) {
        BSTR wide = ZAnsiToBstr(c.ansi);
        ASSERT_NE(wide, nullptr);
        ASSERT_EQ(SysStringLen(wide), c.wide.size()) << c.ansi;
        for (size_t i = 0; i < c.wide.size(); ++i)
            EXPECT_EQ(wide[i], c.wide[i]) << c.ansi << " at " << i;
        EXPECT_EQ(ZWideToAnsi(wide), c.ansi);
        SysFreeString(wide);
    }
    EXPECT_EQ(ZAnsiToBstr(nullptr), nullptr);
    EXPECT_EQ(ZWideToAnsi(nullptr), "");
}

// Each bad byte gets its own replacement: the two bytes after "b" give two, as do the two after
// "c". The literal is split because "b" and "c" are hex digits and would otherwise join the escape
// before them.
TEST(ZOleString, MalformedTextBecomesReplacementCharacters)
{
    // A stray continuation byte, a truncated sequence and an overlong form each give U+FFFD.
    BSTR wide = ZAnsiToBstr("a\x80"
                            "b\xE2\x82"
                            "c\xC0\xAF");
    ASSERT_NE(wide, nullptr);
    const std::vector<OLECHAR> expected = {'a', 0xFFFD, 'b', 0xFFFD, 0xFFFD, 'c', 0xFFFD, 0xFFFD};
    ASSERT_EQ(SysStringLen(wide), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(wide[i], expected[i]) << i;
    SysFreeString(wide);

    // A surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8.
    const OLECHAR loneSurrogate[] = {'x', 0xD800, 'y', 0};
    EXPECT_EQ(ZWideToAnsi(loneSurrogate), "x\xEF\xBF\xBDy");
}
