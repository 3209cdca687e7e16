// The animated-mesh plug-in: the module as the engine finds it, its importer under the engine's mesh
// factory (sharing one model per file, refusing bad files with the reason), the vertices it draws at given
// times against the bind pose and the animation keys, the cross-fade between two sets, and the reader on
// the demo soldier and on the .x models of Debian's assimp-testmodels; the structure check on damaged files
// and the text it writes against what Assimp reads from the original.
#include "support/FileFixtures.h"
#include "support/ResourceTestRig.h"
#include "support/ScriptTestRoot.h"

#include "XAnimationController.h"
#include "XFileCheck.h"
#include "ZAllocateHierarchy_XAnimLoader.h"
#include "XFileModel.h"
#include "XFileReader.h"
#include "ZMeshCache.h"
#include "ZD3DRecordingDevice.h"
#include "api/Zavex.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZGeometryIO.h"
#include "core/ZPlugin.h"
#include "core/ZPluginClassDesc.h"
#include "core/ZPluginManager.h"
#include "render/ZMesh.h"
#include "render/ZMeshManager.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "scene/ZSceneManager.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::RunIn;
using fixtures::TempFolder;

namespace {
namespace fs = std::filesystem;

const fs::path TestModels = "/usr/share/assimp/models/X";

// A body of one quad (x from -1 to 1, y from 0 to 4, z 0.5): the lower corners held by Root, the upper
// ones by Bone, which sits at (0, 2, 0). Ten ticks per second. Sets:
//   Walk: Bone moves from (0, 2, 0) to (1, 2, 0.5) in one second (position keys);
//   Fire: Bone turns from 0 to 90 degrees about z in two seconds (matrix keys);
//   Aim:  Bone held turned 90 degrees about z (one key).
const char* const RigModel = R"(xof 0303txt 0032
AnimTicksPerSecond {
 10;
}
Frame Root {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;
 }
 Frame Bone {
  FrameTransformMatrix {
   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,2.0,0.0,1.0;;
  }
 }
 Mesh Body {
  4;
  -1.0;0.0;0.5;,
  1.0;0.0;0.5;,
  1.0;4.0;0.5;,
  -1.0;4.0;0.5;;
  2;
  3;0,1,2;,
  3;0,2,3;;
  MeshMaterialList {
   1;
   2;
   0,
   0;;
   Material {
    0.5;0.5;0.5;1.0;;
    10.0;
    0.0;0.0;0.0;;
    0.0;0.0;0.0;;
    TextureFilename {
     "maps\\skin.bmp";
    }
   }
  }
  XSkinMeshHeader {
   2;
   2;
   2;
  }
  SkinWeights {
   "Root";
   2;
   0,
   1;
   1.0,
   1.0;
   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;
  }
  SkinWeights {
   "Bone";
   2;
   2,
   3;
   1.0,
   1.0;
   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,-2.0,0.0,1.0;;
  }
 }
}
AnimationSet Walk {
 Animation {
  {Bone}
  AnimationKey {
   2;
   2;
   0;3;0.0,2.0,0.0;;,
   10;3;1.0,2.0,0.5;;;
  }
 }
}
AnimationSet Fire {
 Animation {
  {Bone}
  AnimationKey {
   4;
   2;
   0;16;1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,2.0,0.0,1.0;;,
   20;16;0.0,1.0,0.0,0.0,-1.0,0.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,2.0,0.0,1.0;;;
  }
 }
}
AnimationSet Aim {
 Animation {
  {Bone}
  AnimationKey {
   4;
   1;
   0;16;0.0,1.0,0.0,0.0,-1.0,0.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,2.0,0.0,1.0;;;
  }
 }
}
)";

const char* const Effect = "float4x4 WorldMatrix; texture DiffuseTexture;\n"
                           "technique Technique0 { pass P0 { } }\ntechnique Technique1 { pass P0 { } }\n"
                           "technique Technique2 { pass P0 { } }\ntechnique Technique3 { pass P0 { } }\n";

using Pose = std::vector<ZVector3>;

// The quad's four corners: lower ones as in the file, upper ones turned by angle (radians) about z around
// the bone and moved with it to (0, 2, 0) + shift.
Pose RigPose(float angle, ZVector3 shift)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const auto upper = [&](float x) {
        const ZVector3 local(x, 2.0f, 0.5f);
        return ZVector3(c * local.x - s * local.y, s * local.x + c * local.y, local.z) + ZVector3(0, 2, 0) + shift;
    };
    return {ZVector3(-1, 0, 0.5f), ZVector3(1, 0, 0.5f), upper(1.0f), upper(-1.0f)};
}

