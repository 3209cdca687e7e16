#pragma once
// VoiceGrammar: what a recogniser needs to hear exactly the vocabulary of VoicePhrases: a JSGF grammar whose
// only sentences are the phrases, and the pronunciations (in the CMU phone set of the US English model) of
// the words a general dictionary lacks: the game's own words, its two misspellings and the group digits.
#include <istream>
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

// The grammar's own pronunciation dictionary: the lines of a full dictionary (in pocketsphinx's format, "word PHONES"
// and "word(2) PHONES" for a second pronunciation) for the words of the vocabulary and the number words the digits
// are said as, every pronunciation of each, in the full dictionary's order. A decoder loads a few hundred words instead
// of the full dictionary's hundred thousand and more; each word it knows has the same phones as from the full one.
std::string VoiceDictionary(std::istream& full);
