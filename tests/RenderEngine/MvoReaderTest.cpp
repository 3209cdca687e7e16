// The ".mvo" reader plug-in, loaded by the facade's plug-in manager, under the engine's mesh factory: files
// written by the mesh writer tool load as written; hostile and truncated files are refused with a logged
// reason; the demo meshes of Data/ are what the tool writes.
#include "render/ZMesh.h"

#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/ScriptTestRoot.h"

#include "Tools/MvoWriter/MvoEncoder.h"
#include "api/Zavex.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZPluginManager.h"
#include "render/ZMaterial.h"
#include "render/ZMeshManager.h"
#include "scene/ZSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::RunIn;
using fixtures::TempFolder;

namespace {
namespace fs = std::filesystem;

const std::string Tool = std::string(ZAVEX_TEST_BIN_DIR) + "/MvoWriter";

// Each test gets a fresh engine with the reader plug-in loaded, a mesh folder of its own on the
// search path, and a "paint" material to refer to. The error log starts empty, so what a test
// finds in it comes from its own loads.
class MvoReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Copied into a folder of its own so that the manager, which is given a folder, finds this
        // plug-in and no other.
        fs::copy_file(fs::path(ZAVEX_TEST_PLUGIN_DIR) / "MvoReader.zp", m_Plugins / "MvoReader.zp");
        Zavex::DeleteInstance();
        Zavex::GetInstance().GetPluginManager()->LoadPlugins(m_Plugins.EnginePath().c_str());
        ZClassFarm::GetInstance().RegisterManager(ZMeshManager::GetInstancePtr());
        // One folder in two forms: m_Meshes is for writing files from the test, and m_MeshPath is
        // the engine's own spelling of it for the search path. The second is kept because TearDown
        // must remove exactly the path that was added.
        m_Meshes = fs::path(ScriptTestRoot()) / m_Rig.Folder() / "Meshes";
        fs::create_directories(m_Meshes);
        m_MeshPath = ZTPath(ZFileSystem::Root(), (m_Rig.Folder() + "\\Meshes").c_str(), ZFSP_MESHES).GetPath();
        ZFileSystem::GetInstance().AddPath(m_MeshPath.c_str(), ZFSP_MESHES);

        m_Rig.Write("Shaders", "Mesh20.fx", "float4x4 WorldViewProjection; technique Technique0 { pass P0 { } }");
        m_Rig.WriteTexture("paint.dds", 4, 4);
        // The material script names the texture and the shader written just above, so the three
        // files belong together: renaming one means changing the script too.
        m_Rig.Write("Materials", "paint.mat",
                    "local m = Z_CreateInstance(17, \"paint\")\n"
                    "Z_SetProperty(m, \"Diffuse texture\", 19, \"paint.dds\")\n"
                    "Z_SetProperty(m, \"Shader\", 18, \"Mesh\")\n"
                    "Loading_RetVal = m\n");
        ZSceneManager::GetInstance(); // the importers' scene; it reports the effect textures it lacks here
        m_Rig.ClearErrors();
    }

    void TearDown() override
    {
        ZMeshManager::DeleteInstance();
        ZSceneManager::DeleteInstance();
        Zavex::DeleteInstance();
        // The file system object is not deleted here, so the path has to be taken out by hand or
        // it would stay on the search list for later tests.
        ZFileSystem::GetInstance().RemovePath(m_MeshPath.c_str());
    }

    // Gives null when the factory finds no object or when the object is not a mesh. A mesh that
    // comes back holds a reference that the caller must release. The name works with or without
    // ".mvo".
    ZMesh* Load(const std::string& name)
    {
        return dynamic_cast<ZMesh*>(ZClassFarm::GetInstance().GetObjectA(ZMesh::ClassID, name.c_str()));
    }

    // Looks for the text anywhere inside a message, among those logged since the last ClearErrors.
    bool SawError(const std::string& text) const
    {
        for (const std::string& message : m_Rig.Errors())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    ResourceTestRig m_Rig;
    TempFolder m_Plugins;
    fs::path m_Meshes;
    std::string m_MeshPath;
};

