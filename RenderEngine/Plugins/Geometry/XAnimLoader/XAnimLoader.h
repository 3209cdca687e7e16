#pragma once
// The plug-in's classes as the engine sees them: the module's plug-in object (ZPlugin_XAnimLoader) with its
// one class descriptor (ZPluginClassDesc_XAnimLoader), whose Create hands out the importer
// (ZGeometryIO_XAnimLoader). The module's entry, ZavexPluginFunction, makes the plug-in object.
//
// Detect looks at the name only: upper-cased, its extension is the text after the last "." among all
// characters but the last; an empty extension or "X" is accepted (so "a.b.x", "soldier." and "soldier"
// are, "crate.mvo" and "a.xx" are not).
//
// Load opens the caller's file (and closes it again), reads it into the module's mesh cache (or finds the
// file already there) and makes a mesh of it with the effect "MultiAnimation" from the class farm. A file
// that does not open, or whose bytes are not a readable model, is refused with E_FAIL, a null object and
// the reason in the error log. Without the effect the mesh is still made; it draws nothing (reported once
// per load). Save writes nothing and returns 0.
#include "core/ZGeometryIO.h"
#include "core/ZSingleClassPlugin.h"

#include <cstdint>

class ZGeometryIO_XAnimLoader : public ZGeometryIO
{
public:
    int Detect(const char* fileName) override;
    long Load(ZSceneManager* scene, ZFile* file, ZRenderDevice* device, ZObject** object) override;
    long Save(ZSceneManager* scene, ZFile* file) override;
};

// The module's plug-in object and its class descriptor: no state beyond the class id, version and name.
using ZPlugin_XAnimLoader = ZSingleClassPlugin<ZGeometryIO_XAnimLoader>;
using ZPluginClassDesc_XAnimLoader = ZPlugin_XAnimLoader::ClassDesc;

constexpr uint32_t XAnimLoaderClassID = 0xFD000009;
constexpr uint32_t XAnimLoaderVersion = 0x00010000; // 1.0
