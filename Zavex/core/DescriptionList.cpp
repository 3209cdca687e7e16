/*
 * Keeps borrowed ZObject pointers in singly linked records, with one flag saying whether the list
 * frees those records in bulk. A default-constructed list leaves the flag clear and a copy sets
 * it. Both ways of copying go through CopyElements, and DestroyList does nothing while the flag is
 * clear. The cursor starts null and is shared by all walks of a list, so GetFirst has to come
 * before GetNext.
 */
#include "core/DescriptionList.h"

#include "core/ZObject.h"

#include <cstring>
#include <new>

DescriptionList::DescriptionList()
    : m_Head(nullptr)
    , m_Cursor(nullptr)
    , m_OwnsElements(0)
{}

DescriptionList::DescriptionList(const DescriptionList& other)
    : DescriptionList()
{
    CopyElements(other);
}

DescriptionList& DescriptionList::operator=(const DescriptionList& other)
{
    if (&other != this) {
        // Records this list does not own belong to the list it copied them from.
        if (OwnsElements())
            DestroyList();
        m_Head = nullptr;
        m_Cursor = nullptr;
        CopyElements(other);
    }
    return *this;
}

DescriptionList::~DescriptionList()
{
    DestroyList();
}

void DescriptionList::CopyElements(const DescriptionList& other)
{
    // tail holds the address of the link to fill next, so A, B is copied as A, B, where repeated
    // AddElement calls would give B, A. m_Head must be null on entry, or an empty source would
    // leave the old chain in place.
    DescriptionListElement** tail = &m_Head;
    for (const DescriptionListElement* e = other.m_Head; e; e = e->Next) {
        // If an allocation fails, the copy keeps the elements made so far, still null-terminated.
        auto* copy = new (std::nothrow) DescriptionListElement{e->Description, nullptr};
        if (!copy)
            break;
        *tail = copy;
        tail = &copy->Next;
    }
    m_OwnsElements = 1;
}

DescriptionListElement* DescriptionList::GetFirst()
{
    m_Cursor = m_Head;
    return m_Cursor;
}

DescriptionListElement* DescriptionList::GetNext()
{
    if (m_Cursor)
        m_Cursor = m_Cursor->Next;
    return m_Cursor;
}

ZObject* DescriptionList::GetElement(const char* name, ZTCLSID classId) const
{
    if (!name)
        return nullptr;
    for (const DescriptionListElement* e = m_Head; e; e = e->Next) {
        if (e->Description && e->Description->GetClassID() == classId &&
            std::strcmp(e->Description->GetName(), name) == 0)
            return e->Description;
    }
    return nullptr;
}

bool DescriptionList::AddElement(ZObject* d)
{
    if (!d || GetElement(d->GetName(), d->GetClassID()))
        return false;
    auto* element = new (std::nothrow) DescriptionListElement{d, m_Head};
    if (!element)
        return false;
    m_Head = element;
    return true;
}

bool DescriptionList::RemoveElement(ZObject* d)
{
    // link addresses the pointer that leads to the element, m_Head or a Next field, so removing
    // the head needs no special case.
    for (DescriptionListElement** link = &m_Head; *link; link = &(*link)->Next) {
        if ((*link)->Description == d) {
            DescriptionListElement* element = *link;
            *link = element->Next;
            // The cursor must not point at a freed record; GetNext then returns null until
            // GetFirst restarts the walk.
            if (m_Cursor == element)
                m_Cursor = nullptr;
            delete element;
            return true;
        }
    }
    return false;
}

void DescriptionList::DestroyList()
{
    if (!OwnsElements())
        return;
    while (m_Head) {
        DescriptionListElement* element = m_Head;
        m_Head = element->Next;
        delete element;
    }
    m_Cursor = nullptr;
}

long DescriptionList::GetCount() const
{
    long count = 0;
    for (const DescriptionListElement* e = m_Head; e; e = e->Next)
        ++count;
    return count;
}
