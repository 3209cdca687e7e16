// ELNConfig: writes the display settings (cfg.dat) the engine reads at start-up.
//
//   ELNConfig [file]
//
// Lists the display modes (from the display, or a list of common modes where there is none) and writes
// cfg.dat into the current folder, or to the file given. At a terminal it asks for the mode and the
// settings (Enter keeps the default shown); without a terminal (standard input not a terminal, as when the
// engine starts it) it writes the defaults. Exit status 0 when the file was written, 1 otherwise.
#include "ZDisplayModes.h"
#include "api/ZDisplayConfigFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {
// Asks for a number; Enter (or end of input) keeps the default. Numbers outside [low, high] ask again.
int32_t Ask(const char* question, int32_t fallback, int32_t low, int32_t high)
{
    for (;;) {
        std::cout << question << " [" << fallback << "]: " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line) || line.empty())
            return fallback;
        char* end = nullptr;
        const long value = std::strtol(line.c_str(), &end, 10);
        if (end != line.c_str() && *end == '\0' && value >= low && value <= high)
            return static_cast<int32_t>(value);
        std::cout << "Please give a number from " << low << " to " << high << ".\n";
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")))) {
        std::cout << "usage: ELNConfig [file]\nWrites the display settings to cfg.dat in the current folder "
                     "(or to file).\n";
        return argc > 2 ? 1 : 0;
    }
    const std::string path = argc == 2 ? argv[1] : "cfg.dat";

    std::vector<ZDisplayMode> modes;
    const bool fromDisplay = ZPlatformDisplayModes(modes);
    ZPlatformReleaseDisplay();
    std::cout << (fromDisplay ? "Display modes:\n" : "No display found; common modes:\n");
    for (size_t i = 0; i < modes.size(); ++i)
        std::cout << "  " << i + 1 << ") " << modes[i].Width << " x " << modes[i].Height << " @ "
                  << modes[i].RefreshRate << " Hz\n";

    int32_t fields[ZDisplayConfigFile::FieldCount];
    std::memcpy(fields, ZDisplayConfigFile::Defaults, sizeof fields);
    if (isatty(STDIN_FILENO) && !modes.empty()) {
        int32_t chosen = 1;
        for (size_t i = 0; i < modes.size(); ++i) {
            if (modes[i].Width == fields[ZDisplayConfigFile::Width] &&
                modes[i].Height == fields[ZDisplayConfigFile::Height])
                chosen = static_cast<int32_t>(i + 1);
        }
        chosen = Ask("Mode", chosen, 1, static_cast<int32_t>(modes.size()));
        const ZDisplayMode& mode = modes[static_cast<size_t>(chosen - 1)];
        fields[ZDisplayConfigFile::Width] = mode.Width;
        fields[ZDisplayConfigFile::Height] = mode.Height;
        if (mode.RefreshRate > 0)
            fields[ZDisplayConfigFile::RefreshRate] = mode.RefreshRate;
        const int32_t detail = Ask("Texture detail (0 finest to 3 coarsest)", 2, 0, 3);
        fields[ZDisplayConfigFile::TextureDetail] = 400 - 100 * detail;
        fields[ZDisplayConfigFile::ShadowMapSize] = Ask("Shadow-map size", 1024, 256, 4096);
        fields[ZDisplayConfigFile::ShadowMapFiltering] = Ask("Shadow-map filtering (1 on, 0 off)", 1, 0, 1);
        fields[ZDisplayConfigFile::TrackRender] = Ask("Tracks on the ground (1 on, 0 off)", 1, 0, 1);
    } else {
        std::cout << "No terminal: writing the default settings.\n";
    }
    if (!ZDisplayConfigFile::Write(path, fields)) {
        std::cerr << "ELNConfig: cannot write " << path << "\n";
        return 1;
    }
    std::cout << "Wrote " << path << ": " << fields[ZDisplayConfigFile::Width] << " x "
              << fields[ZDisplayConfigFile::Height] << "\n";
    return 0;
}
