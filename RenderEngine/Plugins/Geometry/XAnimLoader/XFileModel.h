#pragma once
// XFileModel: one DirectX ".x" model as the plug-in keeps it: the frame hierarchy, its mesh containers
// (each split into one subset per material, with the skin of every vertex) and the animation sets. Loaded
// once per file (XFileReader) and shared by every mesh object of that file; the frames' transformation and
// combined matrices are the shared pose that each object rewrites just before it draws (main thread only).
//
// Coordinates are the file's own (a left-handed space, row-vector matrices); matrices are stored
// as ZMatrix4, whose memory image is that of the row-vector matrix. Frames are kept in depth-first order,
// so a parent always precedes its children; index 0 is the root.
#include "core/ZMatrix4.h"
#include "core/ZVector3.h"
#include "render/ZVERTEXSTD.h"

#include <cstdint>
#include <string>
#include <vector>

class ZTexture;

// A rotation as a unit quaternion (w, x, y, z) acting on column vectors.
struct XQuaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct XVectorKey
{
    double Time = 0.0; // ticks
    ZVector3 Value;
};

struct XRotationKey
{
    double Time = 0.0; // ticks
    XQuaternion Value;
};

// The keys of one frame in one animation set (each list sorted by time; an empty list leaves that part of
// the frame's bind transformation in place).
struct XAnimationChannel
{
    uint32_t Frame = 0;
    std::vector<XVectorKey> Scales;
    std::vector<XRotationKey> Rotations;
    std::vector<XVectorKey> Positions;
};

enum XPLAYBACK_TYPE : int32_t
{
    XPLAY_LOOP = 0,
    XPLAY_ONCE = 1,
    XPLAY_PINGPONG = 2,
};

struct XAnimationSet
{
    std::string Name; // empty for a set without a name
    double TicksPerSecond = 4800.0;
    double Period = 0.0; // seconds
    XPLAYBACK_TYPE Playback = XPLAY_LOOP;
    std::vector<XAnimationChannel> Channels;
};

// The bones acting on one vertex (at most four; unused entries have weight 0).
struct XVertexSkin
{
    static constexpr int MaxInfluences = 4;
    uint16_t Bone[MaxInfluences] = {};
    float Weight[MaxInfluences] = {};
};

struct XSubset
{
    std::vector<ZVERTEXSTD> Vertices; // bind pose, in the container frame's space
    std::vector<uint16_t> Indices;    // three per triangle
    std::vector<XVertexSkin> Skin;    // one per vertex in a skinned container, else empty
    float Diffuse[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    std::string TextureFile;     // as the file names it; empty without a texture
    ZTexture* Texture = nullptr; // one reference, held by the cache entry; null without a texture
};

struct XMeshContainer
{
    uint32_t Frame = 0;
    std::vector<XSubset> Subsets;
    std::vector<std::string> BoneNames;
    std::vector<ZMatrix4> BoneOffsets;
    std::vector<int32_t> BoneFrames; // the frame of each bone; -1 when no frame has its name (identity)
    uint32_t Influences = 0;         // the most bones acting on one vertex

    bool IsSkinned() const { return !BoneNames.empty(); }
};

struct XFrame
{
    std::string Name;
    ZMatrix4 Bind;                        // the transformation the file gives
    ZVector3 BindScale{1.0f, 1.0f, 1.0f}; // Bind taken apart: what a set that lacks a part keeps
    XQuaternion BindRotation;
    ZVector3 BindPosition;
    ZMatrix4 Transformation; // the current pose
    ZMatrix4 Combined;       // Transformation followed by every ancestor's
    int32_t Parent = -1;
    int32_t Sibling = -1;
    int32_t FirstChild = -1;
    std::vector<uint32_t> Containers;
};

class XFileModel
{
public:
    std::vector<XFrame> Frames;
    std::vector<XMeshContainer> Containers;
    std::vector<XAnimationSet> Sets;
    float Radius = 0.0f; // of the sphere around the bind pose

    // The frame of that name (case-sensitive), or -1.
    int32_t FindFrame(const std::string& name) const;
    // Combined matrices from the current transformations (parents first).
    void UpdateCombined();
    // Every frame back to the file's transformation.
    void ResetPose();
    // Scale, rotation and translation of a matrix without shear (M = T R S).
    static void Decompose(const ZMatrix4& m, ZVector3& scale, XQuaternion& rotation, ZVector3& position);
    // T R S as a matrix.
    static ZMatrix4 Compose(const ZVector3& scale, const XQuaternion& rotation, const ZVector3& position);

    // Total bones over the skinned containers.
    uint32_t BoneCount() const;
};
