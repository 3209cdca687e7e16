/*
 * Keeps a box as two corner pairs, local and transformed. Points and merged boxes widen the local
 * pair one axis at a time, and each added point then copies the local pair over the transformed
 * one, so an earlier Transform is lost and has to be repeated. Transform rebuilds the transformed
 * pair from the local one, and Intersect tests a ray against the result. Render draws the local
 * pair through a line drawer shared by all boxes.
 */
#include "core/ZBoundAABB.h"

#include "core/ZLine3.h"
#include "core/ZMatrix4.h"

ZBoundAABB::ZBoundAABB() = default;

ZBoundAABB::ZBoundAABB(const ZVector3& min, const ZVector3& max)
    : m_TransformedMin(min)
    , m_TransformedMax(max)
    , m_LocalMin(min)
    , m_LocalMax(max)
{}

// Flattens the source into its placed state: a unit box from 0 to 1 that Transform moved by 5
// yields a copy whose local corners are 5 and 6. Transforming that copy with the same matrix would
// move it a second time. Assignment keeps the two pairs apart instead.
ZBoundAABB::ZBoundAABB(const ZBoundAABB& other)
    : ZBoundVolume()
    , m_TransformedMin(other.CornerMin(true))
    , m_TransformedMax(other.CornerMax(true))
    , m_LocalMin(other.CornerMin(true))
    , m_LocalMax(other.CornerMax(true))
{}

ZBoundAABB& ZBoundAABB::operator=(const ZBoundAABB& other)
{
    m_Kind = other.m_Kind;
    m_TransformedMin = other.m_TransformedMin;
    m_TransformedMax = other.m_TransformedMax;
    m_LocalMin = other.m_LocalMin;
    m_LocalMax = other.m_LocalMax;
    return *this;
}

ZBoundAABB::~ZBoundAABB() = default;

void ZBoundAABB::AddPoints(ZVector3* points, uint32_t count)
{
    if (!points)
        return;
    for (uint32_t i = 0; i < count; ++i)
        AddPoint(points[i]);
}

// The count is in points, not floats: count 2 reads six floats, packed as x, y, z.
void ZBoundAABB::AddPoints(float* coords, uint32_t count)
{
    if (!coords)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        ZVector3 point(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]);
        AddPoint(point);
    }
}

void ZBoundAABB::AddPoint(ZVector3& point)
{
    // Axes grow independently. With local x from 0 to 1, a value of 3 moves max to 3 and a value
    // of 0.5 changes nothing. The else is enough because one value cannot lie above max and below
    // min while min <= max. A default box starts as the single point at the origin, so the origin
    // stays inside whatever is added.
    for (int axis = 0; axis < 3; ++axis) {
        const float value = static_cast<const float*>(point)[axis];
        float* max = m_LocalMax;
        float* min = m_LocalMin;
        if (value > max[axis])
            max[axis] = value;
        else if (value < min[axis])
            min[axis] = value;
    }
    ResetTransformation();
}

void ZBoundAABB::Merge(ZBoundVolume* other)
{
    if (!other)
        return;
    // Every volume the engine merges is a box; a volume of another class has no corners to add.
    const ZBoundAABB* box = dynamic_cast<const ZBoundAABB*>(other);
    if (!box)
        return;
    // Two opposite corners are enough to enclose an axis-aligned box. They are copied into named
    // variables because AddPoint takes a non-const reference.
    ZVector3 min = box->CornerMin(false);
    ZVector3 max = box->CornerMax(false);
    AddPoint(min);
    AddPoint(max);
}

namespace {
ZBoundAABB::LineDrawer s_lineDrawer = nullptr;
} // namespace

void ZBoundAABB::SetLineDrawer(LineDrawer drawer)
{
    s_lineDrawer = drawer;
}

// One line drawn per edge, in a fixed order, opaque green, with the device's current transform.
void ZBoundAABB::Render(ZRenderDevice* device, ZMatrix4* /*matrix*/)
{
    if (!device || !s_lineDrawer)
        return;
    const ZVector3& lo = m_LocalMin;
    const ZVector3& hi = m_LocalMax;
    // Each flag picks the high or low side of its axis, so corner(1, 0, 1) is (hi.x, lo.y, hi.z).
    // Both ends of an edge differ in exactly one flag.
    auto corner = [&](bool x, bool y, bool z) { return ZVector3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z); };
    const ZLine3 edges[12] = {
        {corner(0, 0, 0), corner(0, 0, 1)}, {corner(0, 0, 0), corner(0, 1, 0)}, {corner(0, 0, 0), corner(1, 0, 0)},
        {corner(1, 1, 1), corner(1, 1, 0)}, {corner(1, 1, 1), corner(1, 0, 1)}, {corner(1, 1, 1), corner(0, 1, 1)},
        {corner(1, 0, 1), corner(1, 0, 0)}, {corner(1, 0, 1), corner(0, 0, 1)}, {corner(0, 1, 0), corner(0, 1, 1)},
        {corner(0, 1, 0), corner(1, 1, 0)}, {corner(0, 0, 1), corner(0, 1, 1)}, {corner(1, 0, 0), corner(1, 1, 0)},
    };
    for (const ZLine3& edge : edges)
        s_lineDrawer(device, &edge, 0xFF00FF00u);
}

