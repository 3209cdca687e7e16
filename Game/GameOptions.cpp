/*
 * Fills GameOptions from argv in two passes. The first joins the arguments into one lower-cased
 * line and looks there for the two slash switches; the second takes the words one by one, and the
 * dash options need their exact spelling. The first pass assigns its two flags outright, so it
 * must stay ahead of the second, which may set SkipIntro again. Parsing stops at the first bad
 * word with the reason in error, and options then keeps what was read before it.
 */
#include "GameOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

const char GameUsage[] = "usage: Game [options] [/skipintro] [/frate]\n"
                         "  --frames N      run at most N frames, then end as if the window closed\n"
                         "  --replay FILE   play the input script FILE as the player's input\n"
                         "  --record FILE   write the player's input as an input script to FILE at the end\n"
                         "  --mission N     start the campaign's mission N (1 to its last) at once\n"
                         "  --skipintro     skip the rating picture and the intro movies (also /skipintro)\n"
                         "  --voice FILE    take the voice commands from the sound file FILE (16 kHz) instead of\n"
                         "                  the microphone\n"
                         "  --seed N        start the random generator at N (0 to 2147483647) and find paths\n"
                         "                  within the frame, so that a run repeats exactly\n"
                         "  --trace         print game states, levels, movies, mission ends, selections and\n"
                         "                  voice commands\n"
                         "  --help          this text\n"
                         "  /frate          show the frames per second in a mission\n";

namespace {
// Reads a decimal number from low to high, both included; value is written on success alone. As
// strtol allows them, leading blanks and a sign pass: "+5" gives 5.
bool Whole(const char* text, long low, long high, long& value)
{
    // Without this test an empty word would pass as 0, since strtol then leaves end on the
    // terminating zero.
    if (!text || !*text)
        return false;
    // strtol reports overflow through errno but does not clear it. Where long has 32 bits,
    // 2147483648 comes back as 2147483647, inside the range of --seed, and errno alone rejects it.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

std::string Lowered(std::string text)
{
    // tolower is undefined for a negative char, so the byte goes through unsigned char first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

bool ParseGameOptions(int argc, const char* const* argv, GameOptions& options, std::string& error)
{
    std::string line;
    // The program's own path is left out, or a directory "/frate" in it would turn the switch on.
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    line = Lowered(line);
    options.SkipIntro = line.find("/skipintro") != std::string::npos;
    options.FrameRate = line.find("/frate") != std::string::npos;

    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const bool takesValue = option == "--frames" || option == "--replay" || option == "--record" ||
                                option == "--mission" || option == "--voice" || option == "--seed";
        // Checked once here, so that the branches below can use value without a null test. The
        // value is the next word whatever it looks like: "--record --trace" records to a file
        // named "--trace".
        if (takesValue && !value) {
            error = "missing value for " + option;
            return false;
        }
        long number = 0;
        // Help does not end the parsing, so a bad word after it still gives an error.
        if (option == "--help" || option == "-h") {
            options.Help = true;
        } else if (option == "--skipintro") {
            options.SkipIntro = true;
        } else if (option == "--trace") {
            options.Trace = true;
        } else if (option == "--frames") {
            if (!Whole(value, 0, 10000000, number)) {
                error = std::string("--frames wants a whole number from 0 to 10000000, not \"") + value + "\"";
                return false;
            }
            options.Frames = number;
            ++i;
        } else if (option == "--mission") {
            // Whether the campaign has the mission is known once its data is read.
            if (!Whole(value, 1, 2147483647L, number)) {
                error = std::string("--mission wants a mission number from 1, not \"") + value + "\"";
                return false;
            }
            options.Mission = static_cast<int>(number);
            ++i;
        } else if (option == "--seed") {
            if (!Whole(value, 0, 2147483647L, number)) {
                error = std::string("--seed wants a whole number from 0 to 2147483647, not \"") + value + "\"";
                return false;
            }
            options.Seed = number;
            ++i;
        } else if (option == "--replay") {
            options.Replay = value;
            ++i;
        } else if (option == "--voice") {
            options.VoiceFile = value;
            ++i;
        } else if (option == "--record") {
            options.Record = value;
            ++i;
        } else if (Lowered(option).find("/skipintro") != std::string::npos) {
            // a switch of the lower-cased command line, read above
        } else if (Lowered(option).find("/frate") != std::string::npos) {
            // the same
        } else {
            error = "unknown option \"" + option + "\"";
            return false;
        }
    }
    return true;
}
