/*
 * Turns names into counted object references and back. Setting text or assigning asks the class
 * farm for an object by class and name, swaps it for a clone when the owner is an instance, and
 * hands that reference to the slot or the collection. Slot and Collection split the two forms: for
 * a given type at least one of them gives null. A reference obtained from the farm or from cloning
 * must end up stored or be released on every path.
 */
#include "core/ZObjectReferenceProperty.h"

#include "core/ZClassFarm.h"
#include "core/ZObject.h"

#include <cstring>

ZObjectReferenceProperty::ZObjectReferenceProperty(const char* name, ZTCLSID type, void* value, bool ownsValue,
                                                   ZObjectPropertiesHolder* owner)
    : ZObjectProperty(name, value, ownsValue, owner)
    , m_Type(type)
{}

ZObjectReferenceProperty::~ZObjectReferenceProperty()
{
    if (!m_OwnsValue)
        return;
    // A collection has no slot, so its elements are not released here. The slot is emptied before
    // Release, so code run by the release finds null there.
    if (ZObject** slot = Slot(); slot && *slot) {
        ZObject* object = *slot;
        *slot = nullptr;
        object->Release();
    }
}

void ZObjectReferenceProperty::Store(ZObject*& slot, ZObject* object)
{
    // The new pointer goes in before the old object is released, so the slot never shows a
    // released object. Storing the same object again also works: the caller's extra reference
    // makes the count 2, and the release brings it back to 1.
    ZObject* previous = slot;
    slot = object;
    if (previous)
        previous->Release();
}

ZObject** ZObjectReferenceProperty::Slot()
{
    if (ZIsCollectionType(m_Type))
        return nullptr;
    return static_cast<ZObject**>(m_Value);
}

std::string ZObjectReferenceProperty::GetPropertyValueAsString()
{
    if (ZIsCollectionType(m_Type)) {
        std::string text;
        const ZObjectArray* array = Collection();
        if (!array)
            return text;
        const ZTCLSID elementClass = ZCollectionElementClass(m_Type);
        bool first = true;
        for (const ZObject* element : *array) {
            // Elements of another class are skipped, and the flag follows names written rather
            // than positions: A, null, B gives "A?B".
            if (!element || element->GetClassID() != elementClass)
                continue;
            if (!first)
                text += '?';
            text += element->GetName();
            first = false;
        }
        return text;
    }
    ZObject** slot = Slot();
    if (!slot || !*slot)
        return std::string();
    return (*slot)->GetName();
}

void ZObjectReferenceProperty::SetPropertyValue(void* v)
{
    if (!ZIsCollectionType(m_Type))
        m_Value = v;
}

void ZObjectReferenceProperty::SetPropertyValueAsString(const char* text)
{
    if (!text || !*text || ZIsCollectionType(m_Type))
        return;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* object = farm.GetObjectA(m_Type, text);
    // A property without an owner counts as an instance here and clones, unlike in InsertObject.
    if (object && !OwnerIsDescription()) {
        // An instance gets a private copy; the farm's object goes back.
        ZObject* clone = farm.CloneObject(object, nullptr);
        object->Release();
        object = clone;
    }
    // When the farm or the cloning gives null, Store still runs and empties the slot.
    if (ZObject** slot = Slot()) {
        // The slot keeps the reference taken above; the object it held before is given back.
        Store(*slot, object);
    } else if (object) {
        // No storage to keep it in.
        object->Release();
    }
}

ZObjectProperty& ZObjectReferenceProperty::operator=(ZObjectProperty& other)
{
    // Equal types make the casts of the other's raw value below valid.
    if (&other == this || other.GetPropertyType() != m_Type || std::strcmp(other.GetName(), m_Name) != 0)
        return *this;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    const bool instance = !OwnerIsDescription();

    if (ZIsCollectionType(m_Type)) {
        ZObjectArray* mine = Collection();
        auto* theirs = static_cast<ZObjectArray*>(other.GetPropertyValue());
        // Assignment appends and does not clear first, so two properties sharing one array would
        // double its contents. With 1 element here and 2 matching ones there, the result has 3 if
        // each lookup succeeds.
        if (!mine || !theirs || mine == theirs)
            return *this;
        const ZTCLSID elementClass = ZCollectionElementClass(m_Type);
        const ZObjectArray source = *theirs; // the farm may run scripts; iterate a stable copy
        for (ZObject* element : source) {
            if (!element || element->GetClassID() != elementClass)
                continue;
            // The farm is asked for the description's name, so an instance's element leads back to
            // its prototype; an element without a description stands for itself.
            const ZObject* description = element->GetDescriptionPtr() ? element->GetDescriptionPtr() : element;
            ZObject* object = farm.GetObjectA(elementClass, description->GetName());
            if (object && instance) {
                ZObject* clone = farm.CloneObject(object, nullptr);
                object->Release();
                object = clone;
            }
            if (object)
                mine->push_back(object); // the element's one reference
        }
        return *this;
    }

    ZObject** slot = Slot();
    auto* theirSlot = static_cast<ZObject**>(other.GetPropertyValue());
    // An empty reference on the other side leaves this slot as it was.
    if (!slot || !theirSlot || !*theirSlot)
        return *this;
    const ZObject* referenced = *theirSlot;
    const ZObject* description = referenced->GetDescriptionPtr() ? referenced->GetDescriptionPtr() : referenced;
    // The class comes from the referenced object itself, not from m_Type.
    ZObject* object = farm.GetObjectA(referenced->GetClassID(), description->GetName());
    if (object && instance) {
        ZObject* clone = farm.CloneObject(object, nullptr);
        object->Release();
        object = clone;
    }
    // The slot keeps the reference taken above, as its owner releases it; the object it held before is
    // given back.
    Store(*slot, object);
    return *this;
}

bool ZObjectReferenceProperty::IsEqual(ZObjectProperty&)
{
    return true;
}
