/*
 * Assigns one collection of position objects to another by appending fresh copies, so the two
 * never share the elements added here and existing ones stay in place.
 */
#include "core/ZCollectionProperty.h"

#include "core/ZPositionObject.h"

#include <cstring>

ZCollectionProperty::ZCollectionProperty(const char* name, ZTCLSID type, void* value, bool ownsValue,
                                         ZObjectPropertiesHolder* owner)
    : ZObjectReferenceProperty(name, type, value, ownsValue, owner)
{}

ZCollectionProperty::~ZCollectionProperty() = default;

ZObjectProperty& ZCollectionProperty::operator=(ZObjectProperty& other)
{
    // A different type or name leaves the collection unchanged without any report. The equal type
    // is also what the cast of the other value below relies on.
    if (&other == this || other.GetPropertyType() != m_Type || std::strcmp(other.GetName(), m_Name) != 0)
        return *this;
    ZObjectArray* mine = Collection();
    auto* theirs = static_cast<ZObjectArray*>(other.GetPropertyValue());
    // Two properties may refer to one array; appending it to itself would double its contents.
    if (!mine || !theirs || mine == theirs)
        return *this;
    const size_t count = theirs->size();
    // Null elements are skipped: appending three elements, one of them null, to a collection of
    // two gives four.
    for (size_t i = 0; i < count; ++i) {
        ZObject* element = (*theirs)[i];
        if (!element)
            continue;
        auto* copy = new ZPositionObject();
        *copy = *element;
        mine->push_back(copy); // the element's one reference
    }
    return *this;
}
