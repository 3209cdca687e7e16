/*
 * Keeps an ordered list of property objects that give uniform access, by name or index, to an
 * object's values. Registration binds a property to storage the caller supplies, creation asks for
 * one with storage of its own, and both go through one factory keyed by class id. Reads find the
 * property and forward to it; writes and collection edits do the same, then report the change
 * through one hook. The holder owns the property objects, so pointers handed out last only until
 * the list is destroyed.
 */
#include "core/ZObjectPropertiesHolder.h"

#include "core/ZCollectionProperty.h"
#include "core/ZObjectReferenceProperty.h"
#include "core/ZTypedObjectProperty.h"

#include <cstring>

ZObjectPropertiesHolder::ZObjectPropertiesHolder()
    : m_IsDescription(0)
{}

// Copies only the description flag. The list starts empty because the source deletes its own
// property objects; sharing the pointers would delete each of them twice.
ZObjectPropertiesHolder::ZObjectPropertiesHolder(const ZObjectPropertiesHolder& other)
    : m_IsDescription(other.m_IsDescription)
{}

ZObjectPropertiesHolder::~ZObjectPropertiesHolder()
{
    DestroyProperties();
}

void ZObjectPropertiesHolder::DestroyProperties()
{
    std::vector<ZObjectProperty*> properties;
    // Detached first, so a property destructor that reaches this holder finds an empty list
    // instead of half-deleted entries.
    properties.swap(m_Properties);
    for (ZObjectProperty* property : properties)
        delete property;
}

// Does nothing here; the setters and collection edits call it after the property has handled the
// request.
void ZObjectPropertiesHolder::PropertyChanged(ZObjectProperty*) {}

// Builds the property without adding it to the list, which is left to the callers. With owned set,
// address is ignored.
ZObjectProperty* ZObjectPropertiesHolder::MakeProperty(const char* name, ZTCLSID type, void* address, bool owned)
{
    // Owned storage is made by the typed kinds themselves; references and collections never have any.
    switch (type) {
    case 1:
        return owned ? ZIntObjectProperty::CreateOwned(name) : new ZIntObjectProperty(name, address, false);
    case 2:
        return owned ? ZInt2ObjectProperty::CreateOwned(name) : new ZInt2ObjectProperty(name, address, false);
    case 3:
        return owned ? ZFloatObjectProperty::CreateOwned(name) : new ZFloatObjectProperty(name, address, false);
    case 4:
        return owned ? ZBoolObjectProperty::CreateOwned(name) : new ZBoolObjectProperty(name, address, false);
    case 5:
    case 6:
        return owned ? ZTextObjectProperty::CreateOwned(name) : new ZTextObjectProperty(name, address, false);
    case 7:
        return owned ? ZStringObjectProperty::CreateOwned(name) : new ZStringObjectProperty(name, address, false);
    case 8:
        return owned ? ZVector3ObjectProperty::CreateOwned(name) : new ZVector3ObjectProperty(name, address, false);
    case 9:
        return owned ? ZVector4ObjectProperty::CreateOwned(name) : new ZVector4ObjectProperty(name, address, false);
    // No property exists for this type, so both callers add nothing and return null.
    case 10:
        return nullptr;
    case 11:
        return owned ? ZMatrix4ObjectProperty::CreateOwned(name) : new ZMatrix4ObjectProperty(name, address, false);
    case 12:
        return owned ? ZColorRGBObjectProperty::CreateOwned(name) : new ZColorRGBObjectProperty(name, address, false);
    case 13:
        return owned ? ZColorRGBAObjectProperty::CreateOwned(name) : new ZColorRGBAObjectProperty(name, address, false);
    case 264:
        return new ZCollectionProperty(name, type, owned ? nullptr : address, owned, this);
    // Any id not listed above becomes an object reference of that class, so an unknown id is not
    // rejected: 17, for example, lands here.
    default:
        return new ZObjectReferenceProperty(name, type, owned ? nullptr : address, owned, this);
    }
}

// Names are not checked for duplicates. A second property of the same name is appended, but lookup
// by name still returns the first, leaving the later one reachable by index only.
ZObjectProperty* ZObjectPropertiesHolder::RegisterProperty(const char* name, ZTCLSID type, void* address)
{
    ZObjectProperty* property = MakeProperty(name, type, address, false);
    if (property)
        m_Properties.push_back(property);
    return property;
}

ZObjectProperty* ZObjectPropertiesHolder::CreateProperty(const char* name, ZTCLSID type)
{
    // An existing property is returned whatever its type: asking for type 3 under a name
    // registered as type 1 yields the type 1 property.
    if (ZObjectProperty* existing = GetProperty(name))
        return existing;
    ZObjectProperty* property = MakeProperty(name, type, nullptr, true);
    if (property)
        m_Properties.push_back(property);
    return property;
}

long ZObjectPropertiesHolder::GetPropertiesCount() const
{
    return static_cast<long>(m_Properties.size());
}

ZObjectProperty* ZObjectPropertiesHolder::GetProperty(const char* name) const
{
    if (!name)
        return nullptr;
    for (ZObjectProperty* property : m_Properties) {
        // The match is case-sensitive, unlike the object name lookup in the manager.
        if (std::strcmp(property->GetName(), name) == 0)
            return property;
    }
    return nullptr;
}

