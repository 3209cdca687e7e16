/*
 * Animates and draws one object of a shared skinned model. Update records a time step; Render
 * spends it on the object's own controller, gets a pose for the controller's key, sets the
 * effect's frame-wide values and walks the frame tree down to single subset draws. The model and a
 * ring of recent poses belong to the cache entry and are shared, while tracks, clock and effect
 * belong to the object. Making a pose writes into the shared frames, so the drawing code reads
 * matrices copied into the pose instead.
 */
#include "ZMesh_XAnimLoader.h"

#include "ZMeshCache.h"
#include "ZWinTypes.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"
#include "render/ZShader.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "units/ZEntity.h"
#include "world/ZMap.h"
#include "world/ZMiniMap.h"

#include <algorithm>
#include <cmath>

namespace {
// The device call takes plain numbers: 4 is D3DPT_TRIANGLELIST, so three indices make one
// triangle.
constexpr long TriangleList = 4;
constexpr long IndexBytes16 = 2;

// These numbers go to ZShader::GetTechnique. The shadow variant of a technique is its number plus
// 2.
enum XTECHNIQUE : unsigned long
{
    XTECH_SKINNED = 0,
    XTECH_PLAIN = 1,
    XTECH_SKINNED_SHADOW = 2,
    XTECH_PLAIN_SHADOW = 3,
};

bool ShadowPass()
{
    return ZRenderDevice::ShadowMappingInProgress == 1;
}

// Follows scene, map and mini-map in turn; a missing link gives null, and SetFrameValues then
// leaves the fog parameter alone.
ZTexture* FogOfWarTexture()
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    ZMap* map = scene ? scene->GetMap() : nullptr;
    const ZMiniMap* miniMap = map ? map->GetMiniMap() : nullptr;
    return miniMap ? miniMap->GetFogTexture() : nullptr;
}
} // namespace

// The entry must already hold its Master, which is copied here. The set tables and the start state
// come first, then the layout of skinned vertices that MakePose writes by and DrawContainer reads
// by.
ZMesh_XAnimLoader::ZMesh_XAnimLoader(ZMESHCACHEENTRY* entry, ZMeshCache& cache, ZRenderDevice* device,
                                     const char* effect, long effectLength)
    : m_Model(&entry->Model)
    , m_Controller(*entry->Master)
    , m_Device(device)
    , m_CacheEntry(entry)
    , m_Cache(&cache)
{
    // Bounding volume: a box of half the hierarchy's radius around the mesh's own origin.
    const float r = m_Model->Radius * 0.5f;
    SetBoundVolume(new ZBoundAABB(ZVector3(-r, -r, -r), ZVector3(r, r, r)));

    // Without effect text both m_Shader and m_Effect stay null. Render tests m_Effect before it
    // calls anything that uses m_Shader.
    if (effect && effectLength > 0) {
        m_Shader = new ZShader();
        m_Shader->LoadFromMemory(effect, static_cast<int>(effectLength));
        m_Shader->Upload();
        m_Effect = m_Shader->GetHandle();
    }

    // Both tables grow together, so one position means the same set in each; a set with an empty
    // name still keeps its place.
    for (uint32_t i = 0; i < m_Controller.GetNumAnimationSets(); ++i) {
        m_SetIndices.push_back(static_cast<int32_t>(i));
        m_SetNames.push_back(m_Model->Sets[i].Name);
    }

    // Start state: the first set on track 0 at the weight the loader has always given it.
    const uint32_t sets = m_Controller.GetNumAnimationSets();
    // With four sets, track 0 starts at weight 0.25. Without sets no track is set up, which also
    // avoids a division by zero.
    if (sets > 0) {
        m_Controller.SetTrackAnimationSet(0, 0);
        m_Controller.SetTrackEnable(0, true);
        m_Controller.SetTrackWeight(0, 1.0f / static_cast<float>(sets));
        m_Controller.SetTrackSpeed(0, 1.0f);
    }
    m_Controller.ResetTime();
    m_Controller.AdvanceTime(0.0);

    // m_SkinnedOffset gets an entry for unskinned containers too, so a container index can be used
    // directly. Containers with 100 skinned, 30 unskinned and 50 skinned vertices get the offsets
    // 0, 100 and 100, and a pose holds 150 vertices. The palette is sized for the container with
    // the most bones.
    size_t bones = 0;
    for (const XMeshContainer& container : m_Model->Containers) {
        bones = std::max(bones, container.BoneNames.size());
        m_SkinnedOffset.push_back(m_SkinnedVertices);
        if (container.IsSkinned())
            for (const XSubset& subset : container.Subsets)
                m_SkinnedVertices += subset.Vertices.size();
    }
    m_Palette.resize(bones);
}

