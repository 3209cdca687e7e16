#pragma once
// VoiceGrammar: what a recogniser needs to hear exactly the vocabulary of VoicePhrases: a JSGF grammar whose
// only sentences are the phrases, and the pronunciations (in the CMU phone set of the US English model) of
// the words a general dictionary lacks: the game's own words, its two misspellings and the group digits.
#include <string>
#include <vector>

struct VoicePronunciation
{
    std::string Word;
    std::string Phones;
};

// The grammar "voice" with one public rule, <phrase>, listing every phrase.
std::string VoiceGrammarJsgf();
// Every distinct word of the vocabulary, in the order of first use.
std::vector<std::string> VoiceWords();
// The pronunciations the game brings itself, some of them second pronunciations of words said two ways
// ("piranha(2)"). A digit is said as its number word, whose phones the
// dictionary gives; those are marked with the word in braces ("{one}") and looked up by the recogniser.
const std::vector<VoicePronunciation>& VoiceExtraPronunciations();
