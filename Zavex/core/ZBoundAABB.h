#pragma once
// ZBoundAABB: an axis-aligned box with two corner pairs. The local pair is what points are added to; the
// transformed pair is the local box placed in the world by Transform (or shifted by Translate). AddPoint,
// Merge, the constructors and ResetTransformation leave the pairs equal. Readers of the transformed pair
// call Transform with the owner's matrix first: the pair is only as fresh as the last Transform.
// Layout after the base (a plug-in derives from this class): transformed min, transformed max, local min,
// local max, each three 32-bit floats.
#include "ZExport.h"
#include "core/ZBoundVolume.h"
#include "core/ZLine3.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZAVEX_API ZBoundAABB : public ZBoundVolume
{
public:
    // All four corners at the origin.
    ZBoundAABB();
    ZBoundAABB(const ZVector3& min, const ZVector3& max);
    // The new box's local and transformed corners are both the other box's transformed corners; kind 0.
    ZBoundAABB(const ZBoundAABB& other);
    // Copies the kind and all four corners as they are.
    ZBoundAABB& operator=(const ZBoundAABB& other);

    /* 0 */ ~ZBoundAABB() override;
    /* 1 */ void AddPoints(ZVector3* points, uint32_t count) override;
    /* 2 */ void AddPoints(float* coords, uint32_t count) override;
    // Grows the local box to contain the point (it never shrinks), then ResetTransformation.
    /* 3 */ void AddPoint(ZVector3& point) override;
    // Adds the other volume's local corners; nothing for null.
    /* 4 */ void Merge(ZBoundVolume* other) override;
    // The twelve edges of the local box as green lines; the matrix is not used.
    /* 5 */ void Render(ZRenderDevice* device, ZMatrix4* matrix) override;

    // Draws one line on the device (its DrawLines with the current transform). The render device is above
    // this folder, so the facade installs the drawer when the library loads; without one Render draws nothing.
    typedef void (*LineDrawer)(ZRenderDevice* device, const ZLine3* line, uint32_t colour);
    static void SetLineDrawer(LineDrawer drawer);
    // Ray against the transformed box; an origin inside hits at the origin. The direction need not be unit.
    /* 6 */ bool Intersect(ZVector3& origin, ZVector3& direction, ZVector3& hit) override;
    /* 7 */ ZBOUNDINTERSECT InVolume(ZBoundVolume* other) override;
    /* 8 */ ZBOUNDINTERSECT InFrustum(ZFrustum* frustum) override;
    /* 9 */ void ResetTransformation() override;
    // Shifts the local corners; the transformed corners stay until the next reset or Transform.
    /* 10 */ void Translate(ZVector3& offset) override;
    // Transformed corners := the box enclosing the local box under matrix (rotation, scale, translation).
    /* 11 */ void Transform(ZMatrix4& matrix) override;

    ZVector3 CornerMin(bool transformed) const { return transformed ? m_TransformedMin : m_LocalMin; }
    ZVector3 CornerMax(bool transformed) const { return transformed ? m_TransformedMax : m_LocalMax; }
    ZVector3 Center(bool transformed) const { return (CornerMin(transformed) + CornerMax(transformed)) * 0.5f; }

protected:
    ZVector3 m_TransformedMin;
    ZVector3 m_TransformedMax;
    ZVector3 m_LocalMin;
    ZVector3 m_LocalMax;
};