ZMesh_XAnimLoader::~ZMesh_XAnimLoader()
{
    // The entry may be gone after this call, so m_Model must not be used below it.
    m_Cache->Release(m_CacheEntry);
    if (m_Shader)
        m_Shader->Release();
}

uint32_t ZMesh_XAnimLoader::Update(float elapsed, ZMatrix4* parent)
{
    ZMesh::Update(elapsed, parent);
    // The step is assigned, not added up: of two Updates before a Render, the second one's step
    // counts. An elapsed time of 0.1 gives 0.066.
    m_TimeStep = elapsed * TimeScale;
    m_StepPending = true;
    return 0;
}

int ZMesh_XAnimLoader::GetAnimIndex(const char* name)
{
    if (!name)
        return -1;
    // Where two sets have the same name, the first one is found.
    for (size_t i = 0; i < m_SetNames.size(); ++i)
        if (!m_SetNames[i].empty() && m_SetNames[i] == name)
            return m_SetIndices[i];
    return -1;
}

// Tracks 0 and 1 swap roles on each call. The fade is keyed at m_AnimationTime, which Render moves
// by the same steps as the controller; if the two clocks drifted apart, the keys would fall at the
// wrong moment.
long ZMesh_XAnimLoader::TransAnimate(int index)
{
    if (index == -1)
        return 1;
    const double t = m_AnimationTime;
    const uint32_t next = m_CurrentTrack == 0 ? 1 : 0;
    m_Controller.SetTrackAnimationSet(next, index);
    // Events left from a fade still under way would act on the new one. The track now coming in
    // may, for instance, still have its own disable keyed.
    m_Controller.UnkeyAllTrackEvents(m_CurrentTrack);
    m_Controller.UnkeyAllTrackEvents(next);

    // With t = 10.0, the old track's speed and weight reach 0 at 10.25, and it is disabled at that
    // same time. Until then both tracks are enabled and blend.
    m_Controller.KeyTrackEnable(m_CurrentTrack, false, t + FadeTime);
    m_Controller.KeyTrackSpeed(m_CurrentTrack, 0.0f, t, FadeTime);
    m_Controller.KeyTrackWeight(m_CurrentTrack, 0.0f, t, FadeTime);

    m_Controller.SetTrackEnable(next, true);
    m_Controller.KeyTrackSpeed(next, 1.0f, t, FadeTime);
    m_Controller.KeyTrackWeight(next, 1.0f, t, FadeTime);
    m_Controller.SetTrackPosition(next, 0.0);
    m_CurrentTrack = next;
    return 0;
}

int32_t ZMesh_XAnimLoader::GetAnimationSetIndex(uint32_t position) const
{
    return position < m_SetIndices.size() ? m_SetIndices[position] : -1;
}

const char* ZMesh_XAnimLoader::GetAnimationSetName(uint32_t position) const
{
    if (position >= m_SetNames.size() || m_SetNames[position].empty())
        return nullptr;
    return m_SetNames[position].c_str();
}

