/*
 * Builds planes and answers side, distance and intersection queries from the signed value normal .
 * p + distance. The intersection methods return false on an exactly zero denominator and leave
 * point untouched; there is no tolerance, so nearly parallel input still divides by a tiny number.
 */
#include "core/ZPlane.h"

int32_t ZPlane::CheckPoint(const ZVector3& p) const
{
    const float d = DistanceFromPoint(p);
    if (d > 0.0f)
        return 1;
    if (d == 0.0f)
        return 0;
    return -1;
}

void ZPlane::Normalize()
{
    const float length = normal.Length();
    normal /= length;
    distance /= length;
}

ZPlane ZPlane::GetNormalized() const
{
    ZPlane copy(*this);
    copy.Normalize();
    return copy;
}

float ZPlane::DistanceRadius(const ZVector3& p, float radius) const
{
    const float d = DistanceFromPoint(p);
    // With radius 2, a centre at 5 gives 3, at -5 gives -3 and at 1 gives 0.
    if (d < -radius)
        return d + radius;
    if (d > radius)
        return d - radius;
    return 0.0f;
}

void ZPlane::FromPoints(const ZVector3& a, const ZVector3& b, const ZVector3& c)
{
    // The order of the points picks the front side: (0,0,2), (1,0,2), (0,1,2) give normal (0,0,1)
    // and distance -2, while swapping b and c flips both signs.
    normal = (b - a).Cross(c - a);
    normal.Normalize();
    distance = -normal.Dot(a);
}

void ZPlane::FromNormal(const ZVector4& v)
{
    normal.Set(v.x, v.y, v.z);
    distance = -v.w;
}

bool ZPlane::IntersectPlanes(const ZPlane& p2, const ZPlane& p3, ZVector3& point) const
{
    const ZVector3& n1 = normal;
    const ZVector3& n2 = p2.normal;
    const ZVector3& n3 = p3.normal;
    const ZVector3 n23 = n2.Cross(n3);
    const float den = n1.Dot(n23);
    if (den == 0.0f)
        return false;
    // For x = 1, y = 2, z = 3 the distances are -1, -2, -3, den is 1 and sum is (-1,-2,-3), so
    // point is (1,2,3).
    const ZVector3 sum = n23 * distance + n3.Cross(n1) * p2.distance + n1.Cross(n2) * p3.distance;
    point = sum / -den;
    return true;
}

bool ZPlane::IntersectPlanes(const ZPlane& p2, ZVector3& point) const
{
    const float dot = p2.normal.Dot(normal);
    const float den = 1.0f - dot * dot;
    if (den == 0.0f)
        return false;
    const float d1 = distance;
    const float d2 = p2.distance;
    // Solves n1 . p = -d1 and n2 . p = -d2 for p = c1 n1 + c2 n2, so the point lies on both planes.
    point = (normal * (dot * d2 - d1) + p2.normal * (dot * d1 - d2)) / den;
    return true;
}

bool ZPlane::IntersectVector(const ZVector3& origin, const ZVector3& direction, ZVector3& point) const
{
    const float den = direction.Dot(normal);
    if (den == 0.0f)
        return false;
    // A line from (0,0,5) along (0,0,-1) to z = 2 has distance 3 and den -1, which gives (0,0,2).
    point = origin - direction * (DistanceFromPoint(origin) / den);
    return true;
}
