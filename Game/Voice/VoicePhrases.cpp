/*
 * Builds the vocabulary once and serves it in two forms: a span over the phrase list and an exact
 * text lookup. The list joins the fixed table with phrases generated for ten groups, and the
 * lookup map is filled from that same list, so a phrase added to either source reaches both. Both
 * forms are function-local statics made on first use, which C++ guards against two threads
 * arriving together, and neither changes afterwards.
 */
#include "VoicePhrases.h"

#include "VoiceCommand.h"

#include <unordered_map>
#include <vector>

namespace {

// Both word lists are indexed by group number less one and need ten entries each, as BuildPhrases
// reads them for n from 1 to 10.
const char* const NumberWords[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
const char* const LetterWords[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                                   "foxtrot", "golf",  "hotel",   "india", "juliet"};

// One row of the hand-written table. Rows with the same Code are synonyms, such as "go" and
// "move", which both give 66.
struct FixedPhrase
{
    const char* Text;
    int Code;
};

// Every command but the group commands, which follow one pattern per group and are generated.
const FixedPhrase FixedPhrases[] = {
    {"camera pan left", 1},
    {"pan left", 1},
    {"camera pan right", 2},
    {"pan right", 2},
    {"camera pan up", 3},
    {"pan up", 3},
    {"camera pan down", 4},
    {"pan down", 4},
    {"camera zoom in", 5},
    {"zoom in", 5},
    {"camera zoom out", 6},
    {"zoom out", 6},
    {"camera rotate left", 7},
    {"rotate left", 7},
    {"camera rotate right", 8},
    {"rotate right", 8},
    {"camera stop", 9},
    {"stop camera", 9},
    {"camera center unit", 10},
    {"center unit", 10},
    {"minimap", 11},
    {"map", 11},
    {"tactical", 12},
    {"menu show", 13},
    {"menu hide", 14},
    {"game pause", 15},
    {"pause", 15},
    {"pause the game", 15},
    {"game resume", 16},
    {"resume", 16},
    {"resume game", 16},
    {"exit the game", 17},
    {"game exit", 17},
    {"air strike", 48},
    {"artillery strike", 49},
    {"laser bomb", 50},
    {"long range missile", 51},
    {"satelite reconnaissance", 52},
    {"inteligence", 53},
    {"reinforcement", 54},
    {"special forces", 55},
    {"fire at will", 56},
    {"return fire", 57},
    {"hold fire", 58},
    {"strict movement", 59},
    {"loose movement", 60},
    {"line formation", 61},
    {"circle formation", 62},
    {"vee formation", 63},
    {"column formation", 64},
    {"triangle formation", 65},
    {"go", 66},
    {"move", 66},
    {"halt", 67},
    {"stop", 67},
    {"attack", 68},
    {"engage", 68},
    {"guard", 69},
    {"secure", 69},
    {"enter", 70},
    {"exit", 71},
    {"deploy", 72},
    {"evacuate", 72},
    {"heal", 73},
    {"repair", 74},
    {"plant time explosive", 75},
    {"plant radio explosive", 76},
    {"throw grenade", 77},
    {"demine", 78},
    {"switch weapon", 79},
    {"detonate", 80},
    {"stand up", 81},
    {"stand", 81},
    {"kneel", 82},
    {"lay down", 83},
    {"lay", 83},
    {"select all", 84},
    {"deselect", 85},
    {"rifleman", 86},
    {"gunner", 87},
    {"machine gunner", 87},
    {"sniper", 88},
    {"anti tank", 89},
    {"rocketeer", 89},
    {"doc", 90},
    {"medic", 90},
    {"engineer", 91},
    {"sapper", 91},
    {"ranger", 92},
    {"delta force", 93},
    {"seal", 94},
    {"fav", 95},
    {"humvee", 96},
    {"gavin", 97},
    {"vulcan", 98},
    {"adats", 99},
    {"amtrac", 100},
    {"patton", 101},
    {"piranha", 102},
    {"sheridan", 103},
    {"bradley", 104},
    {"abrams", 105},
    {"fitter", 106},
    {"ambulance", 107},
    {"deuce", 108},
    {"truck", 108},
    {"cayuse", 109},
    {"black hawk", 110},
    {"apache", 111},
    {"chinook", 112},
    {"soldiers", 113},
    {"recon", 114},
    {"transporter", 115},
    {"tank", 116},
    {"chopper", 117},
    {"helicopter", 117},
};

// Puts the fixed phrases first, in table order, then the groups in ascending order. The result has
// 116 fixed phrases and 131 generated ones, the 247 that the header states, so a change to either
// part changes that figure too.
std::vector<VoicePhrase> BuildPhrases()
{
    std::vector<VoicePhrase> phrases;
    for (const FixedPhrase& fixed : FixedPhrases)
        phrases.push_back({fixed.Text, fixed.Code});
    // Group n (1 to 10): five ways each to create and to disband it, three (four for group 3) to select it.
    for (int n = 1; n <= 10; ++n) {
        const std::string number = NumberWords[n - 1];
        const std::string letter = LetterWords[n - 1];
        const std::string digits = std::to_string(n);
        // The first pair spells out its type so that the list's element type can be deduced; the
        // second pair's braces then convert to it.
        for (const auto& [verb, first] : {std::pair<std::string, int>{"create", VoiceCommand::CreateGroupFirst},
                                          {"disband", VoiceCommand::DisbandGroupFirst}}) {
            // The codes of one verb are consecutive. For n = 3 "create group 3", "create team
            // three", "create team charlie", "create three" and "create charlie" all give
            // CreateGroupFirst + 2. Digits follow only "group" and words only "team", so "create
            // group three" is no phrase.
            const int code = first + n - 1;
            phrases.push_back({verb + " group " + digits, code});
            phrases.push_back({verb + " team " + number, code});
            phrases.push_back({verb + " team " + letter, code});
            phrases.push_back({verb + " " + number, code});
            phrases.push_back({verb + " " + letter, code});
        }
        // Selecting takes no verb: the bare letter, number or digits is the whole phrase.
        const int select = VoiceCommand::SelectGroupFirst + n - 1;
        phrases.push_back({letter, select});
        phrases.push_back({number, select});
        phrases.push_back({digits, select});
        if (n == 3)
            phrases.push_back({"tri", select});
    }
    return phrases;
}

// The vector is never changed once built, so spans and references into it stay valid.
const std::vector<VoicePhrase>& Phrases()
{
    static const std::vector<VoicePhrase> phrases = BuildPhrases();
    return phrases;
}

} // namespace

std::span<const VoicePhrase> VoicePhrases()
{
    return Phrases();
}

int PhraseToCommand(const std::string& text)
{
    // Keys are whole phrases, so "exit" (71) and "exit the game" (17) do not disturb each other.
    // Were a phrase listed twice, emplace would keep the first code and ignore the second without
    // a sign.
    static const std::unordered_map<std::string, int> codes = [] {
        std::unordered_map<std::string, int> map;
        for (const VoicePhrase& phrase : Phrases())
            map.emplace(phrase.Text, phrase.Code);
        return map;
    }();
    const auto found = codes.find(text);
    return found == codes.end() ? 0 : found->second;
}
