#pragma once
// ZPlane: the plane normal . p + distance = 0 (16 bytes: normal, distance). Nothing is normalised unless
// asked: FromPoints normalises the normal, Normalize divides normal and distance by the normal's length.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

#include <cstdint>

class ZAVEX_API ZPlane
{
public:
    ZVector3 normal;
    float distance;

    ZPlane(ZVector3 n = ZVector3(), float d = 0.0f)
        : normal(n)
        , distance(d)
    {}
    ZPlane(const ZVector3& a, const ZVector3& b, const ZVector3& c)
        : distance(0.0f)
    {
        FromPoints(a, b, c);
    }
    ZPlane(const ZPlane& other) = default;
    ZPlane& operator=(const ZPlane& other) = default;

    ZPlane operator-() const { return ZPlane(-normal, -distance); }
    bool operator==(const ZPlane& other) const { return normal == other.normal && distance == other.distance; }
    bool operator!=(const ZPlane& other) const { return !(*this == other); }

    ZVector3& GetNormal() { return normal; }
    const ZVector3& GetNormal() const { return normal; }
    void SetNormal(const ZVector3& n) { normal = n; }
    float GetDistance() const { return distance; }
    void SetDistance(float d) { distance = d; }

    // 1 in front (normal side), 0 on the plane, -1 behind.
    int32_t CheckPoint(const ZVector3& p) const;
    // Divides the normal by its length (unchanged when 0) and the distance by the same length (no guard).
    void Normalize();
    ZPlane GetNormalized() const;
    // Moves the plane, keeping its normal, so that it passes through p.
    void CalculateDistance(const ZVector3& p) { distance = -normal.Dot(p); }
    // Signed distance normal . p + distance (in units of the normal's length).
    float DistanceFromPoint(const ZVector3& p) const { return normal.Dot(p) + distance; }
    // Signed distance of a sphere's surface: d + r when d < -r, d - r when d > r, else 0 (touching).
    float DistanceRadius(const ZVector3& p, float radius) const;
    // Through a, b, c: normal = normalised (b - a) x (c - a).
    void FromPoints(const ZVector3& a, const ZVector3& b, const ZVector3& c);
    // normal = (v.x, v.y, v.z), distance = -v.w.
    void FromNormal(const ZVector4& v);
    // The point common to this plane, p2 and p3; false when the normals are linearly dependent.
    bool IntersectPlanes(const ZPlane& p2, const ZPlane& p3, ZVector3& point) const;
    // A point on the line common to this plane and p2 (unit normals assumed): the one in the span of both
    // normals. False when the planes are parallel.
    bool IntersectPlanes(const ZPlane& p2, ZVector3& point) const;
    // Where the line origin + t * direction meets the plane (any t); false when parallel.
    bool IntersectVector(const ZVector3& origin, const ZVector3& direction, ZVector3& point) const;
};

static_assert(sizeof(ZPlane) == 16);
