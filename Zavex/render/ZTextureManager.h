#pragma once
// The texture manager (class id 19, "dds", search-path kind 5) and the engine-wide texture detail.
//
// Textures are found or loaded by name through ZClassFarm::GetObjectA(19, name); cloning gives the same
// texture with one more reference, so every user of a name shares one texture. Texture names never carry
// the detail suffix.
//
// Texture detail: level 0 "ul" shift 0, 1 "hi" shift 0, 2 "me" shift 1, 3 "lo" shift 2. The suffix is put
// in place of a name's last four characters (its extension) before ".dds": at level 2 grass.dds is read
// from grassme.dds when that file exists, else from grass.dds. The shift tells how many times detail files
// are halved against the full-size image. Before any level is set the suffix is empty and the shift 0; a
// level affects only textures loaded afterwards.
//
// Names: a name that could leave the search folders or does not fit an object name (64 characters) is
// refused; a name shorter than four characters has no extension to replace, so only the name itself is
// tried.
//
// ZTypedObjectManager<ZTexture> is specialised here: code that names it includes this header.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"
#include "render/ZTexture.h"

#include <string>

template <> class ZAVEX_API ZTypedObjectManager<ZTexture> : public ZObjectManager
{
public:
    using ZObjectManager::ZObjectManager;

    // Text of at most two letters put before ".dds" in detail file names.
    static char DetailSuffix[3];
    // How many times the detail files are halved against the full-size image.
    static int DetailShift;

    // Level 0 to 3 takes that row's suffix and shift; a higher level changes nothing. True in every case.
    static bool SetDetailLevel(unsigned long level);
    // The file name the detail level prefers for a texture name: the name with its last four characters
    // replaced by the suffix and ".dds". Empty when the name is shorter than four characters.
    static std::string DetailFileName(const char* name);

    // A new texture with one reference for the caller.
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // The same texture with one more reference (null for null or a non-texture).
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;
    // The texture factory: the detail variant first, then the name itself, read by the render device's
    // LoadTexture. The texture is named name. Null when no file object can be had or no texture came back
    // ("Can't find texture %s%s " to the error log).
    /* 6 */ ZObject* LoadObject(const char* name) override;
};

class ZAVEX_API ZTextureManager final : public ZTypedObjectManager<ZTexture>, public ZSingleton<ZTextureManager>
{
public:
    // The manager of table row 19; clears the detail suffix.
    ZTextureManager();
    ~ZTextureManager() override;
};

template <> ZAVEX_API ZTextureManager* ZSingleton<ZTextureManager>::Instance;
