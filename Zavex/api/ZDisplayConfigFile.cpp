/*
 * Turns the raw bytes of cfg.dat into the engine's live display settings and back. Load starts
 * from the defaults, overlays whatever Parse can read, lets Check replace values the display or
 * the shadow map limit rules out, and only then has Apply copy the result into DisplayConfig() and
 * the texture manager. While the file cannot be read, Load runs the configuration tool and tries
 * again, a limited number of times. Serialize and Write go the other way and store the fields as
 * given, without Check.
 */
#include "api/ZDisplayConfigFile.h"

#include "ZFileIO.h"
#include "ZProcess.h"
#include "api/ZDisplayConfig.h"
#include "core/ZLog.h"
#include "render/ZTextureManager.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int MaxToolStarts = 2;
constexpr int32_t MaxShadowMapSize = 8192;

// Each byte is widened to unsigned before its shift, so a top byte of 128 or more cannot overflow
// a signed int. Bytes 32, 3, 0, 0 give 32 + 3 * 256 = 800.
int32_t ReadLittleEndian(const uint8_t* bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void Tell(const char* text)
{
    // The text goes in as an argument, not as the format, so a percent sign in a tool path is
    // printed as it stands.
    std::fprintf(stderr, "%s\n", text);
    ZLog::ReportError("%s\n", text);
}
} // namespace

const int32_t ZDisplayConfigFile::Defaults[FieldCount] = {800, 600, 1024, 200, 60, 1, 1, 1, 0};

// Reads only whole four-byte fields and returns how many it got; the rest of the array keeps what
// the caller put there. Ten bytes fill two fields and the last two bytes are ignored; null data
// fills none.
int ZDisplayConfigFile::Parse(const uint8_t* data, size_t length, int32_t fields[FieldCount])
{
    int read = 0;
    for (; read < FieldCount && data && length >= static_cast<size_t>(read + 1) * 4; ++read)
        fields[read] = ReadLittleEndian(data + static_cast<size_t>(read) * 4);
    return read;
}

