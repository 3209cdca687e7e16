#pragma once
// ZBoundSphere: an exported abstract sphere volume that the engine never creates. Its own operations are
// placeholders (no-ops, false, 0); slots 12 to 14 are new virtuals taking const references, distinct from
// the base's slots 6, 10 and 11, which stay pure.
#include "ZExport.h"
#include "core/ZBoundVolume.h"
#include "core/ZVector3.h"

class ZAVEX_API ZBoundSphere : public ZBoundVolume
{
public:
    // Both centres at the origin, radius 0.
    ZBoundSphere();
    // Both centres at centre.
    ZBoundSphere(const ZVector3& centre, float radius);
    ZBoundSphere(const ZBoundSphere& other);
    // Copies the kind, both centres and the radius.
    ZBoundSphere& operator=(const ZBoundSphere& other);

    /* 0 */ ~ZBoundSphere() override;
    /* 5 */ void Render(ZRenderDevice* device, ZMatrix4* matrix) override;
    /* 7 */ ZBOUNDINTERSECT InVolume(ZBoundVolume* other) override;
    /* 8 */ ZBOUNDINTERSECT InFrustum(ZFrustum* frustum) override;
    /* 9 */ void ResetTransformation() override;
    /* 12 */ virtual bool Intersect(const ZVector3& origin, const ZVector3& direction, ZVector3& hit);
    /* 13 */ virtual void Translate(const ZVector3& offset);
    /* 14 */ virtual void Transform(const ZMatrix4& matrix);

    ZVector3 Center(bool transformed) const { return transformed ? m_TransformedCentre : m_LocalCentre; }
    float Radius() const { return m_Radius; }
    // Placeholders: a sphere does not grow.
    void AddPoint(const ZVector3& point);
    void AddPoints(const float* coords, uint32_t count);
    void AddPoints(const ZVector3* points, uint32_t count);

    // The base's pure slots 6, 10, 11 stay visible next to the const-reference slots above.
    using ZBoundVolume::AddPoint;
    using ZBoundVolume::AddPoints;
    using ZBoundVolume::Intersect;
    using ZBoundVolume::Transform;
    using ZBoundVolume::Translate;

protected:
    ZVector3 m_LocalCentre;
    float m_Radius;
    ZVector3 m_TransformedCentre;
};
