/*
 * Tests materials from three sides: as plain objects with colours, texture slots and a shader, as
 * results of running Lua material files, and with the demo data. A test writes files into the
 * rig's folders and calls Load, which asks the class farm; the file's script builds the object and
 * leaves it in the global Loading_RetVal, from where the load takes it. The script state and the
 * file system are reached through globals, so what a test adds there can be seen outside it.
 * Reference counts are read through the return value of AddRef.
 */
#include "support/ResourceTestRig.h"
#include "support/ScriptTestRoot.h"

#include "ID3DXEffect.h"
#include "ZD3DRecordingDevice.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZObjectProperty.h"
#include "core/ZScript.h"
#include "render/ZMaterial.h"
#include "render/ZMaterialManager.h"
#include "render/ZShader.h"
#include "render/ZShaderManager.h"
#include "render/ZTexture.h"
#include "render/ZTextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {
const char* const Effect = "float3 Ambient; texture DiffuseTexture; technique Technique0 { pass P0 { } }";

// A material file written with the engine's script functions directly.
std::string MaterialFile(const std::string& name, const std::string& body)
{
    // Class 17 is the material, as DefaultsAndProperties checks. The body sees the new object as
    // the local m; an empty body leaves the material with its defaults.
    return "local m = Z_CreateInstance(17, \"" + name + "\")\n" + body + "Loading_RetVal = m\n";
}

// Each successful call gives the caller a reference to release, also when the material was already
// loaded. The static cast relies on the farm returning only materials for this class ID.
ZMaterial* Load(const char* name)
{
    return static_cast<ZMaterial*>(ZClassFarm::GetInstance().GetObjectA(ZMaterial::ClassID, name));
}

void ExpectColor(const ZColorRGB& expected, const ZColorRGB& actual)
{
    EXPECT_FLOAT_EQ(expected.r, actual.r);
    EXPECT_FLOAT_EQ(expected.g, actual.g);
    EXPECT_FLOAT_EQ(expected.b, actual.b);
}

// The global as the scripts see it, without tag methods; null for anything but an engine object.
void* LoadingRetVal()
{
    // lua_getglobal pushes one value and lua_pop takes it off again, so the stack is left as it
    // was found. The type check tells light userdata, the form engine objects have in the scripts,
    // from strings and nil.
    lua_State* L = ZScript::Script->GetState();
    lua_getglobal(L, "Loading_RetVal");
    void* value = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return value;
}

TEST(ZMaterialTest, DefaultsAndProperties)
{
    ZMaterial material;
    EXPECT_EQ(17u, material.GetClassID());
    for (ZCOLORSEMANTIC which : {ZCS_AMBIENT, ZCS_DIFFUSE, ZCS_SPECULAR})
        ExpectColor(ZColorRGB(1, 1, 1), material.GetColor(which));
    EXPECT_EQ(1.0f, material.GetSpecularExponent());
    for (int role = 0; role < ZTT_COUNT; ++role)
        EXPECT_EQ(nullptr, material.GetTexture(static_cast<ZTEXTURETYPE>(role)));
    EXPECT_EQ(nullptr, material.GetShader());

    // The names are compared letter by letter, spelling included, because material files address
    // properties by these strings. The types are the numbers the same files pass to Z_SetProperty:
    // 12 for a colour, 3 for the exponent, 19 for a texture and 18 for the shader.
    const struct
    {
        const char* name;
        ZTCLSID type;
    } properties[] = {
        {"Ambient", 12},
        {"Diffuse", 12},
        {"Specular", 12},
        {"Specular Exponent", 3},
        {"Diffuse texture", 19},
        {"Specular texture", 19},
        {"Gloss texture", 19},
        {"Alpha texture", 19},
        {"Iluminosity texture", 19},
        {"Opacity texture", 19},
        {"Filter texture", 19},
        {"Bump texture", 19},
        {"Lightmap texture", 19},
        {"Reflection texture", 19},
        {"Refraction texture", 19},
        {"Displacment texture", 19},
        {"Shader", 18},
    };
    ASSERT_EQ(18, material.GetPropertiesCount()); // "Object name" first
    for (int i = 0; i < 17; ++i) {
        // Index 0 is the object's name, so the table starts one further on: "Ambient" is property
        // 1 and "Shader" property 17.
        ZObjectProperty* property = material.GetProperty(i + 1);
        EXPECT_STREQ(properties[i].name, property->GetName());
        EXPECT_EQ(properties[i].type, property->GetPropertyType()) << properties[i].name;
    }

    material.SetProperty("Specular", "0.5 0.25 0");
    ExpectColor(ZColorRGB(0.5f, 0.25f, 0.0f), material.GetColor(ZCS_SPECULAR));
    material.SetColor(ZCS_AMBIENT, ZColorRGB(0.1f, 0.2f, 0.3f));
    ExpectColor(ZColorRGB(0.1f, 0.2f, 0.3f), material.GetColor(ZCS_AMBIENT));
    material.SetColor(static_cast<ZCOLORSEMANTIC>(5), ZColorRGB(0, 0, 0));
    ExpectColor(ZColorRGB(0, 0, 0), material.GetColor(static_cast<ZCOLORSEMANTIC>(5)));
    ExpectColor(ZColorRGB(1, 1, 1), material.GetColor(ZCS_DIFFUSE));
    material.SetSpecularExponent(8.0f);
    EXPECT_EQ("8.000000", material.GetPropertyValueAsString("Specular Exponent").substr(0, 8));
}

