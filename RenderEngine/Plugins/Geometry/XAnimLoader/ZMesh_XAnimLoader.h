#pragma once
// ZMesh_XAnimLoader: an animated, skinned ".x" model in the scene, made by the plug-in's importer. The model
// (frames, meshes, animation sets) is shared through the plug-in's mesh cache by every object of one file;
// each object has its own clone of the file's animation controller, its own effect and its own place in
// time, so every unit plays its own animation.
//
// Time: Update keeps the step (elapsed seconds x 0.66); the next Render advances the controller by it once,
// and only while the game is playing (the facade's playing status), so a mesh drawn in the shadow pass and
// in the scene pass still moves once per frame.
//
// Drawing: Render skips the alpha-blended pass, takes this object's pose (below), sets the effect's shared
// values and draws every mesh container depth first (a frame's containers, then its siblings, then its
// children). Skinned containers are skinned on the CPU (each vertex blended from up to four bones: bone
// offset, then the bone frame's combined matrix) and drawn with technique 0 (2 in the shadow pass) and
// WorldMatrix = the world matrix; the others with technique 1 (3) and WorldMatrix = the world matrix after
// the frame's combined matrix. Vertices go to the render device from memory as ZVERTEXSTD (format 0x45), one
// draw per subset.
//
// Poses: a pose (the frames' combined matrices and the skinned vertices, XSkinnedPose) depends only on the
// controller's pose key. The object keeps the pose it drew last and draws it again while its key is the
// same (the shadow pass and the scene pass of a frame, a paused game); otherwise it takes one of the poses
// the cache entry keeps for the file (another object in the same pose), or makes the pose (writing it into
// the shared frames) and offers it there.
//
// Without an effect (no "MultiAnimation" shader) or a device, Render draws nothing and returns E_FAIL.
// Main thread only.
#include "ZMESHCACHEENTRY.h"
#include "render/ZMesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZMeshCache;
class ZShader;

class ZMesh_XAnimLoader : public ZMesh
{
public:
    // Cross-fade time of TransAnimate, in seconds.
    static constexpr double FadeTime = 0.25;
    // Animation time per second of Update's elapsed time.
    static constexpr float TimeScale = 0.66f;

    // A mesh of the cache entry (whose user count the caller has already taken; the mesh gives it back to
    // cache when destroyed), with an effect made from effect (null or empty: no effect), on device.
    ZMesh_XAnimLoader(ZMESHCACHEENTRY* entry, ZMeshCache& cache, ZRenderDevice* device, const char* effect,
                      long effectLength);
    ZMesh_XAnimLoader(const ZMesh_XAnimLoader&) = delete;
    ZMesh_XAnimLoader& operator=(const ZMesh_XAnimLoader&) = delete;
    using ZMesh::operator=;

    /* 0 */ ~ZMesh_XAnimLoader() override;
    // Keeps elapsed x 0.66 as the step of the next Render; carries the update to the children. Returns 0.
    /* 3 */ uint32_t Update(float elapsed, ZMatrix4* parent) override;
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    /* 30 */ bool IsAnimMesh() const override { return true; }
    // The index of the set named exactly name (case-sensitive); -1 for none, a null name or a set without
    // a name.
    /* 45 */ int GetAnimIndex(const char* name) override;
    // -1: returns 1 and does nothing. Otherwise plays set index from its start on the other track, fading
    // the current track out and the new one in over FadeTime seconds; returns 0.
    /* 46 */ long TransAnimate(int index) override;

    uint32_t GetNumAnimationSets() const { return static_cast<uint32_t>(m_SetIndices.size()); }
    // The set index at a table position; -1 beyond the table.
    int32_t GetAnimationSetIndex(uint32_t position) const;
    // The set name at a table position; null beyond the table or for a set without a name. Borrowed.
    const char* GetAnimationSetName(uint32_t position) const;
    uint32_t GetCurrentTrack() const { return m_CurrentTrack; }
    float GetAnimationTime() const { return m_AnimationTime; }
    const XAnimationController& GetController() const { return m_Controller; }
    const ZMESHCACHEENTRY* GetCacheEntry() const { return m_CacheEntry; }

private:
    // The pose of the controller's key: the last one, a shared one, or made now.
    const XSkinnedPose& CurrentPose();
    void MakePose(XSkinnedPose& pose);
    void DrawContainer(ZRenderDevice* device, uint32_t index, const XSkinnedPose& pose, const ZMatrix4& world);
    void Draw(ZRenderDevice* device, const XSubset& subset, const ZVERTEXSTD* vertices, int technique);
    void SetFrameValues(const ZMatrix4& world);

    void* m_Effect = nullptr;    // the shader's effect, borrowed
    ZShader* m_Shader = nullptr; // one reference
    XFileModel* m_Model;         // the cache entry's
    XAnimationController m_Controller;
    ZRenderDevice* m_Device;
    uint32_t m_CurrentTrack = 0;
    float m_AnimationTime = 0.0f;
    float m_TimeStep = 0.0f;
    bool m_StepPending = false;
    ZMESHCACHEENTRY* m_CacheEntry;
    ZMeshCache* m_Cache;
    std::vector<int32_t> m_SetIndices;
    std::vector<std::string> m_SetNames;

    std::shared_ptr<XSkinnedPose> m_Pose; // the pose drawn last, or null
    std::vector<size_t> m_SkinnedOffset;  // per container: where its subsets' vertices begin in a pose
    size_t m_SkinnedVertices = 0;         // skinned vertices of a pose
    // Drawing scratch, sized once: the bones' matrices.
    std::vector<ZMatrix4> m_Palette;
    std::vector<int32_t> m_Stack;
};
