/*
 * Stores way points in an array the path owns and keeps a length per point and a running total
 * with them. AddPoint and Merge append, and when storage runs out they go through Reallocate,
 * which copies the points into larger storage before it gives up the old.
 */
#include "world/ZPath.h"

#include <cmath>
#include <new>

namespace {

// Distance between two tiles: the integer squares are summed, then the root is taken in float.
float SegmentLength(const ZTerrainPoint& a, const ZTerrainPoint& b)
{
    // Widening to 64 bits first keeps the subtraction and the squares from overflowing; (0, 0) to
    // (3, 4) gives 9 + 16 and so 5.
    const int64_t dx = static_cast<int64_t>(b.x) - a.x;
    const int64_t dy = static_cast<int64_t>(b.y) - a.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

} // namespace

ZPath::ZPath() = default;

ZPath::ZPath(int capacity)
{
    if (capacity > 0) {
        m_Points = new (std::nothrow) ZTerrainPoint[static_cast<uint32_t>(capacity)];
        if (m_Points)
            m_Capacity = static_cast<uint32_t>(capacity);
    }
}

ZPath::~ZPath()
{
    delete[] m_Points;
    m_Points = nullptr;
    m_Capacity = 0;
    Clear();
}

void ZPath::Clear()
{
    m_Count = 0;
    m_Word0 = 0;
    m_Word1 = 0;
    m_Unit = nullptr;
    m_MoverID = 0;
    m_GoingClose = false;
    m_Busy = 0;
    m_RouteCount = 0;
    m_Append = 0;
    m_Length = 0.0f;
}

bool ZPath::Reallocate(uint32_t capacity)
{
    // The old array is freed only after the new one exists and holds the points, so a failure
    // loses nothing. capacity must not be below m_Count.
    ZTerrainPoint* points = new (std::nothrow) ZTerrainPoint[capacity];
    if (!points)
        return false;
    for (uint32_t i = 0; i < m_Count; ++i)
        points[i] = m_Points[i];
    delete[] m_Points;
    m_Points = points;
    m_Capacity = capacity;
    return true;
}

void ZPath::AddPoint(unsigned long x, unsigned long y)
{
    if (m_Count == m_Capacity && !Reallocate(m_Capacity + Growth))
        return;
    ZTerrainPoint& point = m_Points[m_Count];
    point.x = static_cast<int32_t>(x);
    point.y = static_cast<int32_t>(y);
    if (m_Count > 0) {
        point.length = SegmentLength(m_Points[m_Count - 1], point);
        m_Length += point.length;
    }
    ++m_Count;
}

bool ZPath::Merge(ZPath& other, unsigned long from)
{
    // Nothing to read: an empty other (possibly without storage) or a start past its end.
    // The count is taken once, so a path merged with itself appends its points once.
    const uint32_t otherCount = other.m_Count;
    if (from >= otherCount)
        return true;
    uint32_t start = static_cast<uint32_t>(from);
    if (m_Count > 0 && other.m_Points[start] == m_Points[m_Count - 1])
        ++start;

    // Grows at an exact fit too, and by more than needed: 80 points plus 40 on a capacity of 100
    // need 120, so 220 are allocated.
    const uint32_t needed = m_Count + (otherCount - start);
    if (needed >= m_Capacity && !Reallocate(needed + m_Capacity))
        return false;

    // SetCount does not touch lengths, so they are rebuilt before the appended ones are added.
    m_Length = 0.0f;
    for (uint32_t i = 1; i < m_Count; ++i) {
        m_Points[i].length = SegmentLength(m_Points[i - 1], m_Points[i]);
        m_Length += m_Points[i].length;
    }
    for (uint32_t i = start; i < otherCount; ++i) {
        ZTerrainPoint& point = m_Points[m_Count];
        point = other.m_Points[i];
        if (m_Count > 0) {
            point.length = SegmentLength(m_Points[m_Count - 1], point);
            m_Length += point.length;
        }
        ++m_Count;
    }
    if (!m_Owner)
        m_Owner = other.m_Owner;
    return true;
}
