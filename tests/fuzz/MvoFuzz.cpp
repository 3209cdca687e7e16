// Mesh files (.mvo).
#include "MvoParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mvo::MeshView mesh;
    std::string error;
    // The outcome is ignored, so a refused mesh ends the run like a parsed one.
    mvo::Parse(data, size, mesh, error);
    return 0;
}