TEST_F(MvoReaderTest, AModelWrittenByTheToolLoadsAsWritten)
{
    // A quad of four corners in OBJ's winding, with one normal and texture rows counted from the bottom.
    fixtures::WriteBytes(m_Plugins / "quad.obj", "# a quad\n"
                                                 "v 0 0 0\nv 2 0 0\nv 2 0 3\nv 0 1 3\n"
                                                 "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                 "vn 0 1 0\n"
                                                 "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
    std::string output;
    ASSERT_EQ(RunIn(m_Plugins.Path(), "'" + Tool + "' obj quad.obj '" + (m_Meshes / "quad.mvo").string() + "' paint",
                    &output),
              0)
        << output;

    ZMesh* mesh = Load("quad");
    ASSERT_NE(mesh, nullptr) << m_Rig.Errors().size();
    EXPECT_STREQ(mesh->GetName(), "quad");
    // Six corners welded to four vertices; each triangle turned to the engine's winding.
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    ASSERT_EQ(mesh->GetTriangleCount(), 2u);
    const std::vector<uint16_t> indices(mesh->GetIndices(), mesh->GetIndices() + 6);
    // The face 1 2 3 4 splits into corners (1, 2, 3) and (1, 3, 4); reversed, these are (3, 2, 1)
    // and (4, 3, 1). Vertices are numbered as they first appear, so corners 3, 2, 1, 4 become 0,
    // 1, 2, 3, which gives 0 1 2 and 3 0 2.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 0, 2}));
    struct Expected
    {
        ZVector3 position;
        float u, v;
    };
    // Listed in the welded order, corners 3, 2, 1, 4. Texture rows now count from the top, so v
    // becomes 1 - v: corner 3 had (1, 1) and reads (1, 0), corner 1 had (0, 0) and reads (0, 1).
    const Expected vertices[] = {{{2, 0, 3}, 1, 0}, {{2, 0, 0}, 1, 1}, {{0, 0, 0}, 0, 1}, {{0, 1, 3}, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        const ZVERTEXSTD& vertex = mesh->GetVertices()[i];
        EXPECT_EQ(vertex.position, vertices[i].position) << "vertex " << i;
        EXPECT_EQ(vertex.normal, ZVector3(0, 1, 0)) << "vertex " << i;
        EXPECT_EQ(vertex.uv.x, vertices[i].u) << "vertex " << i;
        EXPECT_EQ(vertex.uv.y, vertices[i].v) << "vertex " << i;
    }
    auto* box = dynamic_cast<ZBoundAABB*>(mesh->GetBoundingVolume());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CornerMin(false), ZVector3(0, 0, 0));
    // The height of 1 comes from the fourth corner alone, the only one off the ground.
    EXPECT_EQ(box->CornerMax(false), ZVector3(2, 1, 3));
    ASSERT_NE(mesh->GetMaterial(), nullptr);
    EXPECT_STREQ(mesh->GetMaterial()->GetName(), "paint");
    EXPECT_TRUE(mesh->IsUploaded());

    // The file is read once: the manager shares the mesh.
    ZMesh* again = Load("quad");
    EXPECT_EQ(again, mesh);
    // Both loads returned the same mesh but each took its own reference, so two releases are
    // needed.
    again->Release();
    mesh->Release();
    // The streamed front() is evaluated only when the check fails, which is when the list has an
    // entry.
    EXPECT_TRUE(m_Rig.Errors().empty()) << m_Rig.Errors().front();
}

TEST_F(MvoReaderTest, WithoutNormalsTheReaderComputesThem)
{
    mvo::MeshData data;
    data.Positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    data.Indices = {0, 1, 2};
    data.Flags = mvo::FlagFlip; // stored the other way round: the reader turns it back
    fixtures::WriteBytes(m_Meshes / "tri.mvo", mvo::Encode(data));
    ZMesh* mesh = Load("tri.mvo");
    ASSERT_NE(mesh, nullptr);
    // The stored order 0, 1, 2 comes out as 2, 1, 0.
    EXPECT_EQ(mesh->GetIndices()[0], 2u);
    // In the stored order the edges (1, 0, 0) and (0, 0, 1) have the cross product (0, -1, 0), the
    // normal expected here. The turned order 2, 1, 0 would give (0, 1, 0), so the direction
    // depends on which order and handedness the reader uses.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->GetVertices()[i].normal, ZVector3(0, -1, 0));
    EXPECT_EQ(mesh->GetMaterial(), nullptr);
    mesh->Release();
}

TEST_F(MvoReaderTest, HostileFilesAreRefusedWithTheReason)
{
    // A complete one-triangle mesh. The damaged cases below mostly start from it and spoil one
    // thing, so that the logged reason can be tied to that one change.
    mvo::MeshData good;
    good.Positions = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    good.Normals = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    good.UVs = {0, 0, 1, 0, 0, 1};
    good.Indices = {0, 1, 2};
    good.Material = "paint";
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        std::function<std::string()> bytes;
        const char* reason;
    };
    // Changes the mesh before encoding, so the file is well formed around the bad value.
    auto with = [good](const std::function<void(mvo::MeshData&)>& change) {
        mvo::MeshData data = good;
        change(data);
        return mvo::Encode(data);
    };
    // Overwrites bytes in the finished file without changing its length, for header values set
    // apart from the data that follows. The byte offset must match the file layout.
    auto patched = [good](size_t offset, const std::string& bytes) {
        std::string file = mvo::Encode(good);
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    const std::string ffff("\xFF\xFF\xFF\xFF", 4);
    // Offsets 8, 12, 16 and 20 hit the version, vertex count, triangle count and flags; the header
    // ends at 24, and 28 is the size of the first chunk. Strings with zero bytes carry an explicit
    // length, as they would otherwise end at the first zero. Dropping one of nine position floats
    // leaves 8 * 4 = 32 bytes, and index 3 is one past the last of three vertices.
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "Can't open mesh file empty.mvo"},
        {"short", [] { return std::string("MVOH"); }, "too short"},
        {"text", [] { return std::string("solid cube\nfacet normal 0 0 1\n"); }, "no \"MVOH\""},
        {"version2", [&] { return patched(8, std::string("\x02\0\0\0", 4)); }, "version 2"},
        {"novertices", [&] { return patched(12, std::string(4, '\0')); }, "vertex count 0"},
        {"hugevertexcount", [&] { return patched(12, ffff); }, "vertex count 4294967295"},
        {"hugetrianglecount", [&] { return patched(16, ffff); }, "triangle count 4294967295"},
        {"unknownflag", [&] { return patched(20, std::string("\x04\0\0\0", 4)); }, "unknown flags"},
        {"chunkpastend", [&] { return patched(28, ffff); }, "runs past the end"},
        {"shortpositions", [&] { return with([](mvo::MeshData& d) { d.Positions.pop_back(); }); },
         "position chunk holds 32 bytes"},
        {"indexoutside", [&] { return with([](mvo::MeshData& d) { d.Indices[2] = 3; }); }, "index 3"},
        {"nanposition", [&] { return with([nan](mvo::MeshData& d) { d.Positions[4] = nan; }); }, "finite"},
        {"infiniteuv", [&] { return with([](mvo::MeshData& d) { d.UVs[1] = INFINITY; }); }, "finite"},
        {"controlinname", [&] { return with([](mvo::MeshData& d) { d.Material = "pa\nint"; }); }, "printable"},
        {"longname", [&] { return with([](mvo::MeshData& d) { d.Material = std::string(64, 'm'); }); }, "64 bytes"},
        {"twoheaders", [&] { return mvo::Encode(good) + mvo::Encode(good).substr(0, 24); }, "appears twice"},
        {"notriangles",
         [&] {
             // Only the tag changes; the chunk's size stays right, so the reader can step over it
             // and must then notice that no triangles came.
             std::string file = mvo::Encode(good);
             const size_t at = file.find("TRIS");
             file.replace(at, 4, "XXXX"); // an unknown chunk is skipped
             return file;
         },
         "no triangle chunk"},
        {"straybytes", [&] { return mvo::Encode(good) + "MAT"; }, "truncated chunk header"},
    };
    for (const Case& c : cases) {
        fixtures::WriteBytes(m_Meshes / (std::string(c.name) + ".mvo"), c.bytes());
        // Without this, a message left by the previous case could satisfy the checks for this one.
        m_Rig.ClearErrors();
        EXPECT_EQ(Load(c.name), nullptr) << c.name;
        EXPECT_TRUE(SawError(c.reason)) << c.name << ": " << (m_Rig.Errors().empty() ? "" : m_Rig.Errors()[0]);
        // Two messages are expected per refusal: the reason, and the failed load with the
        // extension added to the bare name.
        EXPECT_TRUE(SawError(std::string("Can't load mesh : ") + c.name + ".mvo")) << c.name;
    }

    // Every cut of a file ending in its required triangle chunk is refused.
    mvo::MeshData bare = good;
    // Without a material name the triangle chunk comes last. With a material chunk after it, a cut
    // just before that chunk would leave a whole, loadable mesh.
    bare.Material.clear();
    const std::string whole = mvo::Encode(bare);
    for (size_t length = 0; length < whole.size(); ++length) {
        fixtures::WriteBytes(m_Meshes / "cut.mvo", whole.substr(0, length));
        m_Rig.ClearErrors();
        EXPECT_EQ(Load("cut"), nullptr) << length << " bytes";
        // The two texts cover the two ways to fail: a file of 0 bytes is reported as one that
        // can't be opened, as in the "empty" case above, and a longer fragment as a bad mesh.
        EXPECT_TRUE(SawError("Bad mesh file cut.mvo") || SawError("Can't open mesh file cut.mvo")) << length;
    }
    // The complete file loads under the same name, so the cuts failed for their length alone and
    // the earlier failures left nothing behind for "cut".
    fixtures::WriteBytes(m_Meshes / "cut.mvo", whole);
    ZMesh* mesh = Load("cut");
    ASSERT_NE(mesh, nullptr);
    mesh->Release();
}

TEST_F(MvoReaderTest, TheDemoMeshesAreWhatTheToolWrites)
{
    TempFolder data;
    std::string output;
    ASSERT_EQ(RunIn(data.Path(), "'" + Tool + "' demo '" + data.Path().string() + "'", &output), 0) << output;
    const fs::path shipped = fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data" / "Meshes";
    size_t compared = 0;
    // The comparison is byte for byte, so a change to the tool or the encoder that alters its
    // output calls for new files in Data/Meshes.
    for (const auto& entry : fs::directory_iterator(data.Path() / "Meshes")) {
        const fs::path name = entry.path().filename();
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(shipped / name)) << name;
        ++compared;
    }
    // Keeps the test from passing on an empty folder, where the loop would compare nothing. Adding
    // a demo mesh to the tool means raising this number.
    EXPECT_EQ(compared, 4u);
}
} // namespace
