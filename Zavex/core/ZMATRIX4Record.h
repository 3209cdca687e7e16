#pragma once
// ZMATRIX4: the plain 64-byte record of sixteen floats (all zero by default) under ZMatrix4. Its memory
// image is the one handed to the render device and to effects. The floats can also be viewed as four
// ZVector4 (one per group of four) or as four ZVector3 each followed by one float.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

class ZAVEX_API ZMATRIX4
{
public:
    float m[16];

    ZMATRIX4()
        : m{}
    {}
    ZMATRIX4(const ZMATRIX4& other) = default;
    ZMATRIX4& operator=(const ZMATRIX4& other) = default;

    // Views of group i (elements 4i to 4i+3); i must be 0..3.
    ZVector4& AsVector4(int i) { return reinterpret_cast<ZVector4*>(m)[i]; }
    const ZVector4& AsVector4(int i) const { return reinterpret_cast<const ZVector4*>(m)[i]; }
    ZVector3& AsVector3(int i) { return *reinterpret_cast<ZVector3*>(m + 4 * i); }
    const ZVector3& AsVector3(int i) const { return *reinterpret_cast<const ZVector3*>(m + 4 * i); }
};

static_assert(sizeof(ZMATRIX4) == 64);
