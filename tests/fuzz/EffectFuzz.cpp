// Effect (.fx) texts: the scan for parameters and techniques.
#include "ZFxScanner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZFxScanner scanner;
    scanner.Scan(reinterpret_cast<const char*>(data), size);
    return 0;
}
