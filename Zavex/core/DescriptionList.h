#pragma once
// DescriptionList: a singly linked list of description objects (objects whose is-description flag is set),
// newest first, with lookup by name and class id and a cursor for walking it. The list never frees or
// releases the description objects; when its owns flag is set, destroying it frees its element records.
// A copy (construction or assignment) gets element records of its own and owns them, so that no two lists
// ever free the same records.
#include "ZExport.h"
#include "core/ZTCLSID.h"

#include <cstdint>

class ZObject;

struct DescriptionListElement
{
    ZObject* Description;         // borrowed
    DescriptionListElement* Next; // null at the end
};

class ZAVEX_API DescriptionList
{
public:
    DescriptionList();
    DescriptionList(const DescriptionList& other);
    DescriptionList& operator=(const DescriptionList& other);
    ~DescriptionList(); // DestroyList

    // The head (the cursor moves there), then each following element; null at the end.
    DescriptionListElement* GetFirst();
    DescriptionListElement* GetNext();
    // The first description from the head whose name equals name exactly and whose class id is classId
    // (borrowed); null when none.
    ZObject* GetElement(const char* name, ZTCLSID classId) const;
    // Puts d at the head unless a description of d's name and class id is listed (or d is null). True when
    // it was added.
    bool AddElement(ZObject* d);
    // Unlinks and frees the first element that refers to d. True when there was one.
    bool RemoveElement(ZObject* d);
    // When the list owns its elements: frees every element record and leaves the list empty.
    void DestroyList();

    bool OwnsElements() const { return m_OwnsElements != 0; }
    void SetOwnsElements(bool owns) { m_OwnsElements = owns ? 1 : 0; }
    long GetCount() const;

private:
    void CopyElements(const DescriptionList& other);

    DescriptionListElement* m_Head;
    DescriptionListElement* m_Cursor;
    uint8_t m_OwnsElements;
};
