/*
 * Checks conversion of vectors, colours and matrices to text and back. The formatters write fixed
 * six-decimal numbers with single spaces between them. The parsers write into an existing object
 * and change only the components the text supplies, so the targets here are filled with
 * recognisable values first.
 */
#include "core/ZStringConvert.h"

#include "core/ZColorRGB.h"
#include "core/ZColorRGBA.h"
#include "core/ZMatrix4.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(ZStringConvert, FormatsWithSixDecimalsAndSingleSpaces)
{
    EXPECT_EQ(ZVector32String(ZVector3(1, -2.5f, 0)), "1.000000 -2.500000 0.000000");
    EXPECT_EQ(ZVector42String(ZVector4(0.1234567f, 0, 0, 1e7f)), "0.123457 0.000000 0.000000 10000000.000000");
    EXPECT_EQ(ZColorRGB2String(ZColorRGB()), "1.000000 1.000000 1.000000");
    EXPECT_EQ(ZColorRGBA2String(ZColorRGBA(0, 0.5f, 1, 0.25f)), "0.000000 0.500000 1.000000 0.250000");
    EXPECT_EQ(ZMatrix42String(ZMatrix4()), "1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 "
                                           "0.000000 0.000000 1.000000 0.000000");
    // The largest float has 39 digits before the point: no truncation, no overflow.
    EXPECT_EQ(ZVector32String(ZVector3(-FLT_MAX, 0, 0)).size(), 47u + 1u + 8u + 1u + 8u);
}

TEST(ZStringConvert, RoundTrips)
{
    // These fractions are exact both in binary and in six decimals, so plain equality holds after
    // the round trip.
    const ZVector3 v(1, -2.5f, 0.125f);
    ZVector3 v2;
    ZString2Vector3(v2, ZVector32String(v).c_str());
    EXPECT_EQ(v2, v);

    const ZVector4 w(-3, 0.5f, 1024, 2);
    ZVector4 w2;
    ZString2Vector4(w2, ZVector42String(w).c_str());
    EXPECT_EQ(w2, w);

    const ZColorRGB c(0.25f, 0.5f, 0.75f);
    ZColorRGB c2(0, 0, 0);
    ZString2ColorRGB(c2, ZColorRGB2String(c).c_str());
    EXPECT_EQ(c2, c);

    const ZColorRGBA a(0.25f, 0.5f, 0.75f, 0.125f);
    ZColorRGBA a2(0, 0, 0, 0);
    ZString2ColorRGBA(a2, ZColorRGBA2String(a).c_str());
    EXPECT_EQ(a2, a);

    // Twelve values: elements 0 to 11 are copied, the target's translation stays.
    ZMatrix4 source;
    // The quarter turn gives elements that six decimals may round, so the comparison allows half a
    // unit of the last decimal, 5e-7.
    source.SetRotate(0.0f, 3.14159274f / 2.0f, 0.0f);
    source.SetOnlyTranslation(1, 2, 3);
    ZMatrix4 target;
    target.SetTranslation(7, 8, 9);
    ZString2Matrix4(target, ZMatrix42String(source).c_str());
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(target[i], source[i], 5e-7f) << "element " << i;
    EXPECT_EQ(target.GetTranslateVector(), ZVector3(7, 8, 9));
    EXPECT_EQ(target[15], 1.0f);
}

TEST(ZStringConvert, ParsersKeepWhatTheTextDoesNotSupply)
{
    const struct
    {
        const char* text;
        ZVector3 expected;
    } cases[] = {
        {"1 2 3", {1, 2, 3}},       {"1     2 \t 3", {1, 2, 3}},
        {"\n1\t2\t3\n", {1, 2, 3}}, {"7 8", {7, 8, 30}},
        {"", {10, 20, 30}},         {"x 1 2", {10, 20, 30}},
        {"4 y 6", {4, 20, 30}},     {"-1.5e2 +2 .5", {-150, 2, 0.5f}},
        {"1-2-3", {1, -2, -3}},
    };
    // Parsing stops at the first piece that is no number: "4 y 6" sets only the first component
    // and ignores the 6. No space is needed before a sign, so "1-2-3" reads as 1, -2, -3.
    for (const auto& c : cases) {
        ZVector3 v(10, 20, 30);
        ZString2Vector3(v, c.text);
        EXPECT_EQ(v, c.expected) << '"' << c.text << '"';
    }
    ZVector3 untouched(10, 20, 30);
    // A null text is accepted and changes nothing.
    ZString2Vector3(untouched, nullptr);
    EXPECT_EQ(untouched, ZVector3(10, 20, 30));

    ZColorRGBA colour; // defaults to 1: a short text leaves the default alpha
    ZString2ColorRGBA(colour, "0 0.5 0");
    EXPECT_EQ(colour, ZColorRGBA(0, 0.5f, 0, 1));
}
