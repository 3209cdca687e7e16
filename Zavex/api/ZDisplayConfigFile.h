#pragma once
// ZDisplayConfigFile: cfg.dat, the display settings beside the program. Nine 32-bit little-endian fields,
// 36 bytes, no header: screen width, screen height, shadow-map size, texture detail code (400, 300, 200,
// 100 for the levels 0 to 3; any other leaves the level as it was), refresh rate, track rendering (1 on),
// bit-depth code (0 gives 16 bits, any other 32), shadow-map filtering (1 on), force 1.1 shaders (1 on).
//
// Load reads the file through the platform's file layer. A file shorter than 36 bytes keeps the defaults for
// the fields it lacks. When the file is missing, the configuration tool beside the program is started
// (posix_spawn, its path alone as argument, the program's folder as its current folder) and waited for, then
// the file is read again; the tool is started at most twice. A tool that cannot be started is logged and
// the defaults apply (800 x 600, shadow map 1024, detail level 2, 60 Hz, tracks on, 32 bits, filtering on,
// 1.1 shaders off).
//
// The values read are then checked: a screen that is zero in either direction or larger than the largest
// mode the display offers, and a shadow-map size outside 1 to 8192, are replaced (800 x 600 when the display
// offers that much, else its largest mode; a 1024 shadow map) with a message on standard error.
#include "ZDisplayModes.h"
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZAVEX_API ZDisplayConfigFile
{
public:
    static constexpr int FieldCount = 9;
    static constexpr size_t FileSize = 36;
    enum Field
    {
        Width,
        Height,
        ShadowMapSize,
        TextureDetail,
        RefreshRate,
        TrackRender,
        BitDepth,
        ShadowMapFiltering,
        Force11Shaders,
    };
    static const int32_t Defaults[FieldCount];

    // Fields from the bytes in file order; fields past the end keep what they held. The number read.
    static int Parse(const uint8_t* data, size_t length, int32_t fields[FieldCount]);
    static std::vector<uint8_t> Serialize(const int32_t fields[FieldCount]);
    // Replaces values no display can show (see above); each replacement is told on standard error. True when
    // nothing was replaced.
    static bool Check(int32_t fields[FieldCount], const std::vector<ZDisplayMode>& modes);
    // The whole reading of the engine's start-up: folder ends with a separator; tool is the configuration
    // tool's full path. The engine's configuration and the texture detail level are set. True when the
    // file was read.
    static bool Load(const std::string& folder, const std::string& tool);
    // Writes the fields as cfg.dat to the path (atomically); false when it cannot be written.
    static bool Write(const std::string& path, const int32_t fields[FieldCount]);

private:
    static void Apply(const int32_t fields[FieldCount]);
};