bool Near(const ZVector3& a, const ZVector3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Every expected corner is among the drawn vertices and every drawn vertex is an expected corner.
testing::AssertionResult SamePose(const Pose& drawn, const Pose& expected)
{
    const auto describe = [](const Pose& pose) {
        std::string text;
        for (const ZVector3& p : pose)
            text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ") ";
        return text;
    };
    const auto covered = [](const Pose& a, const Pose& b) {
        return std::all_of(a.begin(), a.end(), [&](const ZVector3& p) {
            return std::any_of(b.begin(), b.end(), [&](const ZVector3& q) { return Near(p, q); });
        });
    };
    if (!drawn.empty() && covered(drawn, expected) && covered(expected, drawn))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "drawn " << describe(drawn) << "expected " << describe(expected);
}

class XAnimLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::copy_file(fs::path(ZAVEX_TEST_PLUGIN_DIR) / "XAnimLoader.zp", m_Plugins / "XAnimLoader.zp");
        Zavex::DeleteInstance();
        Zavex::GetInstance().GetPluginManager()->LoadPlugins(m_Plugins.EnginePath().c_str());
        ZClassFarm::GetInstance().RegisterManager(ZMeshManager::GetInstancePtr());
        m_Meshes = fs::path(ScriptTestRoot()) / m_Rig.Folder() / "Meshes";
        fs::create_directories(m_Meshes);
        m_MeshPath = ZTPath(ZFileSystem::Root(), (m_Rig.Folder() + "\\Meshes").c_str(), ZFSP_XMESHES).GetPath();
        ZFileSystem::GetInstance().AddPath(m_MeshPath.c_str(), ZFSP_XMESHES);
        m_Rig.Write("Shaders", "MultiAnimation20.fx", Effect);
        fs::create_directories(fs::path(ScriptTestRoot()) / m_Rig.Folder() / "Textures" / "Anim");
        m_Rig.WriteTexture("Anim/skin.DDS", 4, 4);
        fixtures::WriteBytes(m_Meshes / "rig.x", RigModel);
        ZSceneManager::GetInstance();
        Zavex::GetInstance().SetPlaying(true);
        ZRenderDriver::RenderAlphaBlended = false; // the opaque pass
        m_Rig.ClearErrors();
    }

    void TearDown() override
    {
        ZMeshManager::DeleteInstance();
        ZSceneManager::DeleteInstance();
        Zavex::DeleteInstance();
        ZFileSystem::GetInstance().RemovePath(m_MeshPath.c_str());
        ZRenderDevice::ShadowMappingInProgress = 0;
        ZRenderDriver::RenderAlphaBlended = false;
    }

    ZMesh* Load(const std::string& name)
    {
        return dynamic_cast<ZMesh*>(ZClassFarm::GetInstance().GetObjectA(ZMesh::ClassID, name.c_str()));
    }

    // The vertex positions of the mesh's draws in one Render.
    std::vector<Pose> Draw(ZMesh* mesh)
    {
        m_Rig.Raw().ClearRecords();
        EXPECT_EQ(mesh->Render(&m_Rig.Device(), nullptr), 0);
        std::vector<Pose> draws;
        for (const ZD3DDrawCall& draw : m_Rig.Raw().GetDraws()) {
            Pose pose;
            for (UINT i = 0; i < draw.VertexCount; ++i) {
                ZVector3 p;
                std::memcpy(&p, draw.Vertices.data() + static_cast<size_t>(i) * draw.Stride, sizeof p);
                pose.push_back(p);
            }
            draws.push_back(pose);
        }
        return draws;
    }

    // One frame of elapsed seconds (the plug-in plays 0.66 s of animation per second).
    Pose Frame(ZMesh* mesh, float animationSeconds)
    {
        mesh->Update(animationSeconds / 0.66f, nullptr);
        const std::vector<Pose> draws = Draw(mesh);
        EXPECT_EQ(draws.size(), 1u);
        return draws.size() == 1 ? draws[0] : Pose();
    }

    // An error-log message containing text since the last ClearErrors.
    bool SawError(const std::string& text) const
    {
        return std::any_of(m_Rig.Errors().begin(), m_Rig.Errors().end(),
                           [&](const std::string& message) { return message.find(text) != std::string::npos; });
    }

    ResourceTestRig m_Rig;
    TempFolder m_Plugins;
    fs::path m_Meshes;
    std::string m_MeshPath;
};

TEST_F(XAnimLoaderTest, TheModuleOffersOneImporterOfXFiles)
{
    void* module = dlopen((fs::path(ZAVEX_TEST_PLUGIN_DIR) / "XAnimLoader.zp").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<ZPluginFunction>(dlsym(module, ZPluginEntryName));
    ASSERT_NE(entry, nullptr);
    ZPlugin* plugin = nullptr;
    EXPECT_EQ(entry(&plugin), 0);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->PluginVersion(), 0x00010000u);
    EXPECT_EQ(plugin->ClassCount(), 1u);
    EXPECT_EQ(plugin->GetClassDesc(1), nullptr);
    ZPluginClassDesc* desc = plugin->GetClassDesc(0);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->PublicPlugin(), 1);
    EXPECT_EQ(desc->PluginType(), ZPLUGIN_GEOMETRY_IO);
    EXPECT_EQ(desc->PluginClassID(), 0xFD000009u);
    EXPECT_STREQ(desc->PluginName(), "X File Animation Geometry Import");
    EXPECT_EQ(desc->CreateDlg(nullptr), 0);
    void* made = nullptr;
    ASSERT_EQ(desc->Create(&made), 1);
    auto* importer = static_cast<ZGeometryIO*>(made);
    const struct
    {
        const char* Name;
        int Accepted;
    } names[] = {{"soldier.x", 1}, {"SOLDIER.X", 1},  {"a.b.x", 1}, {"soldier.", 1}, {"soldier", 1},
                 {"crate.mvo", 0}, {"name.x.mvo", 0}, {"a.xx", 0},  {"a.", 1}};
    for (const auto& name : names)
        EXPECT_EQ(importer->Detect(name.Name), name.Accepted) << name.Name;
    EXPECT_EQ(importer->Save(nullptr, nullptr), 0);
    delete importer;
    desc->Release();
    plugin->Release();
}

