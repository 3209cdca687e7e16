#pragma once
// ZZeroedBytes: zero-filled memory from calloc. Large blocks come straight from the system as pages that are zero
// already, so that a large texture or buffer costs nothing until it is written, instead of being cleared byte by byte
// when it is made. Null when the memory cannot be had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct ZFreeBytes
{
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

using ZZeroedBytes = std::unique_ptr<uint8_t[], ZFreeBytes>;

inline ZZeroedBytes ZAllocateZeroed(size_t size)
{
    return ZZeroedBytes(static_cast<uint8_t*>(std::calloc(size > 0 ? size : 1, 1)));
}
