#pragma once
// ZGeometryIO: a geometry plug-in's importer (and exporter) of level and mesh files, made by a descriptor of
// type ZPLUGIN_GEOMETRY_IO. The engine asks its importers in registration order: the first whose Detect
// accepts a file and whose Load succeeds wins; the engine deletes each importer after use. Declaration
// order is the slot order, binding for plug-ins; every operation but the destructor is the plug-in's.
#include "ZExport.h"

class ZFile;
class ZObject;
class ZRenderDevice;
class ZSceneManager;

class ZAVEX_API ZGeometryIO
{
public:
    ZGeometryIO() = default;
    ZGeometryIO(const ZGeometryIO&) = delete;
    ZGeometryIO& operator=(const ZGeometryIO&) = delete;

    /* 0 */ virtual ~ZGeometryIO();
    // 1 when this importer can read the named file.
    /* 1 */ virtual int Detect(const char* fileName) = 0;
    // 0 on success with the new object in *object (one reference, which the caller takes over and adds to
    // the scene); any other value is a failure.
    /* 2 */ virtual long Load(ZSceneManager* sceneManager, ZFile* file, ZRenderDevice* device, ZObject** object) = 0;
    /* 3 */ virtual long Save(ZSceneManager* sceneManager, ZFile* file) = 0;
};