TEST_F(XAnimLoaderTest, TheBindPoseIsDrawnUntilTheGamePlays)
{
    ZMesh* mesh = Load("rig.x");
    ASSERT_NE(mesh, nullptr) << (m_Rig.Errors().empty() ? "" : m_Rig.Errors().front());
    EXPECT_TRUE(mesh->IsAnimMesh());
    EXPECT_TRUE(m_Rig.Errors().empty()) << m_Rig.Errors().front();
    EXPECT_TRUE(SamePose(Frame(mesh, 0.0f), RigPose(0, ZVector3())));

    // Paused: updates keep the pose and the time.
    Zavex::GetInstance().SetPlaying(false);
    EXPECT_TRUE(SamePose(Frame(mesh, 0.5f), RigPose(0, ZVector3())));
    EXPECT_TRUE(SamePose(Frame(mesh, 0.5f), RigPose(0, ZVector3())));
    Zavex::GetInstance().SetPlaying(true);

    // The first set plays on its own: half a second is half of Walk.
    EXPECT_TRUE(SamePose(Frame(mesh, 0.5f), RigPose(0, ZVector3(0.5f, 0, 0.25f))));
    // In the alpha pass nothing is drawn; the shadow pass and the scene pass of one frame move it once.
    ZRenderDriver::RenderAlphaBlended = true;
    EXPECT_TRUE(Draw(mesh).empty());
    ZRenderDriver::RenderAlphaBlended = false;
    mesh->Update(0.25f / 0.66f, nullptr);
    ZRenderDevice::ShadowMappingInProgress = 1;
    ASSERT_EQ(Draw(mesh).size(), 1u);
    ZRenderDevice::ShadowMappingInProgress = 0;
    const std::vector<Pose> scene = Draw(mesh);
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_TRUE(SamePose(scene[0], RigPose(0, ZVector3(0.75f, 0, 0.375f))));
    // Walk plays once: it holds its last key.
    EXPECT_TRUE(SamePose(Frame(mesh, 3.0f), RigPose(0, ZVector3(1, 0, 0.5f))));
    mesh->Release();
}

TEST_F(XAnimLoaderTest, AnimationsAreFoundByNameAndCrossFaded)
{
    ZMesh* mesh = Load("rig.x");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetAnimIndex("Walk"), 0);
    EXPECT_EQ(mesh->GetAnimIndex("Fire"), 1);
    EXPECT_EQ(mesh->GetAnimIndex("Aim"), 2);
    EXPECT_EQ(mesh->GetAnimIndex("fire"), -1);
    EXPECT_EQ(mesh->GetAnimIndex("Run"), -1);
    EXPECT_EQ(mesh->GetAnimIndex(nullptr), -1);
    EXPECT_EQ(mesh->TransAnimate(-1), 1);

    // Fire, faded in over a quarter of a second; then it turns the bone to 90 degrees in two seconds.
    EXPECT_EQ(mesh->TransAnimate(1), 0);
    Frame(mesh, 0.25f);
    EXPECT_TRUE(SamePose(Frame(mesh, 5.0f), RigPose(static_cast<float>(M_PI / 2), ZVector3())));

    // Walk again (to its end), then Aim: at the fade's midpoint both weigh one half, so the bone is turned
    // 45 degrees and moved halfway between Walk's last key and Aim's place.
    EXPECT_EQ(mesh->TransAnimate(0), 0);
    EXPECT_TRUE(SamePose(Frame(mesh, 3.0f), RigPose(0, ZVector3(1, 0, 0.5f))));
    EXPECT_EQ(mesh->TransAnimate(2), 0);
    const Pose mid = Frame(mesh, 0.125f);
    EXPECT_TRUE(SamePose(mid, RigPose(static_cast<float>(M_PI / 4), ZVector3(0.5f, 0, 0.25f))));
    // It lies strictly between the two poses.
    const Pose walkEnd = RigPose(0, ZVector3(1, 0, 0.5f));
    const Pose aim = RigPose(static_cast<float>(M_PI / 2), ZVector3());
    EXPECT_FALSE(SamePose(mid, walkEnd));
    EXPECT_FALSE(SamePose(mid, aim));
    EXPECT_TRUE(SamePose(Frame(mesh, 1.0f), aim));
    mesh->Release();
}

