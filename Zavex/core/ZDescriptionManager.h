#pragma once
// ZDescriptionManager: a registry of description objects apart from the object managers, over a
// DescriptionList: lookup by name and class id, loading of a missing description through the class farm and
// extraction of all descriptions of one class. The engine itself makes none; it is offered to users of the
// library.
//
// The manager holds one reference on every listed description (descriptions normally sit in their class's
// object manager as well, so the manager never deletes one outright): adding takes a reference, removing and
// destroying the manager give it back. A copy lists the same descriptions with references of its own.
#include "ZExport.h"
#include "core/ZTCLSID.h"

class DescriptionList;
class ZObject;

class ZAVEX_API ZDescriptionManager
{
public:
    ZDescriptionManager();
    ZDescriptionManager(const ZDescriptionManager& other);
    ZDescriptionManager& operator=(const ZDescriptionManager& other);
    ~ZDescriptionManager(); // DestroyManager

    // Lists d (newest first) and takes a reference on it, unless a description of its name and class id is
    // listed already.
    void AddDescription(ZObject* d);
    // Unlists d and gives back the manager's reference; nothing when d is not listed.
    void RemoveDescription(ZObject* d);
    // The manager's list (borrowed).
    DescriptionList* GetAllDescriptions() const { return m_List; }
    // The listed description of that name and class id; when there is none, the one the class farm loads
    // (LoadObject), which is then listed. Borrowed; null when loading fails.
    ZObject* GetDescription(const char* name, ZTCLSID classId);
    // A new list (owning its element records) of every listed description of class classId, in the reverse
    // of the manager's order. The caller deletes it; the descriptions are not released by that.
    DescriptionList* GetDescriptionsByType(ZTCLSID classId) const;
    // Gives back the reference on every listed description and deletes the list.
    void DestroyManager();

private:
    void Copy(const ZDescriptionManager& other);

    DescriptionList* m_List;
};
