#pragma once
// ZObjectProperty: one named, typed setting of an engine object, read and written as a raw value, as text
// and as wide text. A property registered by a class points at the class's own field and never frees it; a
// property made by CreateProperty owns its storage (an owning object reference owns one reference to its
// object instead). Names are at most 63 characters and match case-sensitively.
//
// Value kinds by type id (ZTCLSID): 1, 2 int32_t; 3 float; 4 bool; 5, 6 a 64-character buffer (reported as 6);
// 7 std::string; 8 ZVector3; 9 ZVector4; 11 ZMatrix4; 12 ZColorRGB; 13 ZColorRGBA; any other id a reference
// to one object of that class (the value points at a ZObject* field); an id with bit 0x100 a collection (the
// value points at a ZObjectArray of elements of the class in the type's low byte).
#include "ZExport.h"
#include "ZOleString.h"
#include "core/ZObjectArray.h"
#include "core/ZTCLSID.h"

#include <cstdint>
#include <string>

class ZObject;
class ZObjectPropertiesHolder;

class ZAVEX_API ZObjectProperty
{
public:
    static constexpr int NameSize = 64;

    ZObjectProperty();
    ZObjectProperty(const ZObjectProperty&) = delete;
    ZObjectProperty& operator=(const ZObjectProperty&) = delete;

    virtual ~ZObjectProperty(); // slot 0
    // The value pointer (null for a reference or collection made by CreateProperty). Borrowed.
    virtual void* GetPropertyValue(); // slot 1
    // The value text as a new OLE string; the caller frees it with SysFreeString.
    virtual BSTR GetPropertyValueAsBstr();              // slot 2
    virtual std::string GetPropertyValueAsString() = 0; // slot 3
    // Copies the value v points at (a value of this property's kind; ignored when null).
    virtual void SetPropertyValue(void* v) = 0; // slot 4
    // Converts the wide text to single-byte text and sets it as slot 6 does.
    virtual void SetPropertyValueAsBstr(const OLECHAR* text); // slot 5
    // Parses the text into the value; an empty or null text changes nothing.
    virtual void SetPropertyValueAsString(const char* text) = 0;    // slot 6
    virtual ZTCLSID GetPropertyType() = 0;                          // slot 7
    virtual ZObjectProperty& operator=(ZObjectProperty& other) = 0; // slot 8
    virtual bool IsEqual(ZObjectProperty& other) = 0;               // slot 9

    const char* GetName() const { return m_Name; }
    ZObjectPropertiesHolder* GetOwner() const { return m_Owner; }
    bool OwnsValue() const { return m_OwnsValue; }

    // Collection members: they act on the ZObjectArray the value points at, and do nothing (0, null) when
    // this property is not a collection or has no array. Every element holds one reference.
    long CollectionSize();
    // Appends the object of the element class named objectName from the class farm (a private clone when the
    // owner is an instance, the shared object when the owner is a description); returns its name, or null.
    const char* InsertObject(const char* objectName);
    // Removes and releases the first element named objectName (case-insensitive).
    void RemoveObject(const char* objectName);
    // Removes and releases element index when it exists.
    void RemoveObject(int32_t index);
    void Swap(int32_t i, int32_t j);
    // Swaps the first element named a with the first other element named b (case-insensitive).
    void Swap(const char* a, const char* b);

protected:
    // name is cut to 63 characters; value is the storage (registered field or owned block).
    ZObjectProperty(const char* name, void* value, bool ownsValue, ZObjectPropertiesHolder* owner);

    // The collection array, or null when this property is not a collection or has none.
    ZObjectArray* Collection();
    // True when the owner exists and is a description.
    bool OwnerIsDescription() const;

    ZObjectPropertiesHolder* m_Owner;
    char m_Name[NameSize];
    bool m_OwnsValue;
    void* m_Value;

private:
    void ClearProperty();
};

// Copies at most 63 characters of text (null: empty) into a 64-character buffer and terminates it.
ZAVEX_API void ZCopyName(char* buffer, const char* text);