TEST_F(XAnimLoaderTest, ObjectsOfOneFileShareTheModelButNotThePose)
{
    ZMesh* first = Load("rig.x");
    ASSERT_NE(first, nullptr);
    // The file is read once: spoiling it now does not stop a second object of the same name.
    fixtures::WriteBytes(m_Meshes / "rig.x", "xof 0303txt 0032\nFrame {");
    ZMesh* second = Load("rig.x");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    // Each object keeps its own animation: the second one turns, the first one walks.
    ASSERT_EQ(second->TransAnimate(second->GetAnimIndex("Aim")), 0);
    Frame(second, 1.0f);
    EXPECT_TRUE(SamePose(Frame(first, 0.5f), RigPose(0, ZVector3(0.5f, 0, 0.25f))));
    Zavex::GetInstance().SetPlaying(false);
    EXPECT_TRUE(SamePose(Frame(second, 0.0f), RigPose(static_cast<float>(M_PI / 2), ZVector3())));
    EXPECT_TRUE(SamePose(Frame(first, 0.0f), RigPose(0, ZVector3(0.5f, 0, 0.25f))));

    // The same file under another case of its name is a model of its own (and is read again).
    EXPECT_EQ(Load("RIG.X"), nullptr);
    EXPECT_TRUE(SawError("Can't load mesh : RIG.X"));

    // When the last object goes, the model goes; the next load reads the (now spoilt) file again.
    first->Release();
    ZMesh* third = Load("rig.x");
    ASSERT_NE(third, nullptr);
    third->Release();
    second->Release();
    m_Rig.ClearErrors();
    EXPECT_EQ(Load("rig.x"), nullptr);
    EXPECT_FALSE(m_Rig.Errors().empty());
}

// Objects in one pose draw the same vertices, and an object that moves on to another pose leaves the pose it
// shared with another object as it was: the other one still draws it.
TEST_F(XAnimLoaderTest, ObjectsInOnePoseDrawItAlikeAndMovingOnLeavesTheSharedPoseAlone)
{
    ZMesh* first = Load("rig.x");
    ZMesh* second = Load("rig.x");
    ASSERT_TRUE(first && second);
    const Pose walked = RigPose(0, ZVector3(0.5f, 0, 0.25f));
    EXPECT_TRUE(SamePose(Frame(first, 0.5f), walked));
    EXPECT_TRUE(SamePose(Frame(second, 0.5f), walked));
    // Drawn again without a step (the scene pass after the shadow pass): the same pose.
    ZRenderDevice::ShadowMappingInProgress = 1;
    const std::vector<Pose> shadow = Draw(first);
    ZRenderDevice::ShadowMappingInProgress = 0;
    ASSERT_EQ(shadow.size(), 1u);
    EXPECT_TRUE(SamePose(shadow[0], walked));

    EXPECT_TRUE(SamePose(Frame(first, 0.25f), RigPose(0, ZVector3(0.75f, 0, 0.375f))));
    EXPECT_TRUE(SamePose(Frame(second, 0.0f), walked));
    // A third object catches up with the first one's new pose; the second keeps its own.
    ZMesh* third = Load("rig.x");
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(SamePose(Frame(third, 0.75f), RigPose(0, ZVector3(0.75f, 0, 0.375f))));
    EXPECT_TRUE(SamePose(Frame(second, 0.0f), walked));
    first->Release();
    second->Release();
    third->Release();
}

// The demo soldier's poses, played to their end: the height of the body above the ground and how far its
// parts reach ahead of the hips (the soldier faces -z), with its texture loaded.
TEST_F(XAnimLoaderTest, TheDemoSoldierStandsKneelsLiesAndFalls)
{
    fs::copy_file(fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data" / "Meshes" / "soldier.x", m_Meshes / "soldier.x");
    m_Rig.WriteTexture("Anim/soldier.DDS", 64, 64);
    ZMesh* mesh = Load("soldier.x");
    ASSERT_NE(mesh, nullptr);
    const auto extent = [](const Pose& pose) {
        float top = -1e9f, bottom = 1e9f, ahead = 1e9f;
        for (const ZVector3& p : pose) {
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
            ahead = std::min(ahead, p.z);
        }
        return std::array<float, 3>{top, bottom, ahead};
    };
    const struct
    {
        const char* Set;
        float TopLow, TopHigh; // the highest point of the body
        float AheadBelow;      // the farthest point ahead lies beyond this (z below it)
    } poses[] = {
        {"Idle01_Rifleman_Stand", 1.8f, 1.95f, 0.0f},
        {"Idle02_Rifleman_Stand", 1.8f, 1.95f, 0.0f},
        {"Idle01_Rifleman_Crouch", 1.3f, 1.5f, -0.4f},
        {"Shoot_Rifleman_Crouch", 1.3f, 1.6f, -0.4f},
        {"Move_Rifleman_Crouch", 1.3f, 1.75f, -0.3f},
        {"Operate", 1.2f, 1.5f, -0.4f},
        {"Idle01_Rifleman_Lay", 0.0f, 0.5f, -0.9f},
        {"Shoot_Rifleman_Lay", 0.0f, 0.5f, -0.9f},
        {"Move_Lay", 0.0f, 0.6f, -0.8f},
        {"Death01_Bullet_Stand", 0.0f, 0.5f, 1.0f},
        {"Death01_Explosion_Stand", 0.0f, 0.5f, 1.0f},
        {"Shoot_Rifleman_Stand", 1.8f, 1.95f, -0.4f},
        {"Bomb_Stand", 1.8f, 2.5f, -0.2f},
        {"Switch_Stand", 1.8f, 1.95f, 0.1f},
    };
    for (const auto& pose : poses) {
        const int index = mesh->GetAnimIndex(pose.Set);
        ASSERT_GE(index, 0) << pose.Set;
        mesh->TransAnimate(index);
        Frame(mesh, 0.3f);
        const auto [top, bottom, ahead] = extent(Frame(mesh, 3.0f));
        EXPECT_GE(top, pose.TopLow) << pose.Set;
        EXPECT_LE(top, pose.TopHigh) << pose.Set;
        EXPECT_GT(bottom, -0.15f) << pose.Set << ": nothing sinks into the ground";
        EXPECT_LT(ahead, pose.AheadBelow) << pose.Set;
    }
    EXPECT_FALSE(SawError("soldier")) << (m_Rig.Errors().empty() ? "" : m_Rig.Errors().front());
    mesh->Release();
}

TEST_F(XAnimLoaderTest, BadFilesAreRefusedWithTheReason)
{
    const std::string good = RigModel;
    const struct
    {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"empty.x", "", "empty.x"}, // the file layer does not open an empty file
        {"notx.x", "solid cube\nfacet normal 0 0 1\n", "not a DirectX file"},
        {"header.x", "xof 0303abc 0032\nFrame A {}", "not a DirectX file"},
        {"cut.x", good.substr(0, good.find("-1.0;4.0;0.5")), "Bad mesh file"},
        {"binary.x", std::string("xof 0303bin 0032") + std::string("\x1f\x00\x01\x00\xff\xff\xff\x7f", 8),
         "Bad mesh file"},
        {"nan.x", std::string(good).replace(good.find("0.0,2.0,0.0,1.0;;"), 17, "0.0,nan,0.0,1.0;;"), "Bad mesh file"},
    };
    for (const auto& c : cases) {
        fixtures::WriteBytes(m_Meshes / c.Name, c.Bytes);
        m_Rig.ClearErrors();
        ZMesh* mesh = Load(c.Name);
        EXPECT_EQ(mesh, nullptr) << c.Name;
        if (mesh)
            mesh->Release();
        EXPECT_TRUE(SawError(c.Reason)) << c.Name << ": " << (m_Rig.Errors().empty() ? "" : m_Rig.Errors()[0]);
    }
    EXPECT_EQ(Load("missing.x"), nullptr);
}