std::vector<uint8_t> ZDisplayConfigFile::Serialize(const int32_t fields[FieldCount])
{
    std::vector<uint8_t> bytes(FileSize);
    for (int i = 0; i < FieldCount; ++i) {
        const uint32_t value = static_cast<uint32_t>(fields[i]);
        for (int b = 0; b < 4; ++b)
            bytes[static_cast<size_t>(i) * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(value >> (8 * b));
    }
    return bytes;
}

// Repairs the fields in place and returns false if it had to change something.
bool ZDisplayConfigFile::Check(int32_t fields[FieldCount], const std::vector<ZDisplayMode>& modes)
{
    bool unchanged = true;
    uint32_t largestWidth = 0;
    uint32_t largestHeight = 0;
    for (const ZDisplayMode& mode : modes) {
        if (mode.Width > 0 && static_cast<uint32_t>(mode.Width) > largestWidth)
            largestWidth = static_cast<uint32_t>(mode.Width);
        if (mode.Height > 0 && static_cast<uint32_t>(mode.Height) > largestHeight)
            largestHeight = static_cast<uint32_t>(mode.Height);
    }
    // As unsigned, a negative size becomes a huge one and fails the same upper limit test.
    const uint32_t width = static_cast<uint32_t>(fields[Width]);
    const uint32_t height = static_cast<uint32_t>(fields[Height]);
    if (width == 0 || height == 0 || width > largestWidth || height > largestHeight) {
        int32_t newWidth = Defaults[Width];
        int32_t newHeight = Defaults[Height];
        // The default size is used if it fits, otherwise the first listed mode. With no modes both
        // maxima are 0, so every size is refused and the default stands.
        if (static_cast<uint32_t>(newWidth) > largestWidth || static_cast<uint32_t>(newHeight) > largestHeight) {
            newWidth = modes.empty() ? newWidth : modes.front().Width;
            newHeight = modes.empty() ? newHeight : modes.front().Height;
        }
        char text[256];
        std::snprintf(text, sizeof text,
                      "cfg.dat: a screen of %u x %u cannot be shown (the display offers up to %u x %u); using "
                      "%d x %d.",
                      width, height, largestWidth, largestHeight, newWidth, newHeight);
        Tell(text);
        fields[Width] = newWidth;
        fields[Height] = newHeight;
        unchanged = false;
    }
    if (fields[ShadowMapSize] < 1 || fields[ShadowMapSize] > MaxShadowMapSize) {
        char text[160];
        std::snprintf(text, sizeof text, "cfg.dat: a shadow map of %d texels is not possible; using %d.",
                      fields[ShadowMapSize], Defaults[ShadowMapSize]);
        Tell(text);
        fields[ShadowMapSize] = Defaults[ShadowMapSize];
        unchanged = false;
    }
    return unchanged;
}

void ZDisplayConfigFile::Apply(const int32_t fields[FieldCount])
{
    ZDisplayConfig& config = DisplayConfig();
    config.ScreenWidth = static_cast<uint32_t>(fields[Width]);
    config.ScreenHeight = static_cast<uint32_t>(fields[Height]);
    config.ShadowMapSize = fields[ShadowMapSize];
    switch (fields[TextureDetail]) {
    case 400:
        ZTextureManager::SetDetailLevel(0);
        break;
    case 300:
        ZTextureManager::SetDetailLevel(1);
        break;
    case 200:
        ZTextureManager::SetDetailLevel(2);
        break;
    case 100:
        ZTextureManager::SetDetailLevel(3);
        break;
    // Any other stored value is not an error.
    default:
        break; // the level stays as it was
    }
    config.RefreshRate = fields[RefreshRate];
    config.TrackRender = fields[TrackRender];
    config.BitDepth = fields[BitDepth] == 0 ? 16 : 32;
    config.ShadowMapFiltering = fields[ShadowMapFiltering] == 1;
    config.Force11Shaders = fields[Force11Shaders] == 1;
}

bool ZDisplayConfigFile::Load(const std::string& folder, const std::string& tool)
{
    int32_t fields[FieldCount];
    // A file that is too short leaves these defaults in its missing fields.
    std::memcpy(fields, Defaults, sizeof fields);
    const std::string path = folder + "cfg.dat";
    bool read = false;
    for (int starts = 0;; ++starts) {
        uint8_t bytes[FileSize];
        const int64_t length = folder.empty() ? -1 : ZPlatformReadFile(path.c_str(), bytes, sizeof bytes);
        if (length >= 0) {
            Parse(bytes, static_cast<size_t>(length), fields);
            read = true;
            break;
        }
        // Tested after a failed read, so the file gets up to three reads around two tool runs. The
        // tool's exit code is not consulted; only a readable file ends the loop with success.
        if (starts == MaxToolStarts) {
            Tell("cfg.dat was not written by the configuration tool: using the default display settings.");
            break;
        }
        std::string toolFolder = folder;
        // A lone slash is kept, as stripping it would leave an empty path.
        if (toolFolder.size() > 1 && (toolFolder.back() == '/' || toolFolder.back() == '\\'))
            toolFolder.pop_back();
        int exitCode = 0;
        if (!ZPlatformRunAndWait(tool, toolFolder, &exitCode)) {
            const std::string text = "cfg.dat is missing and the configuration tool " + tool +
                                     " could not be started: using the default display settings.";
            Tell(text.c_str());
            break;
        }
    }
    std::vector<ZDisplayMode> modes;
    ZPlatformDisplayModes(modes);
    // The result can be dropped because the fields are already corrected; Load reports only
    // whether the file was read.
    Check(fields, modes);
    Apply(fields);
    return read;
}

bool ZDisplayConfigFile::Write(const std::string& path, const int32_t fields[FieldCount])
{
    const std::vector<uint8_t> bytes = Serialize(fields);
    return ZPlatformWriteFile(path.c_str(), bytes.data(), bytes.size());
}
