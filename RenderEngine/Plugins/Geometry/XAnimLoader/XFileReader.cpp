/*
 * Turns the bytes of an ".x" file into an XFileModel in stages: header test, rewriting by
 * XFileCheck, parsing by Assimp, then a Builder that copies the scene into the model. The Builder
 * makes frames first, because meshes and animations refer to them by index, and finishes with the
 * bounding radius, which needs both frames and vertices. Each stage reports failure through the
 * same error string and stops the ones after it. The finished model holds copies, so it outlives
 * the Assimp scene.
 */
#include "XFileReader.h"

#include "XFileCheck.h"
#include "XFileModel.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {
// Frames deeper than this are refused (the hierarchy is walked with explicit stacks, but Assimp recurses).
constexpr uint32_t MaxDepth = 256;
// With 65536 vertices the highest index is 65535, the largest value a uint16_t holds, so the
// narrowing of indices in Subset loses nothing.
constexpr size_t MaxSubsetVertices = 65536;

bool Finite(float v)
{
    return std::isfinite(v);
}

bool Finite(const aiMatrix4x4& m)
{
    // Walks all sixteen elements from the first one, relying on aiMatrix4x4 storing them
    // contiguously.
    const float* f = &m.a1;
    for (int i = 0; i < 16; ++i)
        if (!Finite(f[i]))
            return false;
    return true;
}