TEST(ZMaterialTest, SlotsHoldOneReferenceEach)
{
    ResourceTestRig rig;
    // Each new object starts with one reference, the test's own, given back at the end of the
    // test.
    auto* first = new ZTexture("first.dds");
    auto* second = new ZTexture("second.dds");
    auto* shader = new ZShader();
    {
        ZMaterial material;
        EXPECT_EQ(0, material.SetTexture(ZTT_DIFFUSE, first));
        EXPECT_EQ(0, material.SetTexture(ZTT_DIFFUSE, nullptr)); // keeps the previous texture
        EXPECT_EQ(first, material.GetTexture(ZTT_DIFFUSE));
        EXPECT_EQ(0, material.SetTexture(static_cast<ZTEXTURETYPE>(12), second)); // no such role
        EXPECT_EQ(0, material.SetShader(shader));
        EXPECT_EQ(0, material.SetShader(nullptr));
        EXPECT_EQ(shader, material.GetShader());
        // AddRef tells the count: ours and the material's, plus the probe's own.
        EXPECT_EQ(3, first->AddRef());
        first->Release();

        material.SetTexture(ZTT_DIFFUSE, second); // the replaced texture is given back
        EXPECT_EQ(2, first->AddRef());
        first->Release();
        material.SetTexture(ZTT_BUMP, second);

        ZMaterial copy(material); // a copy holds references of its own
        EXPECT_EQ(second, copy.GetTexture(ZTT_BUMP));
        EXPECT_EQ(6, second->AddRef()); // ours, two slots in each material, the probe
        second->Release();
    }
    // Two again, the test's and the probe's: the two materials gave back all four slot references,
    // and the refused role 12 never took one.
    EXPECT_EQ(2, second->AddRef());
    second->Release();
    EXPECT_EQ(2, shader->AddRef());
    shader->Release();
    first->Release();
    second->Release();
    shader->Release();
}

TEST(ZMaterialTest, MaterialFilesLoadTexturesAndShaderThroughTheFarm)
{
    ResourceTestRig rig;
    rig.WriteTexture("crate.dds", 8, 8);
    rig.Write("Shaders", "Mesh20.fx", Effect);
    rig.Write("Materials", "crate.mat",
              MaterialFile("crate", "Z_SetProperty(m, \"Diffuse texture\", 19, \"crate.dds\")\n"
                                    "Z_SetProperty(m, \"Shader\", 18, \"Mesh\")\n"));
    rig.Write("Materials", "box.mat",
              MaterialFile("box", "Z_SetProperty(m, \"Diffuse texture\", 19, \"crate.dds\")\n"
                                  "Z_SetProperty(m, \"Ambient\", 12, \"0.5 0.5 0.5\")\n"
                                  "Z_SetProperty(m, \"Specular Exponent\", 3, \"16\")\n"
                                  "Z_SetProperty(m, \"Shader\", 18, \"Mesh\")\n"));

    ZMaterial* crate = Load("crate");
    ASSERT_NE(nullptr, crate);
    EXPECT_STREQ("crate", crate->GetName());
    for (ZCOLORSEMANTIC which : {ZCS_AMBIENT, ZCS_DIFFUSE, ZCS_SPECULAR})
        ExpectColor(ZColorRGB(1, 1, 1), crate->GetColor(which));
    EXPECT_EQ(1.0f, crate->GetSpecularExponent());
    // Starts at 1 because slot 0, the diffuse one, is the only one the file fills.
    for (int role = 1; role < ZTT_COUNT; ++role)
        EXPECT_EQ(nullptr, crate->GetTexture(static_cast<ZTEXTURETYPE>(role)));

    ZTexture* texture = crate->GetTexture(ZTT_DIFFUSE);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(8ul, texture->GetWidth());
    ZShader* shader = crate->GetShader();
    ASSERT_NE(nullptr, shader);
    EXPECT_STREQ("Mesh", shader->GetName());

    // Users of a name share one material, and materials share textures and shaders.
    EXPECT_EQ(crate, Load("CRATE"));
    ZMaterial* box = Load("box");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(texture, box->GetTexture(ZTT_DIFFUSE));
    EXPECT_EQ(shader, box->GetShader());
    ExpectColor(ZColorRGB(0.5f, 0.5f, 0.5f), box->GetColor(ZCS_AMBIENT));
    EXPECT_EQ(16.0f, box->GetSpecularExponent());
    EXPECT_EQ(1ul, ZTextureManager::GetInstance().GetObjectCount());
    EXPECT_EQ(1ul, ZShaderManager::GetInstance().GetObjectCount());

    // A drawer binds the material's shader and texture to the effect and the device.
    rig.Device().SetEffect(shader->GetHandle());
    shader->SetValue(ZSH_DIFFUSETEXTURE, texture->GetCustomData(), 0);
    EXPECT_EQ(texture->GetCustomData(),
              static_cast<ID3DXEffect*>(shader->GetHandle())->GetRecordedTexture("DiffuseTexture"));
    rig.Raw().SetTexture(0, static_cast<IDirect3DBaseTexture9*>(box->GetTexture(ZTT_DIFFUSE)->GetCustomData()));
    EXPECT_EQ(texture->GetCustomData(), rig.Raw().GetState().Textures[0]);

    // Released twice because Load returned it twice, as "crate" and as "CRATE".
    crate->Release();
    crate->Release();
    box->Release();
}

