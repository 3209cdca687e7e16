// The vocabulary: 247 distinct phrases over codes 1 to 117, every code reachable, and exact lookup.
#include "VoicePhrases.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(VoicePhrases, TableHoldsEveryCodeOnceForEachDistinctPhrase)
{
    std::set<std::string> texts;
    std::set<int> codes;
    for (const VoicePhrase& phrase : VoicePhrases()) {
        // The insertion fails for a text already in the set, so a phrase listed twice is caught
        // here, even under the same code.
        EXPECT_TRUE(texts.insert(phrase.Text).second) << phrase.Text;
        codes.insert(phrase.Code);
        EXPECT_EQ(PhraseToCommand(phrase.Text), phrase.Code) << phrase.Text;
        EXPECT_EQ(phrase.Text.find("  "), std::string::npos);
    }
    EXPECT_EQ(texts.size(), 247u);
    // 117 distinct codes with 1 as the lowest and 117 as the highest leave no gap between them.
    // Code 0 stays free to mean that no phrase matched.
    EXPECT_EQ(codes.size(), 117u);
    EXPECT_EQ(*codes.begin(), 1);
    EXPECT_EQ(*codes.rbegin(), 117);
}

TEST(VoicePhrases, LookupIsExact)
{
    const struct
    {
        const char* Text;
        int Code;
    } cases[] = {
        {"create group 10", 27},
        {"10", 47},
        {"create group 11", 0},
        {"create team alpha", 18},
        {"create one", 18},
        {"create group 1", 18},
        {"disband juliet", 37},
        {"delta", 41},
        {"four", 41},
        {"4", 41},
        {"tri", 40},
        {"delta force", 93},
        {"exit", 71},
        {"exit the game", 17},
        {"game exit", 17},
        {"stop", 67},
        {"stop camera", 9},
        {"camera stop", 9},
        {"Map", 0},
        {"map ", 0},
        {"", 0},
        {"satelite reconnaissance", 52},
        {"satellite reconnaissance", 0},
        {"inteligence", 53},
        {"intelligence", 0},
        {"column formation", 64},
        {"helicopter", 117},
    };
    // Numbered groups run in sequence: "create group 1" is 18 and "create group 10" is 18 + 9 =
    // 27, while 11 is past the end and gives 0. Case, a trailing space and spelling all count, so
    // "satelite" is found and "satellite" is not.
    for (const auto& c : cases)
        EXPECT_EQ(PhraseToCommand(c.Text), c.Code) << '"' << c.Text << '"';
}