// For each axis on which the origin lies outside, finds the ray parameter where the facing plane
// is reached. The largest one is the only possible entry point, and it counts if the other two
// coordinates fall within the box there. hit must be a different object from origin and direction,
// because it is written while they are still being read, and it can hold partial values when the
// result is false.
bool ZBoundAABB::Intersect(ZVector3& origin, ZVector3& direction, ZVector3& hit)
{
    const float* o = origin;
    const float* d = direction;
    const float* min = m_TransformedMin;
    const float* max = m_TransformedMax;
    float* h = hit;

    bool inside = true;
    // A value of -1 marks an axis with no plane to reach, either because the origin is already
    // between its planes or because the ray runs parallel to them.
    float candidate[3] = {-1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        if (o[i] < min[i]) {
            h[i] = min[i];
            inside = false;
            if (d[i] != 0.0f)
                candidate[i] = (min[i] - o[i]) / d[i];
        } else if (o[i] > max[i]) {
            h[i] = max[i];
            inside = false;
            if (d[i] != 0.0f)
                candidate[i] = (max[i] - o[i]) / d[i];
        }
    }
    if (inside) {
        hit = origin;
        return true;
    }

    // For a box from 0 to 1, origin (-2, 0.5, 0.5) and direction (1, 0, 0), the candidates are 2,
    // -1 and -1, so x is chosen and the hit is (0, 0.5, 0.5). Direction (2, 0, 0) gives candidate
    // 1 and the same hit.
    int chosen = 0;
    if (candidate[1] > candidate[chosen])
        chosen = 1;
    if (candidate[2] > candidate[chosen])
        chosen = 2;
    // A negative maximum means that the box lies behind the origin or that no plane can be
    // reached.
    if (candidate[chosen] < 0.0f)
        return false;

    // The chosen axis is skipped because h already holds the exact plane coordinate, which
    // recomputing could round to just outside the box.
    for (int j = 0; j < 3; ++j) {
        if (j == chosen)
            continue;
        h[j] = o[j] + candidate[chosen] * d[j];
        if (h[j] < min[j] || h[j] > max[j])
            return false;
    }
    return true;
}

ZBOUNDINTERSECT ZBoundAABB::InVolume(ZBoundVolume* /*other*/)
{
    return ZBOUNDINTERSECT_NONE;
}

ZBOUNDINTERSECT ZBoundAABB::InFrustum(ZFrustum* /*frustum*/)
{
    return ZBOUNDINTERSECT_NONE;
}

void ZBoundAABB::ResetTransformation()
{
    m_TransformedMin = m_LocalMin;
    m_TransformedMax = m_LocalMax;
}

void ZBoundAABB::Translate(ZVector3& offset)
{
    // Offsets accumulate over successive calls.
    m_LocalMin += offset;
    m_LocalMax += offset;
}

// Each of the eight local corners goes through the matrix's 3x3 part the way the node's own geometry does
// (TransformVector), and the transformed box is their enclosing box plus the translation.
void ZBoundAABB::Transform(ZMatrix4& matrix)
{
    const ZVector3& lo = m_LocalMin;
    const ZVector3& hi = m_LocalMax;
    // The bits of corner select the sides: 5 is binary 101, giving hi.x, lo.y, hi.z. All eight are
    // needed because a rotation can make any of them the extreme one.
    for (int corner = 0; corner < 8; ++corner) {
        const ZVector3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const ZVector3 turned = matrix * local;
        // The first corner replaces the old transformed pair instead of widening it, so repeated
        // calls do not accumulate.
        if (corner == 0) {
            m_TransformedMin = turned;
            m_TransformedMax = turned;
            continue;
        }
        float* min = m_TransformedMin;
        float* max = m_TransformedMax;
        const float* value = turned;
        for (int axis = 0; axis < 3; ++axis) {
            if (value[axis] > max[axis])
                max[axis] = value[axis];
            else if (value[axis] < min[axis])
                min[axis] = value[axis];
        }
    }
    // Adding the translation once to both results equals adding it to every turned corner, since
    // it shifts them all alike.
    const ZVector3 translation = matrix.GetTranslateVector();
    m_TransformedMin += translation;
    m_TransformedMax += translation;
}