TEST_F(XAnimLoaderTest, WithoutTheEffectTheMeshLoadsAndDrawsNothing)
{
    fs::remove(fs::path(ScriptTestRoot()) / m_Rig.Folder() / "Shaders" / "MultiAnimation20.fx");
    ZMesh* mesh = Load("rig.x");
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(SawError("no effect MultiAnimation"));
    m_Rig.Raw().ClearRecords();
    EXPECT_NE(mesh->Render(&m_Rig.Device(), nullptr), 0);
    EXPECT_TRUE(m_Rig.Raw().GetDraws().empty());
    mesh->Release();
}

// ---- The reader on its own ------------------------------------------------------------------------------

XFileModel ReadModel(const fs::path& file)
{
    const std::string bytes = ReadBytes(file);
    XFileModel model;
    std::string error;
    EXPECT_TRUE(XFileReader::Read(bytes.data(), bytes.size(), model, error)) << file << ": " << error;
    return model;
}

TEST(XFileReaderTest, TheDemoSoldierHasItsSkeletonAndItsAnimations)
{
    const fs::path soldier = fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data" / "Meshes" / "soldier.x";
    const XFileModel model = ReadModel(soldier);
    EXPECT_EQ(model.BoneCount(), 9u);
    ASSERT_EQ(model.Containers.size(), 1u);
    EXPECT_EQ(model.Containers[0].Influences, 2u);
    EXPECT_EQ(model.Frames.size(), 10u);
    const struct
    {
        const char* Name;
        double Period;
        XPLAYBACK_TYPE Playback;
    } sets[] = {{"Idle01_Rifleman_Stand", 2.0, XPLAY_LOOP},
                {"Move_Rifleman_Stand", 1.0, XPLAY_LOOP},
                {"Shoot_Rifleman_Stand", 0.5, XPLAY_ONCE},
                {"Death01_Bullet_Stand", 1.5, XPLAY_ONCE},
                {"Idle02_Rifleman_Stand", 3.0, XPLAY_LOOP},
                {"Move_Rifleman_Crouch", 0.6, XPLAY_LOOP},
                {"Idle01_Rifleman_Crouch", 1.0, XPLAY_LOOP},
                {"Shoot_Rifleman_Crouch", 0.5, XPLAY_ONCE},
                {"Idle01_Rifleman_Lay", 1.0, XPLAY_LOOP},
                {"Move_Lay", 1.0, XPLAY_LOOP},
                {"Shoot_Rifleman_Lay", 0.5, XPLAY_ONCE},
                {"Bomb_Stand", 1.0, XPLAY_ONCE},
                {"Death01_Explosion_Stand", 1.2, XPLAY_ONCE},
                {"Switch_Stand", 0.6, XPLAY_ONCE},
                {"Idle02_Rifleman_Crouch", 3.0, XPLAY_LOOP},
                {"Death01_Bullet_Crouch", 1.5, XPLAY_ONCE},
                {"Operate", 1.0, XPLAY_ONCE}};
    ASSERT_EQ(model.Sets.size(), std::size(sets));
    for (size_t i = 0; i < std::size(sets); ++i) {
        EXPECT_EQ(model.Sets[i].Name, sets[i].Name);
        EXPECT_DOUBLE_EQ(model.Sets[i].Period, sets[i].Period) << sets[i].Name;
        EXPECT_EQ(model.Sets[i].Playback, sets[i].Playback) << sets[i].Name;
    }
    // Standing 1.87 m tall on the ground.
    float low = 1e9f, high = -1e9f;
    for (const XSubset& subset : model.Containers[0].Subsets)
        for (const ZVERTEXSTD& v : subset.Vertices) {
            low = std::min(low, v.position.y);
            high = std::max(high, v.position.y);
        }
    EXPECT_NEAR(low, 0.0f, 1e-5f);
    EXPECT_NEAR(high, 1.87f, 1e-5f);

    // Textured: one subset with the soldier's texture, coordinates inside the texture.
    ASSERT_EQ(model.Containers[0].Subsets.size(), 1u);
    EXPECT_EQ(model.Containers[0].Subsets[0].TextureFile, "soldier.dds");
    for (const ZVERTEXSTD& v : model.Containers[0].Subsets[0].Vertices) {
        EXPECT_TRUE(v.uv.x > 0.0f && v.uv.x < 1.0f && v.uv.y > 0.0f && v.uv.y < 1.0f);
    }

    // The tool writes the same file again.
    TempFolder folder;
    std::string output;
    ASSERT_EQ(RunIn(folder.Path(), "'" + std::string(ZAVEX_TEST_BIN_DIR) + "/XSoldierGen' soldier.x", &output), 0)
        << output;
    EXPECT_EQ(ReadBytes(folder.Path() / "soldier.x"), ReadBytes(soldier));
}

