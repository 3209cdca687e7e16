#pragma once
// ZMESHCACHEENTRY: one loaded ".x" file in the plug-in's mesh cache (ZMeshCache): its model (frames,
// containers with their textures, animation sets), the master animation controller that every mesh object
// of the file clones, the number of mesh objects using it and the poses drawn lately. Main thread only.
#include "XAnimationController.h"
#include "XFileModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One pose of a model as it is drawn: every frame's combined matrix and the skinned vertices of the skinned
// containers (their subsets one after another, containers in the model's order). Made once by the first
// object that draws in that pose and shared by every object of the model standing in the same pose.
struct XSkinnedPose
{
    XAnimationController::PoseKey Key;
    std::vector<ZMatrix4> Combined;
    std::vector<ZVERTEXSTD> Vertices;
};

struct ZMESHCACHEENTRY
{
    // Poses kept for sharing; the oldest made gives way to a new one.
    static constexpr size_t PoseCapacity = 8;

    std::string Name;                             // the file name as given to the importer (the key; case-sensitive)
    XFileModel Model;                             // the shared hierarchy; its frames hold the pose made last
    std::unique_ptr<XAnimationController> Master; // every track off, time 0
    int32_t RefCount = 0;
    int32_t BoneCount = 0;                             // bones of the last skinned container read
    std::shared_ptr<XSkinnedPose> Poses[PoseCapacity]; // the poses drawn lately, for any object to take
    size_t NextPose = 0;                               // the slot the next new pose takes
};
