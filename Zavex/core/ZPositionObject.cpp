/*
 * Builds, copies and assigns a ZObject that carries a position; assigning from an object of
 * another class copies the ZObject part and keeps the position.
 */
#include "core/ZPositionObject.h"

ZPositionObject::ZPositionObject()
{
    m_ClassID = ClassID;
}

ZPositionObject::ZPositionObject(const ZPositionObject& other)
    : ZObject(other)
    , m_Position(other.m_Position)
{}

ZPositionObject::~ZPositionObject() = default;

ZObject& ZPositionObject::operator=(ZObject& other)
{
    ZObject::operator=(other);
    if (auto* position = dynamic_cast<ZPositionObject*>(&other); position && position != this)
        m_Position = position->m_Position;
    return *this;
}
