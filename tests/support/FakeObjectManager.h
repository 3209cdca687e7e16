#pragma once
// A small in-memory object manager for tests of object references and collections: it holds named objects of
// one class (made by a factory), hands them out with a reference through GetObject, and clones them through
// CreateObject plus the class's own assignment, as the engine's managers do. Nothing is ever loaded.
#include "core/ZClassFarm.h"
#include "core/ZObject.h"
#include "core/ZObjectManager.h"

#include <strings.h>
#include <functional>
#include <vector>

class FakeObjectManager : public ZObjectManager
{
public:
    using Factory = std::function<ZObject*()>;

    FakeObjectManager(ZTCLSID classId, Factory factory)
        : ZObjectManager(classId, false)
        , m_Factory(std::move(factory))
    {}
    ~FakeObjectManager() override { RemoveAllObjects(); }

    long UnloadAll() override { return RemoveAllObjects(); }
    long RemoveAllObjects() override
    {
        for (ZObject* object : m_Objects)
            object->Release();
        m_Objects.clear();
        return 1;
    }
    ZObject* CreateObject(unsigned long) override
    {
        ZObject* object = m_Factory();
        object->SetClassID(m_ClassID);
        return object;
    }
    ZObject* GetObject(const char* name) override
    {
        ++getCalls;
        for (ZObject* object : m_Objects) {
            if (strcasecmp(object->GetName(), name) == 0) {
                object->AddRef();
                return object;
            }
        }
        return nullptr;
    }
    ZObject* CloneObject(ZObject* source, const char*) override
    {
        if (!source)
            return nullptr;
        ++cloneCalls;
        ZObject* copy = CreateObject(0);
        *copy = *source;
        return copy;
    }

    // Makes and holds an object named name (the manager keeps the creation reference). Borrowed.
    ZObject* Add(const char* name, bool description = true)
    {
        ZObject* object = CreateObject(0);
        object->SetName(name);
        object->SetIsDescription(description ? 1 : 0);
        m_Objects.push_back(object);
        return object;
    }

    int getCalls = 0;
    int cloneCalls = 0;

private:
    Factory m_Factory;
    std::vector<ZObject*> m_Objects;
};

// Registers a fake manager with the class farm for the lifetime of the guard, then removes it and the farm.
class FarmGuard
{
public:
    explicit FarmGuard(FakeObjectManager& manager)
        : m_Manager(manager)
    {
        ZClassFarm::GetInstance().RegisterManager(&m_Manager);
    }
    ~FarmGuard()
    {
        ZClassFarm::GetInstance().ReleaseManager(&m_Manager);
        ZClassFarm::DeleteInstance();
    }
    FarmGuard(const FarmGuard&) = delete;
    FarmGuard& operator=(const FarmGuard&) = delete;

private:
    FakeObjectManager& m_Manager;
};
