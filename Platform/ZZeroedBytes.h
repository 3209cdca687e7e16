#pragma once
// ZZeroedBytes, ZZeroedArray: zero-filled memory from calloc. Large blocks come straight from the system as pages that
// are zero already, so that a large texture, buffer or table costs nothing until it is written, instead of being
// cleared element by element when it is made. Null when the memory cannot be had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>

template <class T> struct ZFreeArray
{
    void operator()(T* elements) const { std::free(elements); }
};

template <class T> using ZZeroedArray = std::unique_ptr<T[], ZFreeArray<T>>;

// count elements of a trivial type, every byte zero.
template <class T> ZZeroedArray<T> ZAllocateZeroedArray(size_t count)
{
    static_assert(std::is_trivial_v<T>, "zero bytes are a value only of a trivial type");
    return ZZeroedArray<T>(static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T))));
}

using ZZeroedBytes = ZZeroedArray<uint8_t>;

inline ZZeroedBytes ZAllocateZeroed(size_t size)
{
    return ZAllocateZeroedArray<uint8_t>(size);
}
