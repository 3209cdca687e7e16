#pragma once
// The engine's float-to-integer conversions. All truncate toward zero whatever the floating-point rounding
// mode is (a C++ conversion always truncates). A value that does not fit a signed 32-bit integer (NaN,
// infinities, |value| >= 2^31 after rounding) gives INT32_MIN from the first two, the "integer indefinite"
// result the x87 conversion produced, and the nearest int32 from SaturatingTruncate, instead of undefined
// behaviour; callers that index grids must still range-check.
#include <cstdint>

// (value + 0.5) truncated toward zero: 2.5 -> 3, -0.5 -> 0, -0.7 -> 0, -1.7 -> -1. The sum is formed in double.
inline int32_t RoundToInt(float value)
{
    const double sum = static_cast<double>(value) + 0.5;
    if (!(sum > -2147483649.0 && sum < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// value truncated toward zero: 2.9 -> 2, -2.9 -> -2.
inline int32_t FloatToInt(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// value truncated toward zero and held to the int32 range: bounds that still hold their start values
// (about +-3.4e38, "nothing hit") give INT32_MAX and INT32_MIN; NaN gives 0.
inline int32_t SaturatingTruncate(float value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
