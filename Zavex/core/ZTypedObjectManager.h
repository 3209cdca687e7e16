#pragma once
// ZTypedObjectManager<T>: the object manager of one object class T (a ZObject-derived class with a default
// constructor and an assignment T& operator=(T&)). It adds to ZObjectManager what depends on the class:
// creating a T and copying one. Each class id's manager derives a final class from an instance of it and from
// ZSingleton of itself, overriding single operations where its class needs it.
//
// Every object it makes carries the manager's class id, so a copy (which goes through ZObject's assignment,
// and that copies only between objects of one class id) always takes the source's values.
#include "core/ZObject.h"
#include "core/ZObjectManager.h"

#include <new>

// A new T with the class id and one reference for the caller; null when the allocation fails. What every
// manager's CreateObject does, the typed ones and the specialised ones alike.
template <class T> T* ZCreateManagedObject(ZTCLSID classId)
{
    T* object = new (std::nothrow) T();
    if (object)
        object->SetClassID(classId);
    return object;
}

// The copy of a shared object (shader, texture, material): source itself with one more reference for the
// caller. Null for a null source or one of another class id.
inline ZObject* ZShareManagedObject(ZObject* source, ZTCLSID classId)
{
    if (!source || source->GetClassID() != classId)
        return nullptr;
    source->AddRef();
    return source;
}

template <class T> class ZTypedObjectManager : public ZObjectManager
{
public:
    using ZObjectManager::ZObjectManager;

    // A new T with the manager's class id and one reference for the caller; param is not used. Null when the
    // allocation fails.
    ZObject* CreateObject(unsigned long) override { return ZCreateManagedObject<T>(m_ClassID); }

    // A new object from CreateObject(0) that takes source's values through T's assignment; the name is not
    // used (the copy keeps its own default name). Null for a null source or a source that is not a T.
    ZObject* CloneObject(ZObject* source, const char*) override
    {
        T* from = dynamic_cast<T*>(source);
        if (!from)
            return nullptr;
        ZObject* created = CreateObject(0);
        T* copy = dynamic_cast<T*>(created);
        if (!copy) {
            if (created)
                created->Release();
            return nullptr;
        }
        *copy = *from;
        return copy;
    }
};