ZObjectProperty* ZObjectPropertiesHolder::GetProperty(int index) const
{
    // With three properties, 0 to 2 are valid, while -1 and 3 give null.
    if (index < 0 || static_cast<size_t>(index) >= m_Properties.size())
        return nullptr;
    return m_Properties[static_cast<size_t>(index)];
}

// The result is untyped, so the caller must know the property's type before reading through it.
void* ZObjectPropertiesHolder::GetPropertyValue(const char* name) const
{
    ZObjectProperty* property = GetProperty(name);
    return property ? property->GetPropertyValue() : nullptr;
}

void* ZObjectPropertiesHolder::GetPropertyValue(int index) const
{
    ZObjectProperty* property = GetProperty(index);
    return property ? property->GetPropertyValue() : nullptr;
}

std::string ZObjectPropertiesHolder::GetPropertyValueAsString(const char* name) const
{
    ZObjectProperty* property = GetProperty(name);
    // A missing property gives an empty string, which the caller cannot tell from an empty value.
    return property ? property->GetPropertyValueAsString() : std::string();
}

std::string ZObjectPropertiesHolder::GetPropertyValueAsString(int index) const
{
    ZObjectProperty* property = GetProperty(index);
    return property ? property->GetPropertyValueAsString() : std::string();
}

BSTR ZObjectPropertiesHolder::GetPropertyValueAsBstr(const OLECHAR* name) const
{
    const std::string ansi = ZWideToAnsi(name);
    ZObjectProperty* property = GetProperty(ansi.c_str());
    return property ? property->GetPropertyValueAsBstr() : nullptr;
}

BSTR ZObjectPropertiesHolder::GetPropertyValueAsBstr(int index) const
{
    ZObjectProperty* property = GetProperty(index);
    return property ? property->GetPropertyValueAsBstr() : nullptr;
}

void ZObjectPropertiesHolder::SetProperty(const char* name, const char* text)
{
    // Null or empty text leaves the value unchanged and sends no notification; the wide-character
    // overload has no such check and passes its text on.
    if (!text || !*text)
        return;
    if (ZObjectProperty* property = GetProperty(name)) {
        property->SetPropertyValueAsString(text);
        PropertyChanged(property);
    }
}

void ZObjectPropertiesHolder::SetProperty(const char* name, void* value)
{
    if (ZObjectProperty* property = GetProperty(name)) {
        // The pointer is passed on unchecked, null included, so it must suit the property's type.
        property->SetPropertyValue(value);
        PropertyChanged(property);
    }
}

void ZObjectPropertiesHolder::SetProperty(const OLECHAR* name, const OLECHAR* text)
{
    const std::string ansi = ZWideToAnsi(name);
    if (ZObjectProperty* property = GetProperty(ansi.c_str())) {
        property->SetPropertyValueAsBstr(text);
        PropertyChanged(property);
    }
}

// Gate for the collection calls below: a missing name and a property that is not a collection both
// give null, which turns the edits into silent no-ops.
ZObjectProperty* ZObjectPropertiesHolder::FindCollection(const char* propertyName) const
{
    ZObjectProperty* property = GetProperty(propertyName);
    if (!property || !ZIsCollectionType(property->GetPropertyType()))
        return nullptr;
    return property;
}

void ZObjectPropertiesHolder::InsertObject(const char* propertyName, const char* objectName, char* nameOut)
{
    ZObjectProperty* property = FindCollection(propertyName);
    if (!property)
        return;
    const char* inserted = property->InsertObject(objectName);
    // The buffer is written only when the insert yields a name, so the caller should initialise
    // it. No size is passed; it must have room for a whole name.
    if (nameOut && inserted)
        ZCopyName(nameOut, inserted);
    PropertyChanged(property);
}

void ZObjectPropertiesHolder::RemoveObject(const char* propertyName, const char* objectName)
{
    if (ZObjectProperty* property = FindCollection(propertyName)) {
        property->RemoveObject(objectName);
        PropertyChanged(property);
    }
}

void ZObjectPropertiesHolder::RemoveObject(const char* propertyName, int32_t index)
{
    if (ZObjectProperty* property = FindCollection(propertyName)) {
        property->RemoveObject(index);
        // Sent whether or not an entry was removed, since the result of the removal is not
        // examined here.
        PropertyChanged(property);
    }
}

long ZObjectPropertiesHolder::CollectionSize(const char* propertyName) const
{
    ZObjectProperty* property = FindCollection(propertyName);
    // Zero can mean an empty collection, an unknown name or a property of another kind.
    return property ? property->CollectionSize() : 0;
}

void ZObjectPropertiesHolder::Swap(const char* propertyName, int32_t i, int32_t j)
{
    if (ZObjectProperty* property = FindCollection(propertyName)) {
        // Both positions go to the property without a range check here, and the notification
        // follows even when i equals j.
        property->Swap(i, j);
        PropertyChanged(property);
    }
}

void ZObjectPropertiesHolder::Swap(const char* propertyName, const char* a, const char* b)
{
    if (ZObjectProperty* property = FindCollection(propertyName)) {
        property->Swap(a, b);
        PropertyChanged(property);
    }
}
