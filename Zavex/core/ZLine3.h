#pragma once
// ZLine3: a segment between two points (24 bytes); both points zero by default.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

class ZAVEX_API ZLine3
{
public:
    ZVector3 p1;
    ZVector3 p2;

    ZLine3() = default;
    ZLine3(const ZVector3& first, const ZVector3& second)
        : p1(first)
        , p2(second)
    {}
    // The x, y, z of each point; w is dropped.
    ZLine3(const ZVector4& first, const ZVector4& second)
        : p1(first.x, first.y, first.z)
        , p2(second.x, second.y, second.z)
    {}
    ZLine3(const ZLine3& other) = default;
    ZLine3& operator=(const ZLine3& other) = default;
    ~ZLine3() {}
};

static_assert(sizeof(ZLine3) == 24);
