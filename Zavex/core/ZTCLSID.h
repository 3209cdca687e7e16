#pragma once
// ZTCLSID: the 32-bit class id of an engine object. It selects the object manager, the file extension and the
// search-path kind of a class (for example 15 meshes, 17 materials, 19 textures, 22 entities), and it doubles
// as the value type of an object property: 1 to 13 are plain value kinds, another id is a reference to one
// object of that class, and an id with bit 0x100 is a collection of objects of the class in its low byte.
#include <cstdint>

using ZTCLSID = uint32_t;

// Bit that marks a property type as a collection; the element class is the low byte of the type.
constexpr ZTCLSID ZTCLSID_COLLECTION = 0x100;

constexpr bool ZIsCollectionType(ZTCLSID type)
{
    return (type & ZTCLSID_COLLECTION) != 0;
}
constexpr ZTCLSID ZCollectionElementClass(ZTCLSID type)
{
    return type & 0xFF;
}
