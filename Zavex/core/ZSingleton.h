#pragma once
// ZSingleton<T>: one lazily created, explicitly deleted instance of T behind the static pointer `Instance`.
// T derives from ZSingleton<T>; T's destructor, however it runs, clears `Instance`. Not thread safe, and
// nothing guards use after DeleteInstance: the next GetInstance simply creates a new object.
// FindInstance is the look-up for code that must not bring the object into being: null when absent.
//
// Each instance pointer lives in libZavex.so only. The template defines no generic `Instance`; every
// singleton class declares its specialisation after the class in its header:
//     template<> ZAVEX_API ZFileSystem* ZSingleton<ZFileSystem>::Instance;
// and defines it in its .cpp:
//     template<> ZAVEX_API ZFileSystem* ZSingleton<ZFileSystem>::Instance = nullptr;
#include "ZExport.h"

#include <new>

template <class T> class ZSingleton
{
public:
    // Creates the instance on first use; returns it (null only when the allocation failed). Borrowed.
    static T* Initiate()
    {
        if (!Instance)
            Instance = new (std::nothrow) T();
        return Instance;
    }
    static T& GetInstance() { return *Initiate(); }
    static T* GetInstancePtr() { return Initiate(); }
    // The instance if it exists; never creates it (null when absent). Borrowed.
    static T* FindInstance() { return Instance; }

    static void DeleteInstance()
    {
        if (Instance) {
            T* instance = Instance;
            delete instance;
            Instance = nullptr;
        }
    }

    ZSingleton& operator=(const ZSingleton&) { return *this; }

protected:
    ZSingleton() = default;
    ZSingleton(const ZSingleton&) = default;
    ~ZSingleton() { Instance = nullptr; }

    static T* Instance;
};