// m_Shader must not be null. Render ensures this, since m_Effect is set only where a shader was
// made.
void ZMesh_XAnimLoader::SetFrameValues(const ZMatrix4& world)
{
    ZShader& shader = *m_Shader;
    ZRenderDriver* driver = GetRenderDriver();
    if (ZRenderDevice::ShadowMappingInProgress == 0 && driver && driver->IsShadowMappingUsable() == 1 &&
        ZRenderDevice::ShadowMap)
        shader.SetValue(ZSH_SHADOWTEXTURE, ZRenderDevice::ShadowMap->GetCustomData(), 0);
    const float blink[4] = {ZEntity::BlinkFactor, ZEntity::BlinkFactor, ZEntity::BlinkFactor, ZEntity::BlinkFactor};
    shader.SetValue(ZSH_BLINKFACTOR, blink, sizeof blink);
    if (ZTexture* fog = FogOfWarTexture(); fog && fog->GetCustomData())
        shader.SetValue(ZSH_FOGOFWAR, fog->GetCustomData(), 0);
    if (ZSun* sun = ZSunMorpher::GetSun()) {
        // Three floats: the fourth would be the next field of the sun.
        shader.SetValue(ZSH_LIGHTDIRECTION, static_cast<const float*>(*sun->GetDirectionPtr()), sizeof(ZVector3));
        shader.SetValue(ZSH_AMBIENT, sun->GetAmbientPtr(), 3 * sizeof(float));
        shader.SetValue(ZSH_SUNCOLOR, sun->GetDiffusePtr(), 3 * sizeof(float));
    }
    shader.SetValue(ZSH_VIEWIT, static_cast<const float*>(ZRenderDriver::ViewIT), sizeof(ZMatrix4));
    const float zBias[4] = {0.0f, 0.0f, 0.0f, ZRenderDriver::ZBias};
    shader.SetValue(ZSH_ZBIAS, zBias, sizeof zBias);
    // Products act from right to left: a vertex goes through world first, then through the shadow
    // matrices.
    const ZMatrix4 shadowViewProjection = ZRenderDriver::ShadowProjectionView * world;
    const ZMatrix4 textureMatrix = ZRenderDriver::ShadowBiasProjectionView * world;
    shader.SetValue(ZSH_SHADOWVIEWPROJECTION, static_cast<const float*>(shadowViewProjection), sizeof(ZMatrix4));
    shader.SetValue(ZSH_TEXTUREMATRIX, static_cast<const float*>(textureMatrix), sizeof(ZMatrix4));
    shader.SetValue(ZSH_VIEWPROJECTION, static_cast<const float*>(ZRenderDriver::ProjectionView), sizeof(ZMatrix4));
    shader.SetValue(ZSH_WORLDMATRIX, static_cast<const float*>(world), sizeof(ZMatrix4));
    // Without a configured shadow map there is no texel size to give.
    const unsigned long mapSize = ZavexGetShadowMapSize();
    // A map of 1024 gives 1/1024, about 0.00098.
    const float texel = mapSize ? 1.0f / static_cast<float>(mapSize) : 0.0f;
    const float shadowOffset[4] = {texel, texel, texel, texel};
    shader.SetValue(ZSH_SHADOWOFFSET, shadowOffset, sizeof shadowOffset);
}