// The pose key of the demo soldier's controllers: equal where the pose is (the same set at the same point of
// its loop, a loop later, a track without weight or switched off), different where it is not.
TEST(XAnimationControllerTest, ThePoseKeyIsEqualExactlyWhereThePoseIs)
{
    const XFileModel model = ReadModel(fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data" / "Meshes" / "soldier.x");
    ASSERT_GE(model.Sets.size(), 2u);
    const double period = model.Sets[0].Period; // a looping idle
    const auto playing = [&](int32_t set, double position, float weight = 1.0f) {
        auto controller = std::make_unique<XAnimationController>(model);
        controller->SetTrackAnimationSet(0, set);
        controller->SetTrackEnable(0, true);
        controller->SetTrackWeight(0, weight);
        controller->SetTrackPosition(0, position);
        return controller;
    };
    const XAnimationController::PoseKey key = playing(0, 0.5)->GetPoseKey();
    EXPECT_TRUE(playing(0, 0.5)->GetPoseKey() == key);
    EXPECT_TRUE(playing(0, 0.5 + period)->GetPoseKey() == key) << "a loop later";
    auto offTrack = playing(0, 0.5);
    offTrack->SetTrackAnimationSet(1, 1);
    offTrack->SetTrackPosition(1, 0.3);
    EXPECT_TRUE(offTrack->GetPoseKey() == key) << "a second track switched off";
    offTrack->SetTrackEnable(1, true);
    offTrack->SetTrackWeight(1, 0.0f);
    EXPECT_TRUE(offTrack->GetPoseKey() == key) << "a second track without weight";
    offTrack->SetTrackWeight(1, 0.5f);
    EXPECT_FALSE(offTrack->GetPoseKey() == key) << "a second track blended in";
    EXPECT_FALSE(playing(0, 0.6)->GetPoseKey() == key) << "another time";
    EXPECT_FALSE(playing(1, 0.5)->GetPoseKey() == key) << "another set";
    EXPECT_FALSE(playing(0, 0.5, 0.5f)->GetPoseKey() == key) << "another weight";
}

TEST(XFileReaderTest, TheTestModelsOfAssimpLoad)
{
    if (!fs::exists(TestModels))
        GTEST_SKIP() << TestModels << " is missing (Debian package assimp-testmodels, see scripts/install-deps)";
    const struct
    {
        const char* File;
        uint32_t Bones;
        std::vector<std::string> Sets;
        std::vector<double> Periods;
    } models[] = {
        {"anim_test.x", 4, {"cylinder_test"}, {1.0}}, // text
        {"Testwuson.X", 37, {"Wuson_Run", "Wuson_Walk", "Wuson_Bind"}, {4640.0 / 4800, 3.6, 0.0}},
        {"test_cube_text.x", 1, {}, {}},
        {"test_cube_binary.x", 1, {}, {}},     // binary
        {"test_cube_compressed.x", 1, {}, {}}, // compressed
        {"kwxport_test_cubewithvcolors.x", 0, {}, {}},
    };
    for (const auto& m : models) {
        const XFileModel model = ReadModel(TestModels / m.File);
        EXPECT_EQ(model.BoneCount(), m.Bones) << m.File;
        ASSERT_EQ(model.Sets.size(), m.Sets.size()) << m.File;
        for (size_t i = 0; i < m.Sets.size(); ++i) {
            EXPECT_EQ(model.Sets[i].Name, m.Sets[i]) << m.File;
            EXPECT_NEAR(model.Sets[i].Period, m.Periods[i], 1e-9) << m.File;
        }
        EXPECT_FALSE(model.Containers.empty()) << m.File;
        EXPECT_GT(model.Radius, 0.0f) << m.File;
    }
    // Assimp's own broken sample is refused.
    const std::string empty = ReadBytes(TestModels.parent_path() / "invalid" / "empty.x");
    XFileModel model;
    std::string error;
    EXPECT_FALSE(XFileReader::Read(empty.data(), empty.size(), model, error));
    EXPECT_FALSE(error.empty());
}

// The numbers of a scene that the rewritten text must keep: nodes, meshes with their vertices, faces and
// bones, and animations with their channels and keys.
std::vector<double> SceneShape(const aiScene& scene)
{
    std::vector<double> shape;
    std::vector<const aiNode*> nodes{scene.mRootNode};
    size_t nodeCount = 0;
    while (!nodes.empty()) {
        const aiNode* node = nodes.back();
        nodes.pop_back();
        ++nodeCount;
        for (unsigned i = 0; i < node->mNumChildren; ++i)
            nodes.push_back(node->mChildren[i]);
    }
    shape.push_back(static_cast<double>(nodeCount));
    shape.push_back(scene.mNumMeshes);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        shape.insert(shape.end(), {static_cast<double>(mesh.mNumVertices), static_cast<double>(mesh.mNumFaces),
                                   static_cast<double>(mesh.mNumBones), mesh.mVertices[0].x,
                                   mesh.mVertices[mesh.mNumVertices - 1].z});
        if (mesh.mTextureCoords[0])
            shape.push_back(mesh.mTextureCoords[0][mesh.mNumVertices - 1].y);
    }
    shape.push_back(scene.mNumAnimations);
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        shape.push_back(scene.mAnimations[a]->mNumChannels);
        for (unsigned c = 0; c < scene.mAnimations[a]->mNumChannels; ++c)
            shape.push_back(scene.mAnimations[a]->mChannels[c]->mNumRotationKeys);
    }
    return shape;
}

