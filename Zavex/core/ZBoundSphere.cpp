/*
 * Stores a radius with a local and a transformed centre, and copies them faithfully, but gives its
 * geometric operations no effect. Both centres start equal and no operation here moves either one
 * apart from assignment. The class stays abstract because pure slots of the base remain for a
 * derived class to fill.
 */
#include "core/ZBoundSphere.h"

ZBoundSphere::ZBoundSphere()
    : m_LocalCentre()
    , m_Radius(0.0f)
    , m_TransformedCentre()
{}

ZBoundSphere::ZBoundSphere(const ZVector3& centre, float radius)
    : m_LocalCentre(centre)
    , m_Radius(radius)
    , m_TransformedCentre(centre)
{}

// Passing other to the base carries the kind over, and both centres are kept as they are, unlike
// the box's copy constructor.
ZBoundSphere::ZBoundSphere(const ZBoundSphere& other)
    : ZBoundVolume(other)
    , m_LocalCentre(other.m_LocalCentre)
    , m_Radius(other.m_Radius)
    , m_TransformedCentre(other.m_TransformedCentre)
{}

ZBoundSphere& ZBoundSphere::operator=(const ZBoundSphere& other)
{
    m_Kind = other.m_Kind;
    m_LocalCentre = other.m_LocalCentre;
    m_Radius = other.m_Radius;
    m_TransformedCentre = other.m_TransformedCentre;
    return *this;
}

ZBoundSphere::~ZBoundSphere() = default;

void ZBoundSphere::Render(ZRenderDevice* /*device*/, ZMatrix4* /*matrix*/) {}

ZBOUNDINTERSECT ZBoundSphere::InVolume(ZBoundVolume* /*other*/)
{
    return ZBOUNDINTERSECT_NONE;
}

ZBOUNDINTERSECT ZBoundSphere::InFrustum(ZFrustum* /*frustum*/)
{
    return ZBOUNDINTERSECT_NONE;
}

void ZBoundSphere::ResetTransformation() {}

// hit is left untouched, so a caller must not read it after the false result.
bool ZBoundSphere::Intersect(const ZVector3& /*origin*/, const ZVector3& /*direction*/, ZVector3& /*hit*/)
{
    return false;
}

void ZBoundSphere::Translate(const ZVector3& /*offset*/) {}

// Taking a const matrix makes this a separate virtual: a call with a non-const matrix picks the
// base's slot instead.
void ZBoundSphere::Transform(const ZMatrix4& /*matrix*/) {}

// Chosen for const points and temporaries; a non-const ZVector3 goes to the base's pure virtual.
void ZBoundSphere::AddPoint(const ZVector3& /*point*/) {}

void ZBoundSphere::AddPoints(const float* /*coords*/, uint32_t /*count*/) {}

void ZBoundSphere::AddPoints(const ZVector3* /*points*/, uint32_t /*count*/) {}
