// DDS images held in memory.
#include "ZDDSImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZDDSImage image;
    image.Decode(data, size);
    return 0;
}
