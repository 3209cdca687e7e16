/*
 * Construction, copying and destruction of a geometry node, all left to ZNode, as no field is
 * added.
 */
#include "core/ZGeometryObject.h"

ZGeometryObject::ZGeometryObject() = default;

ZGeometryObject::ZGeometryObject(const ZGeometryObject& other)
    : ZNode(other)
{}

ZGeometryObject::~ZGeometryObject() = default;

ZGeometryObject& ZGeometryObject::operator=(ZGeometryObject& other)
{
    ZNode::operator=(other);
    return *this;
}