TEST(XFileCheckTest, TheRewrittenTextReadsAsTheOriginalDoes)
{
    std::vector<fs::path> files{fs::path(ZAVEX_TEST_SOURCE_DIR) / "Data" / "Meshes" / "soldier.x"};
    for (const char* model : {"anim_test.x", "Testwuson.X", "test_cube_text.x", "test_cube_binary.x",
                              "test_cube_compressed.x", "kwxport_test_cubewithvcolors.x", "fromtruespace_bin32.x"})
        if (fs::exists(TestModels / model))
            files.push_back(TestModels / model);
    for (const fs::path& file : files) {
        const std::string bytes = ReadBytes(file);
        std::string text;
        std::string error;
        ASSERT_TRUE(XFileCheck::Rewrite(bytes.data(), bytes.size(), text, error)) << file << ": " << error;
        Assimp::Importer original;
        Assimp::Importer rewritten;
        const aiScene* a = original.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "x");
        const aiScene* b = rewritten.ReadFileFromMemory(text.data(), text.size(), 0, "x");
        ASSERT_TRUE(a && b) << file << ": " << original.GetErrorString() << rewritten.GetErrorString();
        EXPECT_EQ(SceneShape(*a), SceneShape(*b)) << file;
    }
    // The binary and the compressed cube are the same model.
    if (fs::exists(TestModels / "test_cube_compressed.x")) {
        std::string binary;
        std::string compressed;
        std::string error;
        const std::string b = ReadBytes(TestModels / "test_cube_binary.x");
        const std::string c = ReadBytes(TestModels / "test_cube_compressed.x");
        ASSERT_TRUE(XFileCheck::Rewrite(b.data(), b.size(), binary, error));
        ASSERT_TRUE(XFileCheck::Rewrite(c.data(), c.size(), compressed, error));
        EXPECT_EQ(binary, compressed);
    }
}

// A binary file: header, then tokens.
std::string Binary(std::initializer_list<uint32_t> words)
{
    std::string bytes = "xof 0303bin 0032";
    for (uint32_t w : words)
        bytes.append(reinterpret_cast<const char*>(&w), 2);
    return bytes;
}

