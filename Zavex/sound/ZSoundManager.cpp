/*
 * Sets up the sound manager from table row 24 and clones a sound by creating a fresh object and
 * assigning the source to it.
 */
#include "sound/ZSoundManager.h"

#include "sound/ZSound.h"
#include "core/ZObjectManagerTable.h"

template <> ZAVEX_API ZSoundManager* ZSingleton<ZSoundManager>::Instance = nullptr;

ZSoundManager::ZSoundManager()
    : ZTypedObjectManager<ZSound>(*ZFindObjectManagerRow(24))
{}

ZSoundManager::~ZSoundManager() = default;

ZObject* ZSoundManager::CloneObject(ZObject* source, const char*)
{
    // A null source, or one that is not a ZSound, is turned away before anything is created.
    if (!dynamic_cast<ZSound*>(source))
        return nullptr;
    ZObject* copy = CreateObject(0);
    if (copy)
        static_cast<ZObject&>(*copy) = *source;
    return copy;
}
