#pragma once
// ZGeometryObject: a ZNode that carries geometry; the base of meshes, the terrain map, particle systems and
// entities. It adds no field and one virtual operation. Declaration order is the slot order.
#include "ZExport.h"
#include "core/ZNode.h"

class ZAVEX_API ZGeometryObject : public ZNode
{
public:
    ZGeometryObject();
    ZGeometryObject(const ZGeometryObject& other);

    /* 0 */ ~ZGeometryObject() override;
    using ZNode::operator=; // slots 8 and 31
                            // What ZNode::operator= does: the ZObject part only.
    /* 34 */ virtual ZGeometryObject& operator=(ZGeometryObject& other);
};