bool Finite(const aiVector3D& v)
{
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// Assimp's matrices act on column vectors and are stored row by row; ZMatrix4 element 4k + r is row r,
// column k of the same matrix.
ZMatrix4 ToMatrix(const aiMatrix4x4& a)
{
    ZMatrix4 m;
    const float* f = &a.a1;
    // The translation shows the mapping: its x is at row 0, column 3, so f[3] goes to m[12], where
    // Decompose looks for it.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            m.m[4 * k + r] = f[4 * r + k];
    return m;
}

bool HasHeader(const void* data, size_t length)
{
    // The length test comes first so that the reads below stay inside the buffer. Only the magic
    // and the format tag in bytes 8 to 11 are compared; the other header bytes are not examined
    // here.
    if (length < 16)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (std::memcmp(bytes, "xof ", 4) != 0)
        return false;
    const std::string format(bytes + 8, 4);
    return format == "txt " || format == "bin " || format == "tzip" || format == "bzip";
}

XPLAYBACK_TYPE PlaybackFor(const std::string& name)
{
    // The prefix test is case-sensitive: "Idle2" loops, while "idle2" and a set without a name
    // play once.
    return name.compare(0, 4, "Move") == 0 || name.compare(0, 4, "Idle") == 0 ? XPLAY_LOOP : XPLAY_ONCE;
}

// Smooth normals from the triangles, for meshes whose file has none.
void ComputeNormals(XSubset& subset)
{
    // Normals are summed into the vertices below, so they have to start at zero.
    for (ZVERTEXSTD& v : subset.Vertices)
        v.normal = ZVector3(0.0f, 0.0f, 0.0f);
    for (size_t t = 0; t + 2 < subset.Indices.size(); t += 3) {
        ZVERTEXSTD& a = subset.Vertices[subset.Indices[t]];
        ZVERTEXSTD& b = subset.Vertices[subset.Indices[t + 1]];
        ZVERTEXSTD& c = subset.Vertices[subset.Indices[t + 2]];
        // The cross product is left unnormalised on purpose of weighting: its length is twice the
        // triangle's area, so large triangles pull a shared vertex's normal more than small ones.
        const ZVector3 n = (b.position - a.position).Cross(c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (ZVERTEXSTD& v : subset.Vertices) {
        const float length = v.normal.Length();
        // A vertex used by no triangle, or only by degenerate ones, keeps a zero normal instead of
        // being divided by zero.
        if (length > 0.0f)
            v.normal = v.normal * (1.0f / length);
    }
}

// Copies one Assimp scene into one model. It keeps references to both, so they must outlive it,
// and it expects an empty model because frame indices are counted from the model's current size.
class Builder
{
public:
    Builder(const aiScene& scene, XFileModel& model)
        : m_Scene(scene)
        , m_Model(model)
    {}

    // The && chain fixes the order and stops at the first failure. Meshes needs the node list from
    // Frames, bones and channels look frames up by name, and Bounds reads the finished containers.
    bool Build(std::string& error) { return Frames(error) && Meshes(error) && Animations(error) && Bounds(error); }

private:
    // Depth-first, parents before children; sibling and child links as the file nests them.
    bool Frames(std::string& error)
    {
        struct Item
        {
            const aiNode* Node;
            int32_t Parent;
            uint32_t Depth;
        };
        // The root starts with parent -1 and depth 0. An explicit stack replaces recursion, so
        // deep nesting costs heap memory and not call stack.
        std::vector<Item> stack{{m_Scene.mRootNode, -1, 0}};
        while (!stack.empty()) {
            const Item item = stack.back();
            stack.pop_back();
            // Depth 256 is still accepted and 257 is refused.
            if (item.Depth > MaxDepth) {
                error = "frames nested too deeply";
                return false;
            }
            if (!Finite(item.Node->mTransformation)) {
                error = "frame " + std::string(item.Node->mName.C_Str()) + " has a non-finite matrix";
                return false;
            }
            // The frame will land at this index, because nothing else is appended to Frames before
            // the push_back below.
            const int32_t index = static_cast<int32_t>(m_Model.Frames.size());
            XFrame frame;
            frame.Name = item.Node->mName.C_Str();
            frame.Bind = ToMatrix(item.Node->mTransformation);
            frame.Transformation = frame.Bind;
            XFileModel::Decompose(frame.Bind, frame.BindScale, frame.BindRotation, frame.BindPosition);
            frame.Parent = item.Parent;
            if (item.Parent >= 0) {
                // Append to the parent's child list (children keep the file's order).
                XFrame& parent = m_Model.Frames[static_cast<size_t>(item.Parent)];
                // Links are set before the new frame is pushed: push_back may reallocate Frames,
                // which would leave the parent reference dangling.
                if (parent.FirstChild < 0) {
                    parent.FirstChild = index;
                } else {
                    int32_t last = parent.FirstChild;
                    while (m_Model.Frames[static_cast<size_t>(last)].Sibling >= 0)
                        last = m_Model.Frames[static_cast<size_t>(last)].Sibling;
                    m_Model.Frames[static_cast<size_t>(last)].Sibling = index;
                }
            }
            m_Model.Frames.push_back(std::move(frame));
            m_Nodes.push_back(item.Node);
            // Children are pushed last to first so that the first one is popped next. A root with
            // children A and B, where A has a child C, gives the order root, A, C, B.
            for (unsigned i = item.Node->mNumChildren; i-- > 0;)
                stack.push_back({item.Node->mChildren[i], index, item.Depth + 1});
        }
        return true;
    }

    bool Meshes(std::string& error)
    {
        // Each frame that has meshes gets one container, and each of its meshes becomes a subset
        // of it.
        for (size_t f = 0; f < m_Nodes.size(); ++f) {
            const aiNode& node = *m_Nodes[f];
            if (node.mNumMeshes == 0)
                continue;
            XMeshContainer container;
            container.Frame = static_cast<uint32_t>(f);
            // Shared by all meshes of this frame, so a bone named by several of them gets a single
            // id within the container.
            std::map<std::string, uint16_t> bones;
            for (unsigned i = 0; i < node.mNumMeshes; ++i) {
                if (node.mMeshes[i] >= m_Scene.mNumMeshes) {
                    error = "a frame names a missing mesh";
                    return false;
                }
                if (!Subset(*m_Scene.mMeshes[node.mMeshes[i]], container, bones, error))
                    return false;
            }
            // The container's index is its position after the push below, so it must be taken
            // before the push.
            m_Model.Frames[f].Containers.push_back(static_cast<uint32_t>(m_Model.Containers.size()));
            m_Model.Containers.push_back(std::move(container));
        }
        return true;
    }

    bool Subset(const aiMesh& mesh, XMeshContainer& container, std::map<std::string, uint16_t>& bones,
                std::string& error)
    {
        const std::string name = mesh.mName.C_Str();
        // Checked before any allocation and before indices are cut down to 16 bits.
        if (mesh.mNumVertices > MaxSubsetVertices) {
            error = "mesh " + name + " has more than 65536 vertices in one material";
            return false;
        }
        XSubset subset;
        subset.Vertices.resize(mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            if (!Finite(mesh.mVertices[v]) || (mesh.mNormals && !Finite(mesh.mNormals[v]))) {
                error = "mesh " + name + " has a non-finite vertex";
                return false;
            }
            ZVERTEXSTD& out = subset.Vertices[v];
            out.position = ZVector3(mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z);
            if (mesh.mNormals)
                out.normal = ZVector3(mesh.mNormals[v].x, mesh.mNormals[v].y, mesh.mNormals[v].z);
            if (mesh.mTextureCoords[0])
                out.uv = ZVector2(mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y);
        }
        for (unsigned t = 0; t < mesh.mNumFaces; ++t) {
            const aiFace& face = mesh.mFaces[t];
            if (face.mNumIndices != 3)
                continue; // points and lines are not drawn
            for (int k = 0; k < 3; ++k) {
                // Must precede the cast: an index such as 65537 would otherwise wrap to 1 and pass
                // for a valid vertex.
                if (face.mIndices[k] >= mesh.mNumVertices) {
                    error = "mesh " + name + " has an index past its vertices";
                    return false;
                }
                subset.Indices.push_back(static_cast<uint16_t>(face.mIndices[k]));
            }
        }
        // Runs only after the index loop, because the normals come from the finished and
        // range-checked triangles.
        if (!mesh.mNormals)
            ComputeNormals(subset);
        // A material index out of range is no error; the subset keeps its default colour and no
        // texture.
        if (mesh.mMaterialIndex < m_Scene.mNumMaterials)
            Material(*m_Scene.mMaterials[mesh.mMaterialIndex], subset);

        if (mesh.mNumBones > 0) {
            subset.Skin.resize(mesh.mNumVertices);
            // Counts the influence slots already filled for each vertex, and so gives the next
            // free slot in its XVertexSkin.
            std::vector<uint8_t> used(mesh.mNumVertices, 0);
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiBone& bone = *mesh.mBones[b];
                if (!Finite(bone.mOffsetMatrix)) {
                    error = "bone " + std::string(bone.mName.C_Str()) + " has a non-finite offset";
                    return false;
                }
                const uint16_t id = BoneId(bone, container, bones, error);
                // The returned id cannot signal failure, since 0 is a valid bone, so the error
                // string is tested. This works only because error is empty on entry; Read clears
                // it.
                if (!error.empty())
                    return false;
                for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                    const aiVertexWeight& weight = bone.mWeights[w];
                    if (weight.mVertexId >= mesh.mNumVertices || !Finite(weight.mWeight)) {
                        error = "bone " + std::string(bone.mName.C_Str()) + " has a bad weight";
                        return false;
                    }
                    uint8_t& n = used[weight.mVertexId];
                    // The bound protects the fixed arrays of four. Influences are taken in bone
                    // order, so a fifth one is dropped whatever its weight.
                    if (n >= XVertexSkin::MaxInfluences)
                        continue; // Assimp keeps four; anything beyond is dropped
                    subset.Skin[weight.mVertexId].Bone[n] = id;
                    subset.Skin[weight.mVertexId].Weight[n] = weight.mWeight;
                    ++n;
                }
            }
            // Keeps the maximum over every subset of the container, since the value is not reset
            // per mesh.
            for (uint8_t n : used)
                container.Influences = std::max<uint32_t>(container.Influences, n);
        }
        container.Subsets.push_back(std::move(subset));
        return true;
    }

    // Gives the container-wide id of a bone, adding it on first sight. The offset matrix comes
    // from the first bone of that name; later ones reuse the id and their matrix is not read.
    uint16_t BoneId(const aiBone& bone, XMeshContainer& container, std::map<std::string, uint16_t>& bones,
                    std::string& error)
    {
        const std::string name = bone.mName.C_Str();
        const auto found = bones.find(name);
        if (found != bones.end())
            return found->second;
        // Ids run from 0 to 65534; the test keeps the cast to uint16_t below from wrapping.
        if (container.BoneNames.size() >= 0xFFFF) {
            error = "too many bones";
            return 0;
        }
        const auto id = static_cast<uint16_t>(container.BoneNames.size());
        bones.emplace(name, id);
        // The three lists are parallel and indexed by bone id, so they have to grow together.
        container.BoneNames.push_back(name);
        container.BoneOffsets.push_back(ToMatrix(bone.mOffsetMatrix));
        container.BoneFrames.push_back(m_Model.FindFrame(name));
        return id;
    }

    static void Material(const aiMaterial& material, XSubset& subset)
    {
        aiColor4D diffuse;
        // The colour is taken whole or not at all: one non-finite component leaves the subset's
        // default in place.
        if (material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS && std::isfinite(diffuse.r) &&
            std::isfinite(diffuse.g) && std::isfinite(diffuse.b) && std::isfinite(diffuse.a)) {
            subset.Diffuse[0] = diffuse.r;
            subset.Diffuse[1] = diffuse.g;
            subset.Diffuse[2] = diffuse.b;
            subset.Diffuse[3] = diffuse.a;
        }
        aiString texture;
        // Only the first diffuse texture is used; without one TextureFile stays empty.
        if (material.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
            subset.TextureFile = texture.C_Str();
    }

    bool Animations(std::string& error)
    {
        for (unsigned a = 0; a < m_Scene.mNumAnimations; ++a) {
            const aiAnimation& animation = *m_Scene.mAnimations[a];
            XAnimationSet set;
            set.Name = animation.mName.C_Str();
            set.Playback = PlaybackFor(set.Name);
            // Otherwise the default of 4800 stays, which also keeps the division for Period away
            // from zero.
            if (std::isfinite(animation.mTicksPerSecond) && animation.mTicksPerSecond > 0.0)
                set.TicksPerSecond = animation.mTicksPerSecond;
            // The latest key time over all three key lists of every channel kept. With the last
            // key at 9600 ticks and 4800 ticks per second, Period is 2 seconds; a set without keys
            // gets 0.
            double last = 0.0;
            for (unsigned c = 0; c < animation.mNumChannels; ++c) {
                const aiNodeAnim& channel = *animation.mChannels[c];
                const int32_t frame = m_Model.FindFrame(channel.mNodeName.C_Str());
                // The channel is skipped before its keys are read, so it cannot lengthen the
                // period either.
                if (frame < 0)
                    continue; // an animation of a frame the file lacks moves nothing
                XAnimationChannel out;
                out.Frame = static_cast<uint32_t>(frame);
                if (!Keys(channel.mPositionKeys, channel.mNumPositionKeys, out.Positions, last) ||
                    !Keys(channel.mScalingKeys, channel.mNumScalingKeys, out.Scales, last) ||
                    !Keys(channel.mRotationKeys, channel.mNumRotationKeys, out.Rotations, last)) {
                    error = "animation " + set.Name + " has a bad key";
                    return false;
                }
                set.Channels.push_back(std::move(out));
            }
            set.Period = last / set.TicksPerSecond;
            m_Model.Sets.push_back(std::move(set));
        }
        return true;
    }

    // Appends the keys, raises last to the latest time seen and sorts by time. Returns false on a
    // negative or non-finite time or a non-finite value; out may then be partly filled, and the
    // caller abandons the build.
    static bool Keys(const aiVectorKey* keys, unsigned count, std::vector<XVectorKey>& out, double& last)
    {
        for (unsigned k = 0; k < count; ++k) {
            if (!std::isfinite(keys[k].mTime) || keys[k].mTime < 0.0 || !Finite(keys[k].mValue))
                return false;
            out.push_back({keys[k].mTime, ZVector3(keys[k].mValue.x, keys[k].mValue.y, keys[k].mValue.z)});
            last = std::max(last, keys[k].mTime);
        }
        // The stable sort keeps keys of equal time in the file's order.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
        return true;
    }

    static bool Keys(const aiQuatKey* keys, unsigned count, std::vector<XRotationKey>& out, double& last)
    {
        for (unsigned k = 0; k < count; ++k) {
            const aiQuaternion& q = keys[k].mValue;
            if (!std::isfinite(keys[k].mTime) || keys[k].mTime < 0.0 || !Finite(q.w) || !Finite(q.x) || !Finite(q.y) ||
                !Finite(q.z))
                return false;
            XQuaternion value{q.w, q.x, q.y, q.z};
            const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
            // Rejects quaternions too short to give a direction. The second test is needed because
            // squaring large finite components can overflow to infinity.
            if (!(length > 1e-6f) || !std::isfinite(length))
                return false;
            value.w /= length;
            value.x /= length;
            value.y /= length;
            value.z /= length;
            out.push_back({keys[k].mTime, value});
            last = std::max(last, keys[k].mTime);
        }
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
        return true;
    }

    // The bind pose's bounding sphere (centre of the box around every vertex, farthest vertex).
    bool Bounds(std::string& error)
    {
        // The vertices of unskinned containers are placed with Combined, which no earlier step has
        // filled. It also means a freshly read model is handed over in its bind pose with valid
        // combined matrices.
        m_Model.ResetPose();
        m_Model.UpdateCombined();
        ZVector3 low(0.0f, 0.0f, 0.0f);
        ZVector3 high(0.0f, 0.0f, 0.0f);
        bool any = false;
        // The centre is known only after the whole box is, so the points are kept for a second
        // pass.
        std::vector<ZVector3> points;
        for (const XMeshContainer& container : m_Model.Containers) {
            const ZMatrix4& frame = m_Model.Frames[container.Frame].Combined;
            for (const XSubset& subset : container.Subsets)
                for (const ZVERTEXSTD& v : subset.Vertices) {
                    // Skinned vertices are given in the model's space; the others in their frame's.
                    const ZVector3 p = container.IsSkinned() ? v.position : frame.TransformVector(v.position);
                    points.push_back(p);
                    // The first point replaces the zero start values. For points at x = 10 and 14
                    // the centre is 12 and the radius 2; starting from the origin would give 7 and
                    // 7.
                    low = any ? ZVector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)) : p;
                    high = any ? ZVector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)) : p;
                    any = true;
                }
        }
        const ZVector3 centre = (low + high) * 0.5f;
        float radius = 0.0f;
        for (const ZVector3& p : points)
            radius = std::max(radius, (p - centre).Length());
        // Finite input can still overflow when matrices are multiplied or lengths squared, so an
        // infinite result is refused here. A model without vertices passes with radius 0.
        if (!std::isfinite(radius)) {
            error = "the model's size is not finite";
            return false;
        }
        m_Model.Radius = radius;
        return true;
    }

    const aiScene& m_Scene;
    XFileModel& m_Model;
    // The pointers belong to the scene and are only borrowed.
    std::vector<const aiNode*> m_Nodes; // parallel to the model's frames
};
} // namespace