long ZMesh_XAnimLoader::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    // Returns before the step is touched, so the step stays pending for a pass that draws.
    if (ZRenderDriver::RenderAlphaBlended)
        return 0;
    if (!device)
        device = m_Device;
    if (!device || !m_Effect)
        return E_FAIL;
    const ZMatrix4 world = parent ? *parent * m_Transformation : m_Transformation;

    // The first Render to get here after an Update uses up the step. The flag is cleared even when
    // the game is not playing, so time that passed in a pause is dropped and not caught up later.
    if (m_StepPending && Zavex::GetInstance().IsPlaying()) {
        m_AnimationTime += m_TimeStep;
        m_Controller.AdvanceTime(m_TimeStep);
    }
    m_StepPending = false;
    // Must follow the advance, because the pose key is read from the controller.
    const XSkinnedPose& pose = CurrentPose();

    device->SetEffect(m_Effect);
    SetFrameValues(world);

    // Depth first: a frame's containers, then its siblings, then its children.
    if (m_Model->Frames.empty())
        return 0;
    std::vector<int32_t>& stack = m_Stack;
    stack.assign(1, 0);
    while (!stack.empty()) {
        const XFrame& frame = m_Model->Frames[static_cast<size_t>(stack.back())];
        stack.pop_back();
        for (uint32_t c : frame.Containers)
            DrawContainer(device, c, pose, world);
        // The child is pushed before the sibling, so the sibling comes off the stack first. If
        // frame 0 has child 1, and frame 1 has sibling 2 and child 3, the order is 0, 1, 2, 3. A
        // negative index means no such link.
        if (frame.FirstChild >= 0)
            stack.push_back(frame.FirstChild);
        if (frame.Sibling >= 0)
            stack.push_back(frame.Sibling);
    }
    return 0;
}

const XSkinnedPose& ZMesh_XAnimLoader::CurrentPose()
{
    const XAnimationController::PoseKey key = m_Controller.GetPoseKey();
    if (m_Pose && m_Pose->Key == key)
        return *m_Pose;
    for (const std::shared_ptr<XSkinnedPose>& shared : m_CacheEntry->Poses) {
        if (shared && shared->Key == key) {
            m_Pose = shared;
            return *m_Pose;
        }
    }
    // A pose only this object still holds is made over; otherwise a new one.
    if (!m_Pose || m_Pose.use_count() > 1)
        m_Pose = std::make_shared<XSkinnedPose>();
    m_Pose->Key = key;
    MakePose(*m_Pose);
    // The entry's slots are reused in turn, slot 0 following slot PoseCapacity - 1. A pose pushed
    // out of its slot lives on while an object still holds it.
    m_CacheEntry->Poses[m_CacheEntry->NextPose] = m_Pose;
    m_CacheEntry->NextPose = (m_CacheEntry->NextPose + 1) % ZMESHCACHEENTRY::PoseCapacity;
    return *m_Pose;
}

void ZMesh_XAnimLoader::MakePose(XSkinnedPose& pose)
{
    // ApplyPose leaves its result in the shared frames, where the next object's pose overwrites
    // it, so the matrices are copied out at once.
    m_Controller.ApplyPose(*m_Model);
    pose.Combined.resize(m_Model->Frames.size());
    for (size_t f = 0; f < m_Model->Frames.size(); ++f)
        pose.Combined[f] = m_Model->Frames[f].Combined;
    pose.Vertices.resize(m_SkinnedVertices);
    for (size_t c = 0; c < m_Model->Containers.size(); ++c) {
        const XMeshContainer& container = m_Model->Containers[c];
        if (!container.IsSkinned())
            continue;
        // Each bone: its offset (model space to bone space), then its frame's combined matrix.
        for (size_t b = 0; b < container.BoneNames.size(); ++b) {
            const int32_t frame = container.BoneFrames[b];
            m_Palette[b] =
                frame >= 0 ? pose.Combined[static_cast<size_t>(frame)] * container.BoneOffsets[b] : ZMatrix4();
        }
        // Every container is skinned here, also one no frame draws (whose frame may not exist).
        const ZMatrix4 unweighted =
            container.Frame < pose.Combined.size() ? pose.Combined[container.Frame] : ZMatrix4();
        // out runs on through the container's subsets without a reset, which is the packing
        // DrawContainer steps through.
        ZVERTEXSTD* out = pose.Vertices.data() + m_SkinnedOffset[c];
        for (const XSubset& subset : container.Subsets) {
            const size_t count = subset.Vertices.size();
            for (size_t v = 0; v < count; ++v, ++out) {
                const ZVERTEXSTD& in = subset.Vertices[v];
                const XVertexSkin& skin = subset.Skin[v];
                ZVector3 position(0.0f, 0.0f, 0.0f);
                ZVector3 normal(0.0f, 0.0f, 0.0f);
                float total = 0.0f;
                for (int k = 0; k < XVertexSkin::MaxInfluences; ++k) {
                    const float w = skin.Weight[k];
                    // The weight is tested before the bone index is used, so a slot without weight
                    // needs no valid bone.
                    if (w == 0.0f)
                        continue;
                    const ZMatrix4& bone = m_Palette[skin.Bone[k]];
                    // Weights of 0.75 and 0.25 on positions with x = 4 and x = 8 give 3 + 2 = 5.
                    // The sum is not divided by total, which serves only to find vertices without
                    // any weight.
                    position += bone.TransformVector(in.position) * w;
                    normal += (bone * in.normal) * w;
                    total += w;
                }
                if (total == 0.0f) {
                    // A vertex no bone holds stays with the container's frame.
                    position = unweighted.TransformVector(in.position);
                    normal = unweighted * in.normal;
                }
                // Blending shortens normals: two perpendicular unit normals at weight 0.5 each
                // give a length of about 0.71. A zero normal is kept, as it cannot be scaled to
                // length 1.
                const float length = normal.Length();
                out->position = position;
                out->normal = length > 0.0f ? normal * (1.0f / length) : normal;
                out->uv = in.uv;
            }
        }
    }
}

