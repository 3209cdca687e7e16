#pragma once
// ZRegion (class id 28, "rgn"): a named area of the map, a box or a circle. Players start in regions,
// triggers watch them ("InRegion") and mission logic asks whether units stand in them.
//
// A box (any kind but 1) is given by its minimum and maximum corners; its test is on the ground only
// (x and z, strict on every edge; height is not tested). A circle (kind 1) is given by its centre and a point
// on its rim; its test counts all three coordinates.
//
// The two points carry two names each, as properties and as members: "Center"/"Min" is the first point,
// "Perimeter"/"Max" the second. Only ZRegion(kind) registers these properties (and sets class id 28);
// ZRegion() registers none and leaves the class id of ZObject. Main thread only.
//
// Exported with a fixed virtual order: ZObject's 11 operations, then the region's assignment (slot 11).
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZVector3.h"
#include "core/ZClassIds.h"

#include <cstdint>

class ZAVEX_API ZRegion : public ZObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_REGION;
    static constexpr uint32_t KindBox = 0;
    static constexpr uint32_t KindCircle = 1;

    // A box at the origin: no properties, ZObject's class id.
    ZRegion();
    // A region of that kind (1 a circle, else a box) at the origin, with class id 28 and the four point
    // properties.
    explicit ZRegion(unsigned long kind);
    // Copies kind, both points and the object part; the copy registers the point properties when other has
    // them.
    ZRegion(const ZRegion& other);

    /* 0 */ ~ZRegion() override;
    using ZObject::operator=; // slot 8
                              // The object part (ZObject's assignment), then kind and both points.
    /* 11 */ virtual ZRegion& operator=(ZRegion& other);

    // Box: min.x < p.x < max.x and min.z < p.z < max.z. Circle: |p - centre|^2 < |rim - centre|^2.
    bool Contain(const ZVector3& p) const;

    ZVector3 Center() const { return m_First; }
    void Center(const ZVector3& centre) { m_First = centre; }
    ZVector3 Min() const { return m_First; }
    void Min(const ZVector3& min) { m_First = min; }
    ZVector3 Perimeter() const { return m_Second; }
    void Perimeter(const ZVector3& rimPoint) { m_Second = rimPoint; }
    ZVector3 Max() const { return m_Second; }
    void Max(const ZVector3& max) { m_Second = max; }

    uint32_t GetKind() const { return m_Kind; }
    void SetKind(uint32_t kind) { m_Kind = kind; }
    bool IsCircle() const { return m_Kind == KindCircle; }

protected:
    uint32_t m_Kind;
    ZVector3 m_First;  // box minimum corner, or circle centre
    ZVector3 m_Second; // box maximum corner, or a point on the circle's rim

private:
    void RegisterProperties();
};