TEST(XFileCheckTest, DamagedFilesAreRefusedWithTheReason)
{
    const std::string mesh = "xof 0303txt 0032\nMesh M {\n 3;\n 0;0;0;, 1;0;0;, 0;1;0;;\n 1;\n 3;0,1,2;;\n";
    std::string deep = "xof 0303txt 0032\n";
    for (int i = 0; i < 300; ++i)
        deep += "Frame {\n";
    const struct
    {
        const char* label;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"face without indices", "xof 0303txt 0032\nMesh M {\n 3;\n 0;0;0;, 1;0;0;, 0;1;0;;\n 1;\n 0;;\n}\n",
         "a face without indices"},
        {"index one past the end", "xof 0303txt 0032\nMesh M {\n 3;\n 0;0;0;, 1;0;0;, 0;1;0;;\n 1;\n 3;0,1,3;;\n}\n",
         "index past the end"},
        {"more vertices than the file", "xof 0303txt 0032\nMesh M {\n 4000000000;\n 0;0;0;;\n}\n",
         "longer than the file"},
        {"normal faces", mesh + "MeshNormals {\n 1;\n 0;0;1;;\n 0;\n}\n}\n", "normal face count"},
        {"normal index", mesh + "MeshNormals {\n 1;\n 0;0;1;;\n 1;\n 3;0,0,1;;\n}\n}\n", "index past the end"},
        {"material list", mesh + "MeshMaterialList {\n 1;\n 2;\n 0,0;;\n}\n}\n", "material list"},
        {"no material", mesh + "MeshMaterialList {\n 0;\n 1;\n 0;;\n}\n}\n", "face of material 0 in a list of 0"},
        {"coordinates", mesh + "MeshTextureCoords {\n 2;\n 0;0;, 1;1;;\n}\n}\n", "texture coordinates"},
        {"skin vertex", mesh + "SkinWeights {\n \"B\";\n 1;\n 3;\n 1.0;\n 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n}\n",
         "name a vertex past the end"},
        {"key values",
         "xof 0303txt 0032\nAnimationSet S {\n Animation {\n {F}\n AnimationKey {\n 0;\n 1;\n 0;3;1,0,0;;;\n }\n "
         "}\n}\n",
         "3 values where 4 belong"},
        {"key type", "xof 0303txt 0032\nAnimationSet S {\n Animation {\n AnimationKey {\n 7;\n 0;\n }\n }\n}\n",
         "unknown type 7"},
        {"negative time",
         "xof 0303txt 0032\nAnimationSet S {\n Animation {\n AnimationKey {\n 2;\n 1;\n -5;3;0,0,0;;;\n }\n }\n}\n",
         "whole number"},
        {"not finite",
         "xof 0303txt 0032\nFrame F {\n FrameTransformMatrix {\n 1e39,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n}\n",
         "not finite"},
        {"unclosed", "xof 0303txt 0032\nFrame F {\n Frame G {\n", "not closed"},
        {"nested deep", deep, "too deeply"},
        {"float size", "xof 0303txt 0016\n", "float size"},
        {"binary list", Binary({1, 4, 0, 'M' | 'e' << 8, 's' | 'h' << 8, 0x0a, 6, 0xFFFF, 0x7FFF}),
         "past the end of the file"},
        {"binary name", Binary({1, 0xFFFF, 0xFFFF}), "past the end of the file"},
        {"binary token", Binary({0x99}), "unknown binary token"},
        {"compressed block", std::string("xof 0303tzip0032") + std::string("\x10\0\0\0\x10\0\x09\0XX1234567", 17),
         "\"CK\""},
        {"compressed data",
         std::string("xof 0303tzip0032") + std::string("\x10\0\0\0\x10\0\x06\0CK\xff\xff\xff\xff", 14),
         "damaged compressed block"},
    };
    for (const auto& c : cases) {
        std::string text;
        std::string error;
        EXPECT_FALSE(XFileCheck::Rewrite(c.bytes.data(), c.bytes.size(), text, error)) << c.label;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
        // The reader refuses the same files, with the same reason.
        XFileModel model;
        std::string readError;
        EXPECT_FALSE(XFileReader::Read(c.bytes.data(), c.bytes.size(), model, readError)) << c.label;
        EXPECT_EQ(readError, error) << c.label;
    }
}

TEST(XFileCheckTest, PointsAndLinesAreLeftOutAndNamesStayReadable)
{
    // A mesh of a triangle, a line and a point; a binary frame whose name holds a blank and a brace.
    const std::string text = "xof 0303txt 0032\nMesh M {\n 3;\n 0;0;0;, 1;0;0;, 0;1;0;;\n 3;\n 3;0,1,2;, 2;0,1;, "
                             "1;2;;\n MeshMaterialList {\n 1;\n 3;\n 0,0,0;;\n Material {\n 1;1;1;1;;\n 0;\n 0;0;0;;\n "
                             "0;0;0;;\n }\n }\n}\n";
    XFileModel model;
    std::string error;
    ASSERT_TRUE(XFileReader::Read(text.data(), text.size(), model, error)) << error;
    ASSERT_EQ(model.Containers.size(), 1u);
    ASSERT_EQ(model.Containers[0].Subsets.size(), 1u);
    EXPECT_EQ(model.Containers[0].Subsets[0].Indices.size(), 3u);

    std::string binary = "xof 0303bin 0032";
    const auto word = [&](uint16_t w) { binary.append(reinterpret_cast<const char*>(&w), 2); };
    const auto dword = [&](uint32_t d) { binary.append(reinterpret_cast<const char*>(&d), 4); };
    word(1);
    dword(5);
    binary += "Frame";
    word(1);
    dword(4);
    binary += "a b{";
    word(0x0a);
    word(0x0b);
    std::string rewritten;
    ASSERT_TRUE(XFileCheck::Rewrite(binary.data(), binary.size(), rewritten, error)) << error;
    EXPECT_NE(rewritten.find("Frame a_b_ {"), std::string::npos) << rewritten;
    // A name written as a number stays that name.
    const std::string digits = "xof 0303txt 0032\nFrame 01 {\n Frame 2 {\n }\n}\n";
    ASSERT_TRUE(XFileCheck::Rewrite(digits.data(), digits.size(), rewritten, error)) << error;
    EXPECT_NE(rewritten.find("Frame 01 {\nFrame 2 {"), std::string::npos) << rewritten;
}

TEST(XFileReaderTest, TexturesAreLookedUpUnderAnim)
{
    const struct
    {
        const char* File;
        const char* Texture;
    } cases[] = {{"maps\\skin.bmp", "Anim\\skin.DDS"},
                 {"a/b/face.tga", "Anim\\face.DDS"},
                 {"plain", "Anim\\plain.DDS"},
                 {"two.dots.png", "Anim\\two.dots.DDS"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZAllocateHierarchy_XAnimLoader::TextureName(c.File), c.Texture) << c.File;
}
} // namespace