TEST(ZMaterialTest, AStaleLoadingRetValIsNeverTaken)
{
    ResourceTestRig rig;
    // One file that works and four that fail: silent never sets the global, texture leaves an
    // object of another class, broken does not parse and text leaves a string. A fifth failing
    // name, missing, has no file at all.
    rig.Write("Materials", "good.mat", MaterialFile("good", ""));
    rig.Write("Materials", "silent.mat", "local nothing = 1\n");
    rig.Write("Materials", "texture.mat", "Loading_RetVal = Z_CreateInstance(19, \"sneaky.dds\")\n");
    rig.Write("Materials", "broken.mat", "Loading_RetVal = (\n");
    rig.Write("Materials", "text.mat", "Loading_RetVal = \"good\"\n");

    ZMaterial* good = Load("good");
    ASSERT_NE(nullptr, good);
    // An earlier load left an object in the global.
    ZavexScriptPushUserData(good);
    ZScript::Script->SetGlobal("Loading_RetVal");

    rig.ClearErrors();
    for (const char* name : {"silent", "texture", "broken", "text", "missing"}) {
        EXPECT_EQ(nullptr, Load(name)) << name;
        EXPECT_TRUE(rig.HasError("Can't load material : " + std::string(name) + ".mat")) << name;
        EXPECT_EQ(good, LoadingRetVal()) << name; // put back after the load
    }
    EXPECT_EQ(1ul, ZMaterialManager::GetInstance().GetObjectCount());
    // The path would lead back to good.mat, but a name that climbs out of its folder is refused.
    EXPECT_EQ(nullptr, Load("..\\Materials\\good"));
    good->Release();
}

TEST(ZMaterialTest, AMaterialAFileKeptFromAnEarlierRunIsRefused)
{
    // Object files share one script state: the second run finds the first run's material, freed since.
    ResourceTestRig rig;
    // The Lua global kept outlives the run. The first run makes the material; the second finds
    // kept set, makes nothing and returns the old address.
    rig.Write("Materials", "cached.mat",
              "if not kept then kept = Z_CreateInstance(17, \"cached\") end\nLoading_RetVal = kept\n");
    ZMaterial* first = Load("cached");
    ASSERT_NE(nullptr, first);
    // The manager has to forget the material first, or the second Load would return the held one
    // without running the file. With its reference gone, the Release below is the last.
    ZMaterialManager::GetInstance().RemoveAllObjects();
    first->Release(); // freed: the global still names it

    rig.ClearErrors();
    // Light userdata is a bare address, so the script cannot know that the object is gone; the
    // loader has to notice that this run did not create it.
    EXPECT_EQ(nullptr, Load("cached"));
    EXPECT_TRUE(rig.HasError("Material file cached.mat returned an object it did not make"));
}

TEST(ZMaterialTest, AFileThatAsksForItselfGetsNothing)
{
    ResourceTestRig rig;
    // The fifth argument names a description object, here the material whose own file is running.
    // The load must end instead of starting itself again, and afterwards the material's
    // description pointer is the material itself.
    rig.Write("Materials", "self.mat",
              "local m = Z_CreateInstance(17, \"self\", 0, 0, \"self\")\n"
              "Z_SetProperty(m, \"Ambient\", 12, \"0.25 0.25 0.25\")\n"
              "Loading_RetVal = m\n");
    ZMaterial* self = Load("self");
    ASSERT_NE(nullptr, self);
    EXPECT_EQ(self, self->GetDescriptionPtr());
    ExpectColor(ZColorRGB(0.25f, 0.25f, 0.25f), self->GetColor(ZCS_AMBIENT));
    self->Release();
}

