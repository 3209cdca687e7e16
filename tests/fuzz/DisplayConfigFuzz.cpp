// Fuzzes the cfg.dat reader: any bytes are parsed into the fields and checked against a display's modes;
// the result must be a screen the display can hold and a bounded shadow map. The fallback messages of the
// check are quieted by -close_fd_mask=2 (DisplayConfigFuzz.options), which keeps the sanitizers' reports.
#include "api/ZDisplayConfigFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<ZDisplayMode> modes = ZPlatformCommonDisplayModes();
    int32_t fields[ZDisplayConfigFile::FieldCount];
    std::memcpy(fields, ZDisplayConfigFile::Defaults, sizeof fields);
    const int read = ZDisplayConfigFile::Parse(data, size, fields);
    if (read < 0 || read > ZDisplayConfigFile::FieldCount || (size >= 36 && read != ZDisplayConfigFile::FieldCount))
        std::abort();
    ZDisplayConfigFile::Check(fields, modes);
    if (fields[0] <= 0 || fields[0] > 1920 || fields[1] <= 0 || fields[1] > 1080 || fields[2] < 1 || fields[2] > 8192)
        std::abort();
    return 0;
}
