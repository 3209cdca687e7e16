/*
 * Holds a kind and two points, read as box corners or as circle centre and rim, so four property
 * names share two fields.
 */
#include "world/ZRegion.h"

ZRegion::ZRegion()
    : m_Kind(KindBox)
{}

ZRegion::ZRegion(unsigned long kind)
    : m_Kind(static_cast<uint32_t>(kind))
{
    SetClassID(ClassID);
    RegisterProperties();
}

ZRegion::ZRegion(const ZRegion& other)
    : ZObject(other)
    , m_Kind(other.m_Kind)
    , m_First(other.m_First)
    , m_Second(other.m_Second)
{
    // Properties are bound to member addresses, so the copy registers its own; Center stands for
    // all four, which are registered together.
    if (other.GetProperty("Center"))
        RegisterProperties();
}

ZRegion::~ZRegion() = default;

ZRegion& ZRegion::operator=(ZRegion& other)
{
    if (&other == this)
        return *this;
    ZObject::operator=(other);
    m_Kind = other.m_Kind;
    m_First = other.m_First;
    m_Second = other.m_Second;
    return *this;
}

void ZRegion::RegisterProperties()
{
    RegisterProperty("Center", &m_First);
    RegisterProperty("Min", &m_First);
    RegisterProperty("Perimeter", &m_Second);
    RegisterProperty("Max", &m_Second);
}

bool ZRegion::Contain(const ZVector3& p) const
{
    if (m_Kind == KindCircle) {
        // With centre (10, 0, 10) and rim (14, 0, 10) the limit is 16; a point exactly on the rim
        // is outside.
        return (p - m_First).LengthSquared() < (m_Second - m_First).LengthSquared();
    }
    return m_First.x < p.x && p.x < m_Second.x && m_First.z < p.z && p.z < m_Second.z;
}
