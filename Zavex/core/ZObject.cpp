/*
 * Gives engine objects their lifetime, default name and property transfer. An object starts with
 * one reference and deletes itself when Release takes the last. Values move between objects in two
 * ways: operator= copies matching properties from an object of the same class id and reports each
 * through PropertyChanged, while ApplyPropertyChanges lays only non-zero values over what is
 * there. SetDescription builds on the first, and AdoptDescription adds ownership of the
 * description.
 */
#include "core/ZObject.h"

#include "core/ZFile.h"
#include "core/ZLuaQuote.h"
#include "core/ZObjectProperty.h"
#include "core/ZVector3.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Constructed objects so far; the default name is made from it.
uint32_t g_ObjectCounter = 0;

bool Write(ZFile* file, const std::string& text)
{
    return file->Write(text.data(), static_cast<long>(text.size())) == text.size();
}

// Integer kinds 1 and 2 share one storage kind.
bool SameKind(ZTCLSID a, ZTCLSID b)
{
    const auto isInt = [](ZTCLSID t) { return t == 1 || t == 2; };
    return a == b || (isInt(a) && isInt(b));
}
} // namespace

ZObject::ZObject()
    : m_Description(this)
    , m_ObjID(0)
    , m_ClassID(0)
    , m_Name{}
    , m_RefCount(1)
    , m_Flags(0)
    , m_ObjectTimer(0.0f)
    , m_AdoptedDescription(nullptr)
{
    ++g_ObjectCounter;
    char name[16];
    std::snprintf(name, sizeof(name), "ID:%d", static_cast<int32_t>(g_ObjectCounter));
    // The cut leaves seven digits: objects 12345670 to 12345679 all become "ID:1234567", so
    // default names are not unique keys.
    name[10] = 0;
    ZCopyName(m_Name, name);
    RegisterProperty("Object name", m_Name);
}

ZObject::ZObject(const ZObject& other)
    : ZObjectPropertiesHolder(other)
    , m_Description(other.m_Description == &other ? this : other.m_Description)
    , m_ObjID(other.m_ObjID)
    , m_ClassID(other.m_ClassID)
    , m_Name{}
    , m_RefCount(1)
    , m_Flags(other.m_Flags)
    , m_ObjectTimer(other.m_ObjectTimer)
    , m_AdoptedDescription(nullptr)
{
    std::memcpy(m_Name, other.m_Name, sizeof(m_Name));
    m_Name[NameSize - 1] = 0;
    // Registered anew so that the property refers to this copy's buffer, not the source's.
    RegisterProperty("Object name", m_Name);
}

ZObject::~ZObject()
{
    // Last, after the derived parts are gone: the description may go with this reference.
    if (ZObject* adopted = m_AdoptedDescription) {
        // Cleared before the call, so code run by that Release finds no reference here to give
        // back again.
        m_AdoptedDescription = nullptr;
        adopted->Release();
    }
}

uint32_t ZObject::Update(float, ZMatrix4*)
{
    return 0;
}

bool ZObject::IsRenderable() const
{
    return false;
}

long ZObject::Render(ZRenderDevice*, ZMatrix4*)
{
    return 0;
}

void ZObject::SetName(const char* name)
{
    if (!name) {
        m_Name[NameSize - 1] = 0;
        return;
    }
    ZCopyName(m_Name, name);
}

bool ZObject::HandleMessage(ZMessagePacket*)
{
    return true;
}

ZObject& ZObject::operator=(ZObject& other)
{
    if (&other == this || other.m_ClassID != m_ClassID)
        return *this;
    m_Description = other.m_Description;
    const long count = GetPropertiesCount();
    for (int i = 0; i < count; ++i) {
        ZObjectProperty* mine = GetProperty(i);
        if (mine->GetPropertyValue() == m_Name)
            continue;
        // Only a property of the same name and kind may give its value: another kind's value has another
        // size and layout.
        ZObjectProperty* theirs = other.GetProperty(i);
        // When the two lists differ in order, the index gives an unrelated property, so the name
        // decides.
        if (!theirs || std::strcmp(theirs->GetName(), mine->GetName()) != 0)
            theirs = other.GetProperty(mine->GetName());
        if (!theirs || theirs->GetPropertyType() != mine->GetPropertyType())
            continue;
        *mine = *theirs;
        // Some values need follow-up work: a ZNode child list, for example, is checked for cycles
        // and reparented there.
        PropertyChanged(mine);
    }
    return *this;
}