void ZMesh_XAnimLoader::DrawContainer(ZRenderDevice* device, uint32_t index, const XSkinnedPose& pose,
                                      const ZMatrix4& world)
{
    const XMeshContainer& container = m_Model->Containers[index];
    const bool shadow = ShadowPass();
    if (!container.IsSkinned()) {
        // These vertices are still in their frame's space, so the frame's combined matrix acts
        // first and world second.
        const ZMatrix4 frameWorld = world * pose.Combined[container.Frame];
        for (const XSubset& subset : container.Subsets) {
            m_Shader->SetValue(ZSH_WORLDMATRIX, static_cast<const float*>(frameWorld), sizeof(ZMatrix4));
            Draw(device, subset, subset.Vertices.data(), shadow ? XTECH_PLAIN_SHADOW : XTECH_PLAIN);
        }
        return;
    }
    // If the first subset has 100 vertices, the second one's begin 100 further on; the step below
    // must match the order MakePose wrote in.
    const ZVERTEXSTD* vertices = pose.Vertices.data() + m_SkinnedOffset[index];
    for (const XSubset& subset : container.Subsets) {
        Draw(device, subset, vertices, shadow ? XTECH_SKINNED_SHADOW : XTECH_SKINNED);
        vertices += subset.Vertices.size();
    }
}

void ZMesh_XAnimLoader::Draw(ZRenderDevice* device, const XSubset& subset, const ZVERTEXSTD* vertices, int technique)
{
    if (subset.Indices.empty() || subset.Vertices.empty())
        return;
    if (subset.Texture && subset.Texture->GetCustomData())
        m_Shader->SetValue(ZSH_DIFFUSETEXTURE, subset.Texture->GetCustomData(), 0);
    device->SetTechnique(m_Effect, m_Shader->GetTechnique(static_cast<unsigned long>(technique)));
    // The subset is drawn once for each pass the effect reports; 36 indices make 12 triangles per
    // pass.
    const long passes = device->BeginEffect(m_Effect);
    for (long pass = 0; pass < passes; ++pass) {
        device->BeginPass(m_Effect, pass);
        device->DrawIndexedPrimitiveUP(TriangleList, static_cast<long>(subset.Vertices.size()),
                                       static_cast<long>(subset.Indices.size() / 3), vertices, sizeof(ZVERTEXSTD),
                                       subset.Indices.data(), IndexBytes16, ZMesh::VertexFormat);
    }
    device->EndEffect(m_Effect);
}
