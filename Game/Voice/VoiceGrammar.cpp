/*
 * Derives the recogniser's grammar, word list and reduced dictionary from VoicePhrases, so a new
 * phrase reaches all three. The extra pronunciations are a fixed table kept by hand, and
 * VoiceDictionary reads it for the number words it must also keep.
 */
#include "VoiceGrammar.h"

#include "VoicePhrases.h"

#include <set>
#include <sstream>
#include <unordered_set>

std::string VoiceGrammarJsgf()
{
    std::string grammar = "#JSGF V1.0;\ngrammar voice;\npublic <phrase> =";
    // The first phrase gets only an indent and later ones a bar; phrases A and B end up as "A |
    // B", spread over two lines.
    const char* separator = "\n    ";
    for (const VoicePhrase& phrase : VoicePhrases()) {
        grammar += separator;
        grammar += phrase.Text;
        separator = "\n  | ";
    }
    grammar += ";\n";
    return grammar;
}

std::vector<std::string> VoiceWords()
{
    std::vector<std::string> words;
    // The set only spots repeats; the vector keeps the order of first use.
    std::set<std::string> seen;
    for (const VoicePhrase& phrase : VoicePhrases()) {
        std::istringstream in(phrase.Text);
        std::string word;
        while (in >> word)
            if (seen.insert(word).second)
                words.push_back(word);
    }
    return words;
}

const std::vector<VoicePronunciation>& VoiceExtraPronunciations()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<VoicePronunciation> pronunciations = {
        {"adats", "AE D AE T S"},
        {"amtrac", "AE M T R AE K"},
        {"cayuse", "K AY Y UW S"},
        {"demine", "D IY M AY N"},
        {"deselect", "D IY S AH L EH K T"},
        {"fav", "F AE V"},
        {"inteligence", "IH N T EH L AH JH AH N S"},
        {"minimap", "M IH N IY M AE P"},
        {"rocketeer", "R AA K AH T IH R"},
        {"satelite", "S AE T AH L AY T"},
        // Second pronunciations, "word(2)", of words said otherwise as well.
        {"demine(2)", "D EH M AY N"},
        {"deuce(2)", "D Y UW S"},
        {"piranha(2)", "P ER AA N AH"},
        {"1", "{one}"},
        {"2", "{two}"},
        {"3", "{three}"},
        {"4", "{four}"},
        {"5", "{five}"},
        {"6", "{six}"},
        {"7", "{seven}"},
        {"8", "{eight}"},
        {"9", "{nine}"},
        {"10", "{ten}"},
    };
    return pronunciations;
}

std::string VoiceDictionary(std::istream& full)
{
    std::unordered_set<std::string> wanted;
    for (std::string& word : VoiceWords())
        wanted.insert(std::move(word));
    // Strips the braces: "{one}" has 5 characters, and substr(1, 3) gives "one". Plain phone
    // strings are passed over.
    for (const VoicePronunciation& extra : VoiceExtraPronunciations())
        if (extra.Phones.size() > 2 && extra.Phones.front() == '{')
            wanted.insert(extra.Phones.substr(1, extra.Phones.size() - 2));
    std::string dictionary;
    std::string line;
    std::string word;
    while (std::getline(full, line)) {
        // The word ends at the first blank; a second pronunciation's "(n)" is not part of it.
        word.assign(line, 0, line.find_first_of(" \t"));
        // Cuts "word(2)" to "word" for the comparison. A bracket at the very start is left alone,
        // as cutting there would leave an empty word.
        if (const size_t open = word.find('('); open != std::string::npos && open > 0 && word.back() == ')')
            word.resize(open);
        if (wanted.count(word)) {
            // The whole line is copied, so a second pronunciation keeps its number.
            dictionary += line;
            dictionary += '\n';
        }
    }
    return dictionary;
}