bool ZObject::Save(ZFile* file)
{
    if (!file)
        return false;
    const char* descriptionName = m_Description ? m_Description->GetName() : "";
    bool ok = Write(file, "  Name = " + ZLuaQuoted(m_Name) + ",\n");
    // The write stands before "&& ok", so later lines are still written after a failure while the
    // result stays false.
    ok = Write(file, "  IsDescription = " + std::to_string(GetIsDescription()) + ",\n") && ok;
    ok = Write(file, "  Description = " + ZLuaQuoted(descriptionName) + ",\n") && ok;

    const long count = GetPropertiesCount();
    for (int i = 0; i < count; ++i) {
        ZObjectProperty* property = GetProperty(i);
        const ZTCLSID type = property->GetPropertyType();
        // Records count from 1: in a ZNode the property at index 1, "Origin", becomes prop_2 with
        // type 8.
        std::string line = "  prop_" + std::to_string(i + 1) + " = { " + ZLuaQuoted(property->GetName()) + ", " +
                           std::to_string(static_cast<int32_t>(type)) + ", ";
        if (ZIsCollectionType(type)) {
            line += "{";
            if (const auto* elements = static_cast<const ZObjectArray*>(property->GetPropertyValue())) {
                for (const ZObject* element : *elements) {
                    if (!element)
                        continue;
                    // A collection is saved as the names of its elements' descriptions, so values
                    // in which an element differs from its description are not written here.
                    const ZObject* description = element->m_Description ? element->m_Description : element;
                    line += ZLuaQuoted(description->GetName()) + ", ";
                }
            }
            line += "}},\n";
        } else {
            line += ZLuaQuoted(property->GetPropertyValueAsString().c_str()) + "},\n";
        }
        ok = Write(file, line) && ok;
    }
    return ok;
}

void ZObject::ApplyPropertyChanges(ZObject* source)
{
    if (!source || source == this)
        return;
    const long count = source->GetPropertiesCount();
    for (int i = 0; i < count; ++i) {
        ZObjectProperty* theirs = source->GetProperty(i);
        ZObjectProperty* mine = GetProperty(theirs->GetName());
        void* value = theirs->GetPropertyValue();
        if (!mine || !value || !SameKind(theirs->GetPropertyType(), mine->GetPropertyType()))
            continue;
        switch (theirs->GetPropertyType()) {
        case 1:
        case 2: {
            int32_t number = 0;
            std::memcpy(&number, value, sizeof(number));
            // Zero counts as "not set": a source value of 0 leaves a 5 here as it is, so this
            // method cannot bring a value to zero.
            if (number != 0)
                mine->SetPropertyValue(&number);
            break;
        }
        case 3: {
            float number = 0.0f;
            std::memcpy(&number, value, sizeof(number));
            if (number != 0.0f)
                mine->SetPropertyValue(&number);
            break;
        }
        case 8: {
            ZVector3 vector;
            std::memcpy(static_cast<void*>(&vector), value, sizeof(vector));
            if (vector.LengthSquared() != 0.0f)
                mine->SetPropertyValue(&vector);
            break;
        }
        default:
            break;
        }
    }
}

long ZObject::AddRef()
{
    return ++m_RefCount;
}

long ZObject::Release()
{
    assert(m_RefCount > 0 && "Release on an object without references");
    // The count is not atomic, so references must not be changed from several threads at once.
    // After the delete no member may be read, hence the literal 0.
    if (--m_RefCount == 0) {
        delete this;
        return 0;
    }
    return m_RefCount;
}

void ZObject::SetDescription(ZObject* d)
{
    if (!d)
        return;
    if (d != this)
        operator=(*d);
    // Must follow operator=, which can overwrite m_Description with d's own description. The
    // pointer is set even when the class ids differ and no values were taken.
    m_Description = GetIsDescription() ? this : d;
}

void ZObject::AdoptDescription(ZObject* d)
{
    if (!d)
        return;
    SetDescription(d);
    if (d == this) {
        // This may delete the object, so no member is touched afterwards.
        Release();
        return;
    }
    ZObject* earlier = m_AdoptedDescription;
    m_AdoptedDescription = d;
    // Released last, with the new reference stored: adopting the same d twice holds two for a
    // moment and gives one back, leaving one.
    if (earlier)
        earlier->Release();
}

void ZObject::FlagEnable(uint32_t mask)
{
    // The timer restarts even when the bit was already set.
    if (mask & 2)
        m_ObjectTimer = 0.0f;
    m_Flags |= mask;
}

void ZObject::FlagDisable(uint32_t mask)
{
    m_Flags &= ~mask;
}
