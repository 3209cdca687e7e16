#pragma once
// ZObjectPropertiesHolder: the ordered set of named, typed properties of an engine object (base of ZObject).
// A property's index is its position in registration order. Properties are read and set by name (exact,
// case-sensitive match), by index, as text and as wide text; the holder owns every property and deletes them
// with itself. Setting a value through the holder calls PropertyChanged with the property, so classes can
// react. A missing name or an index past the end is not an error: getters give null, an empty text or a null
// OLE string, and setters change nothing.
#include "ZExport.h"
#include "ZOleString.h"
#include "core/ZTCLSID.h"

#include <cstdint>
#include <string>
#include <vector>

class ZColorRGB;
class ZColorRGBA;
class ZMatrix4;
class ZObjectProperty;
class ZVector3;
class ZVector4;

class ZAVEX_API ZObjectPropertiesHolder
{
public:
    ZObjectPropertiesHolder();
    // The copy keeps the is-description flag and starts with an empty property list: registered properties
    // point into the object they were registered by, so each class's copy constructor registers its own.
    ZObjectPropertiesHolder(const ZObjectPropertiesHolder& other);
    ZObjectPropertiesHolder& operator=(const ZObjectPropertiesHolder&) = delete;

    /* 0 */ virtual ~ZObjectPropertiesHolder();
    // Called after a property's value was changed through the holder; does nothing here.
    /* 1 */ virtual void PropertyChanged(ZObjectProperty* property);
    // When propertyName is a collection: appends the object named objectName (see ZObjectProperty::
    // InsertObject), copies its name into nameOut (room for 64 characters; may be null) when one was
    // inserted, then PropertyChanged. Otherwise nothing happens.
    /* 2 */ virtual void InsertObject(const char* propertyName, const char* objectName, char* nameOut);

    // Appends a property of the kind type selects whose value is the field at address (not owned); does not
    // check for an existing name. Type 10 registers nothing and gives null. Borrowed.
    ZObjectProperty* RegisterProperty(const char* name, ZTCLSID type, void* address);
    // The same with the kind taken from the field's type: int32_t and uint32_t 1, float 3, bool 4, a
    // 64-character text buffer 5, std::string 7, ZVector3 8, ZVector4 9, ZMatrix4 11, ZColorRGB 12, ZColorRGBA
    // 13. Integer kind 2, text kind 6, a vector kept in other storage, references and collections keep the
    // form above.
    ZObjectProperty* RegisterProperty(const char* name, int32_t* value) { return RegisterProperty(name, 1, value); }
    ZObjectProperty* RegisterProperty(const char* name, uint32_t* value) { return RegisterProperty(name, 1, value); }
    ZObjectProperty* RegisterProperty(const char* name, float* value) { return RegisterProperty(name, 3, value); }
    ZObjectProperty* RegisterProperty(const char* name, bool* value) { return RegisterProperty(name, 4, value); }
    ZObjectProperty* RegisterProperty(const char* name, char (&text)[64]) { return RegisterProperty(name, 5, text); }
    ZObjectProperty* RegisterProperty(const char* name, std::string* value) { return RegisterProperty(name, 7, value); }
    ZObjectProperty* RegisterProperty(const char* name, ZVector3* value) { return RegisterProperty(name, 8, value); }
    ZObjectProperty* RegisterProperty(const char* name, ZVector4* value) { return RegisterProperty(name, 9, value); }
    ZObjectProperty* RegisterProperty(const char* name, ZMatrix4* value) { return RegisterProperty(name, 11, value); }
    ZObjectProperty* RegisterProperty(const char* name, ZColorRGB* value) { return RegisterProperty(name, 12, value); }
    ZObjectProperty* RegisterProperty(const char* name, ZColorRGBA* value) { return RegisterProperty(name, 13, value); }
    // The property named name when there is one, whatever its type; otherwise a new property owning its
    // storage (numbers zero, vectors zero, matrix identity, colours 1, text empty; references and collections
    // without storage). Type 10 creates nothing and gives null. Borrowed.
    ZObjectProperty* CreateProperty(const char* name, ZTCLSID type);

    long GetPropertiesCount() const;
    ZObjectProperty* GetProperty(const char* name) const; // borrowed; null when absent
    ZObjectProperty* GetProperty(int index) const;        // borrowed; null past the end
    void* GetPropertyValue(const char* name) const;
    void* GetPropertyValue(int index) const;
    std::string GetPropertyValueAsString(const char* name) const;
    std::string GetPropertyValueAsString(int index) const;
    // New OLE strings owned by the caller (SysFreeString); null when there is no such property.
    BSTR GetPropertyValueAsBstr(const OLECHAR* name) const;
    BSTR GetPropertyValueAsBstr(int index) const;

    // Sets the value from text (an empty text changes nothing), then PropertyChanged.
    void SetProperty(const char* name, const char* text);
    // Sets the raw value that value points at, then PropertyChanged.
    void SetProperty(const char* name, void* value);
    // Sets the value from wide text, then PropertyChanged.
    void SetProperty(const OLECHAR* name, const OLECHAR* text);

    // Collection operations on the property named propertyName; nothing (or 0) when it does not exist or is
    // not a collection. Each change is followed by PropertyChanged.
    void RemoveObject(const char* propertyName, const char* objectName);
    void RemoveObject(const char* propertyName, int32_t index);
    long CollectionSize(const char* propertyName) const;
    void Swap(const char* propertyName, int32_t i, int32_t j);
    void Swap(const char* propertyName, const char* a, const char* b);

    // 1 makes the object a description (a prototype its class's instances copy their values from).
    int32_t GetIsDescription() const { return m_IsDescription; }
    void SetIsDescription(int32_t isDescription) { m_IsDescription = isDescription; }

protected:
    // Deletes every property and empties the list.
    void DestroyProperties();

private:
    ZObjectProperty* MakeProperty(const char* name, ZTCLSID type, void* address, bool owned);
    ZObjectProperty* FindCollection(const char* propertyName) const;

    std::vector<ZObjectProperty*> m_Properties;
    int32_t m_IsDescription;
};
