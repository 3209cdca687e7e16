/*
 * Keeps the storage pointer, name and owner common to the property kinds and edits collections in
 * place. Wide text is converted and passed through the virtual single-byte text methods, so a
 * derived kind supplies one conversion each way. The collection methods first ask Collection for
 * the array and stop when it gives null. An element enters the array with one reference, which its
 * removal gives back. Nothing here calls PropertyChanged, so a change made directly on a property
 * does not notify its owner.
 */
#include "core/ZObjectProperty.h"

#include "core/ZClassFarm.h"
#include "core/ZObject.h"
#include "core/ZObjectPropertiesHolder.h"
#include "ZCaseCompare.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ZCopyName(char* buffer, const char* text)
{
    if (!text) {
        buffer[0] = 0;
        return;
    }
    // The scan stops at 63 characters, leaving room for the zero: a text of 70 is stored as its
    // first 63. With memmove, text may overlap buffer.
    const size_t length = strnlen(text, ZObjectProperty::NameSize - 1);
    std::memmove(buffer, text, length);
    buffer[length] = 0;
}

ZObjectProperty::ZObjectProperty()
{
    ClearProperty();
}

ZObjectProperty::ZObjectProperty(const char* name, void* value, bool ownsValue, ZObjectPropertiesHolder* owner)
{
    ClearProperty();
    ZCopyName(m_Name, name);
    m_Value = value;
    m_OwnsValue = ownsValue;
    m_Owner = owner;
}

// Frees nothing even when m_OwnsValue is set; giving back what is owned is left to the derived
// destructor.
ZObjectProperty::~ZObjectProperty() = default;

void ZObjectProperty::ClearProperty()
{
    m_Owner = nullptr;
    std::memset(m_Name, 0, sizeof(m_Name));
    m_OwnsValue = false;
    m_Value = nullptr;
}

void* ZObjectProperty::GetPropertyValue()
{
    return m_Value;
}

BSTR ZObjectProperty::GetPropertyValueAsBstr()
{
    return ZAnsiToBstr(GetPropertyValueAsString().c_str());
}

void ZObjectProperty::SetPropertyValueAsBstr(const OLECHAR* text)
{
    const std::string ansi = ZWideToAnsi(text);
    SetPropertyValueAsString(ansi.c_str());
}

bool ZObjectProperty::OwnerIsDescription() const
{
    return m_Owner && m_Owner->GetIsDescription() != 0;
}

ZObjectArray* ZObjectProperty::Collection()
{
    // The type decides what m_Value points at, so it is tested before the cast.
    if (!ZIsCollectionType(GetPropertyType()))
        return nullptr;
    return static_cast<ZObjectArray*>(m_Value);
}

long ZObjectProperty::CollectionSize()
{
    const ZObjectArray* array = Collection();
    return array ? static_cast<long>(array->size()) : 0;
}

const char* ZObjectProperty::InsertObject(const char* objectName)
{
    ZObjectArray* array = Collection();
    if (!array)
        return nullptr;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* object = farm.GetObjectA(ZCollectionElementClass(GetPropertyType()), objectName);
    if (!object)
        return nullptr;
    // A property without an owner stores the farm's object itself, as a description does.
    if (m_Owner && !OwnerIsDescription()) {
        // An instance keeps a private copy; the farm's object goes back.
        ZObject* clone = farm.CloneObject(object, nullptr);
        object->Release();
        object = clone;
        if (!object)
            return nullptr;
    }
    array->push_back(object);
    // The name is read from the object stored, which is the clone for an instance.
    return object->GetName();
}

void ZObjectProperty::RemoveObject(const char* objectName)
{
    ZObjectArray* array = Collection();
    if (!array || !objectName)
        return;
    for (auto it = array->begin(); it != array->end(); ++it) {
        if (*it && ZPlatformCaseCompare((*it)->GetName(), objectName) == 0) {
            ZObject* object = *it;
            // Erasing before Release keeps a pointer to a possibly deleted object out of the
            // array. The method returns at once because erase invalidates the iterator.
            array->erase(it);
            object->Release();
            return;
        }
    }
}

void ZObjectProperty::RemoveObject(int32_t index)
{
    ZObjectArray* array = Collection();
    if (!array || index < 0 || static_cast<size_t>(index) >= array->size())
        return;
    ZObject* object = (*array)[static_cast<size_t>(index)];
    array->erase(array->begin() + index);
    if (object)
        object->Release();
}

void ZObjectProperty::Swap(int32_t i, int32_t j)
{
    ZObjectArray* array = Collection();
    if (!array || i < 0 || j < 0)
        return;
    const size_t count = array->size();
    if (static_cast<size_t>(i) < count && static_cast<size_t>(j) < count)
        std::swap((*array)[static_cast<size_t>(i)], (*array)[static_cast<size_t>(j)]);
}

void ZObjectProperty::Swap(const char* a, const char* b)
{
    ZObjectArray* array = Collection();
    if (!array || !a || !b)
        return;
    ZObject** first = nullptr;
    ZObject** second = nullptr;
    for (ZObject*& element : *array) {
        if (first && second)
            break;
        if (!element)
            continue;
        // An element fills at most one of the two places. With a and b both "Box", the first two
        // elements of that name trade places; with a single "Box", second stays null and nothing
        // moves.
        if (!first && ZPlatformCaseCompare(element->GetName(), a) == 0)
            first = &element;
        else if (!second && ZPlatformCaseCompare(element->GetName(), b) == 0)
            second = &element;
    }
    if (first && second)
        std::swap(*first, *second);
}
