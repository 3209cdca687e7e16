#pragma once
// ZBoundVolume: the abstract bounding volume a scene node may own. Exported with a fixed layout (one
// 32-bit kind) and a fixed order of virtual operations: plug-ins derive from the box and call through the
// virtual table, so declaration order below is the slot order and must not change.
#include "ZExport.h"

#include <cstdint>

class ZFrustum;
class ZMatrix4;
class ZRenderDevice;
class ZVector3;

// Kind of a volume; the engine only ever stores 0.
enum ZBOUNDVOLUME : int32_t
{
    ZBOUNDVOLUME_NONE = 0,
};

// Result of a volume-against-volume or volume-against-frustum test; the engine only ever returns 0.
enum ZBOUNDINTERSECT : int32_t
{
    ZBOUNDINTERSECT_NONE = 0,
};

class ZAVEX_API ZBoundVolume
{
public:
    ZBoundVolume()
        : m_Kind(ZBOUNDVOLUME_NONE)
    {}
    ZBoundVolume(const ZBoundVolume& other) = default;
    ZBoundVolume& operator=(const ZBoundVolume& other) = default;

    /* 0 */ virtual ~ZBoundVolume();
    /* 1 */ virtual void AddPoints(ZVector3* points, uint32_t count) = 0;
    /* 2 */ virtual void AddPoints(float* coords, uint32_t count) = 0;
    /* 3 */ virtual void AddPoint(ZVector3& point) = 0;
    /* 4 */ virtual void Merge(ZBoundVolume* other) = 0;
    /* 5 */ virtual void Render(ZRenderDevice* device, ZMatrix4* matrix) = 0;
    /* 6 */ virtual bool Intersect(ZVector3& origin, ZVector3& direction, ZVector3& hit) = 0;
    /* 7 */ virtual ZBOUNDINTERSECT InVolume(ZBoundVolume* other) = 0;
    /* 8 */ virtual ZBOUNDINTERSECT InFrustum(ZFrustum* frustum) = 0;
    /* 9 */ virtual void ResetTransformation() = 0;
    /* 10 */ virtual void Translate(ZVector3& offset) = 0;
    /* 11 */ virtual void Transform(ZMatrix4& matrix) = 0;

    ZBOUNDVOLUME GetType() const { return m_Kind; }

protected:
    ZBOUNDVOLUME m_Kind;
};