// The demo data: every material names textures and a shader that exist, and every effect offers the
// techniques and declares the parameters its users need.
TEST(ZMaterialTest, DemoDataLoads)
{
    ResourceTestRig rig;
    const std::string data = std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/";
    ZFileSystem& fs = ZFileSystem::GetInstance();
    const std::pair<const char*, ZTFILESYSPATH> paths[] = {
        {"Textures", ZFSP_TEXTURES}, {"Shaders", ZFSP_SHADERS}, {"Materials", ZFSP_MATERIALS}};
    // The demo folders are added beside the rig's own and taken out again at the end, because the
    // file system is not the test's own.
    for (const auto& [folder, kind] : paths)
        fs.AddPath((data + folder).c_str(), kind);
    // What the start-up scripts' CreateObject does with a saved object file.
    ASSERT_EQ(0, ZScript::Script->DoString(R"lua(
function CreateObject(t)
  local o = Z_CreateInstance(t.CLSID, t.Name, 0, t.IsDescription, t.Description)
  local i = 1
  while t["prop_" .. i] do
    local p = t["prop_" .. i]
    if p[1] ~= "Object name" then Z_SetProperty(o, p[1], p[2], p[3]) end
    i = i + 1
  end
  Loading_RetVal = o
end
)lua"));
    // Has to come before the loads, because the detail level decides which file a texture is read
    // from. The name stays crate.dds while the pixels come from the variant that is 32 wide.
    ZTypedObjectManager<ZTexture>::SetDetailLevel(2);

    for (const char* name : {"crate", "ground"}) {
        ZMaterial* material = Load(name);
        ASSERT_NE(nullptr, material) << name;
        ZTexture* texture = material->GetTexture(ZTT_DIFFUSE);
        ASSERT_NE(nullptr, texture) << name;
        EXPECT_EQ(std::string(name) + ".dds", texture->GetName());
        EXPECT_EQ(32ul, texture->GetWidth()) << name; // the "me" variant
        ZShader* shader = material->GetShader();
        ASSERT_NE(nullptr, shader) << name;
        // A mesh chooses among Technique0 to Technique5 by alpha, shadow pass and burning, so all
        // six must exist.
        for (unsigned long technique = 0; technique < 6; ++technique)
            EXPECT_NE(nullptr, shader->GetTechnique(technique)) << name << technique;
        for (ZSHADERHANDLE id : {ZSH_WORLDVIEWPROJECTION, ZSH_DIFFUSETEXTURE, ZSH_SUNCOLOR, ZSH_AMBIENT, ZSH_ZBIAS,
                                 ZSH_SHADOWTEXTURE, ZSH_FOGOFWAR, ZSH_SHADOWOFFSET, ZSH_WORLDMATRIX})
            EXPECT_NE(nullptr, shader->GetShaderHandle(id)) << name << ZShaderHandleNames[id].Name;

        // The file is what the engine writes for the material (saved into the rig's own folder).
        ASSERT_TRUE(ZMaterialManager::GetInstance().Save(material, nullptr)) << name;
        // Loading and saving must give back the same text, so the demo files have to stay in the
        // exact form the engine writes.
        EXPECT_EQ(ReadScriptTestFile(data + "Materials/" + name + ".mat"),
                  ReadScriptTestFile(ScriptTestRoot() + rig.Folder() + "/Materials/" + name + ".mat"));
        material->Release();
    }

    // Each effect in both filtering variants, with the techniques its drawer selects.
    const struct
    {
        const char* name;
        unsigned long techniques;
    } effects[] = {{"Mesh", 6}, {"Terrain", 2}, {"Decal", 2}, {"Sprite", 1}};
    for (const auto& effect : effects) {
        for (const char* file : {"20.fx", "20sf.fx"}) {
            ZShader shader;
            // The file handle comes from the file system and goes back to it through Destroy. The
            // path filter says which search folders the name is looked up in.
            ZFile* source = fs.Create();
            source->SetPathFilter(ZFSP_SHADERS);
            source->SetName((std::string(effect.name) + file).c_str());
            ASSERT_EQ(0, shader.LoadFromFile(source)) << effect.name << file;
            fs.Destroy(source);
            // The source has been given back by now, so Upload works from what LoadFromFile read.
            // The techniques are asked for only after it.
            shader.Upload();
            for (unsigned long technique = 0; technique < effect.techniques; ++technique)
                EXPECT_NE(nullptr, shader.GetTechnique(technique)) << effect.name << file << technique;
        }
    }
    for (const auto& [folder, kind] : paths)
        fs.RemovePath((data + folder + "\\").c_str());
}
} // namespace
