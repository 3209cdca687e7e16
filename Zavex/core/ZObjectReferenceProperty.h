#pragma once
// ZObjectReferenceProperty: a property that names another engine object. For a class id type the value points
// at a ZObject* field and the text is the referenced object's name (empty when there is none); setting the
// text finds or loads the object of that class through the class farm, and an instance owner then keeps a
// private clone while a description shares the farm's object. A type with bit 0x100 is a collection: the
// value points at a ZObjectArray, the text is the names of the elements of the element class joined by "?",
// and text, raw values and comparisons do not change it.
//
// The slot holds one reference on the object it names, which its owner gives back; setting the text or
// assigning puts a new reference in the slot and releases the object held before.
//
// A reference made by CreateProperty has no storage (null value): setting it from text finds nothing to keep
// and gives back what it looked up.
#include "ZExport.h"
#include "core/ZObjectProperty.h"

class ZAVEX_API ZObjectReferenceProperty : public ZObjectProperty
{
public:
    ZObjectReferenceProperty(const char* name, ZTCLSID type, void* value, bool ownsValue,
                             ZObjectPropertiesHolder* owner);

    // An owning reference releases the object it refers to.
    /* 0 */ ~ZObjectReferenceProperty() override;
    /* 3 */ std::string GetPropertyValueAsString() override;
    // The value pointer becomes v; a collection ignores it.
    /* 4 */ void SetPropertyValue(void* v) override;
    /* 6 */ void SetPropertyValueAsString(const char* text) override;
    /* 7 */ ZTCLSID GetPropertyType() override { return m_Type; }
    // Only between properties of the same type and name. A reference takes the farm's object named like the
    // other's object's description (a clone for an instance owner); a collection appends one such object per
    // element of the other of the element class. Each collection element holds one reference.
    /* 8 */ ZObjectProperty& operator=(ZObjectProperty& other) override;
    /* 9 */ bool IsEqual(ZObjectProperty& other) override;

protected:
    // The referenced-object slot, or null for a collection or a reference without storage.
    ZObject** Slot();
    // Puts object (with the reference the caller hands over) in slot and releases the object held before.
    static void Store(ZObject*& slot, ZObject* object);

    ZTCLSID m_Type;
};
