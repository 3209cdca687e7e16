#pragma once
// ZSoundManager: the object manager of sounds, ZSound (class id 24, "sfx"). Sounds are made with no sample
// (kind none, no file, loop count 0); a sample is taken when the "Sample" property is set.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZSound;

class ZAVEX_API ZSoundManager final : public ZTypedObjectManager<ZSound>, public ZSingleton<ZSoundManager>
{
public:
    ZSoundManager();
    ~ZSoundManager() override;

    // A new sound that takes source's property values through ZObject's assignment (a sound has no
    // assignment of its own; the copy takes its own reference on the sample when "Sample" is set).
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;
};

template <> ZAVEX_API ZSoundManager* ZSingleton<ZSoundManager>::Instance;
