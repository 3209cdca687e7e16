#pragma once
// ZMESHCACHEENTRY: one loaded ".x" file in the plug-in's mesh cache (ZMeshCache): its model (frames,
// containers with their textures, animation sets), the master animation controller that every mesh object
// of the file clones, and the number of mesh objects using it.
#include "XAnimationController.h"
#include "XFileModel.h"

#include <cstdint>
#include <memory>
#include <string>

struct ZMESHCACHEENTRY
{
    std::string Name; // the file name as given to the importer (the key; case-sensitive)
    XFileModel Model; // the shared hierarchy; its frames hold the pose of the object drawing now
    std::unique_ptr<XAnimationController> Master; // every track off, time 0
    int32_t RefCount = 0;
    int32_t BoneCount = 0; // bones of the last skinned container read
};
