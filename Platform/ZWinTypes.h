#pragma once
// Status codes and fixed-width names shared by the stand-in interfaces (device, effect, font, plug-ins).
// Status results stay `long` (0 on success, negative on failure); every value whose bits matter is 32-bit.
#include <cstdint>

using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using UINT = unsigned int;
using BOOL = int32_t;
using HRESULT = long;

// A rectangle in pixels; right and bottom lie one past the covered area.
struct RECT
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// 0x80004005 sign-extended, so `status < 0` still tests for failure on a 64-bit long.
constexpr long E_FAIL = static_cast<long>(static_cast<int32_t>(0x80004005u));
constexpr long E_INVALIDARG = static_cast<long>(static_cast<int32_t>(0x80070057u));
constexpr long E_OUTOFMEMORY = static_cast<long>(static_cast<int32_t>(0x8007000Eu));
constexpr long E_NOTIMPL = static_cast<long>(static_cast<int32_t>(0x80004001u));
constexpr long E_POINTER = static_cast<long>(static_cast<int32_t>(0x80004003u));
constexpr long E_UNEXPECTED = static_cast<long>(static_cast<int32_t>(0x8000FFFFu));
constexpr long S_OK = 0;
constexpr long S_FALSE = 1;

constexpr bool SUCCEEDED(long status)
{
    return status >= 0;
}
constexpr bool FAILED(long status)
{
    return status < 0;
}