bool XFileReader::Read(const void* data, size_t length, XFileModel& model, std::string& error)
{
    // Clearing both first means that every early return below leaves the model empty, and that
    // Subset can take a non-empty error as a failure.
    model = XFileModel();
    error.clear();
    if (!data || length == 0) {
        error = "empty file";
        return false;
    }
    if (!HasHeader(data, length)) {
        error = "not a DirectX file (no \"xof\" header with a known format)";
        return false;
    }
    // Assimp turns the file into its right-handed space; MakeLeftHanded and FlipWindingOrder turn it back,
    // so the model keeps the file's coordinates and winding.
    constexpr unsigned Steps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_LimitBoneWeights |
                               aiProcess_ValidateDataStructure | aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder;
    // Assimp reads only the checked text: its own parser trusts the file's counts and indices.
    std::string text;
    if (!XFileCheck::Rewrite(data, length, text, error))
        return false;
    // The importer owns the scene, so it has to stay alive until Build has finished.
    Assimp::Importer importer;
    // Data in memory has no file name, so the "x" hint tells Assimp which format to expect.
    const aiScene* scene = importer.ReadFileFromMemory(text.data(), text.size(), Steps, "x");
    if (!scene || !scene->mRootNode) {
        const char* reason = importer.GetErrorString();
        error = reason && *reason ? reason : "unreadable file";
        return false;
    }
    Builder builder(*scene, model);
    if (!builder.Build(error)) {
        // Build may fail halfway, with frames or containers already added; they are dropped so
        // that no partial model gets out.
        model = XFileModel();
        return false;
    }
    return true;
}
