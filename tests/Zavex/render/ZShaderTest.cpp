/*
 * Follows a shader from its source text to a working effect, both directly through ZShader and by
 * name through the class farm. Loading stores the text, and Upload builds the effect and looks up
 * its numbered techniques and shared parameters, leaving null for those it lacks. The tests read
 * the effect's recorded calls to see which values arrived. Shaders loaded by name are shared and
 * counted, and the manager sets their first-render flags again at the start of each pass. The rig
 * supplies the files, driver and device, and has to outlive the shaders.
 */
#include "support/ResourceTestRig.h"

#include "ID3DXEffect.h"
#include "IDirect3DTexture9.h"
#include "core/ZClassFarm.h"
#include "render/ZShader.h"
#include "render/ZShaderManager.h"
#include "render/ZTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
using ShaderManager = ZTypedObjectManager<ZShader>;

// Techniques 0, 1, 2, 4 and 5 (no 3) and a few of the shared parameters.
const char* const Effect = R"fx(
float4x4 WorldViewProjection;
float4x4 WorldMatrix;
float4x4 WorldMatrixArray[4];
float3 SunColor;
float3 Ambient;
texture DiffuseTexture;
sampler DiffuseSampler = sampler_state { Texture = <DiffuseTexture>; };
technique Technique0 { pass P0 { } }
technique Technique1 { pass P0 { } }
technique Technique2 { pass P0 { } pass P1 { } }
technique Technique4 { pass P0 { } }
technique Technique5 { pass P0 { } }
)fx";

// Returns null when loading fails. Otherwise the caller holds a reference and has to release it,
// even if another caller already shares the shader.
ZShader* Load(const char* name)
{
    return static_cast<ZShader*>(ZClassFarm::GetInstance().GetObjectA(ZShader::ClassID, name));
}

ID3DXEffect* EffectOf(const ZShader* shader)
{
    // The handle is an untyped pointer, null until an effect exists, so callers need a shader that
    // was uploaded successfully.
    return static_cast<ID3DXEffect*>(shader->GetHandle());
}

// The call list keeps growing over the effect's life, so the result is a total over all passes and
// not the count for the last one.
size_t CountSets(const ZShader* shader, const char* parameter)
{
    size_t n = 0;
    for (const ZD3DXEffectCall& call : EffectOf(shader)->GetCalls())
        n += call.Kind == ZD3DXEffectCallKind::SetValue && call.Name == parameter ? 1 : 0;
    return n;
}

TEST(ZShaderTest, ParameterTableHasTheSharedNamesInIdOrder)
{
    const char* const names[ZSH_COUNT] = {"WorldViewProjection",
                                          "ShadowViewProjection",
                                          "TextureMatrix",
                                          "AlphaTexture",
                                          "DiffuseTexture",
                                          "ShadowTexture",
                                          "CloudsTexture",
                                          "FogOfWar",
                                          "LightDirection",
                                          "SunColor",
                                          "Ambient",
                                          "FogScale",
                                          "ZBias",
                                          "CloudUVShift",
                                          "CloudScale",
                                          "DecalMatrix",
                                          "DecalColor",
                                          "BurnedTexture",
                                          "BurnFactor",
                                          "BlinkFactor",
                                          "WorldMatrix",
                                          "ViewProjection",
                                          "ViewIT",
                                          "WorldMatrixArray",
                                          "CurNumBones",
                                          "ShadowOffset"};
    // Fixes the numbering at compile time. A new parameter has to be added to the enum, the table
    // and the list above together.
    static_assert(ZSH_COUNT == 26 && ZSH_SHADOWOFFSET == 25 && ZSH_WORLDMATRIXARRAY == 23);
    static_assert(sizeof(ZSHADERHANDLENAME) == 36);
    for (int i = 0; i < ZSH_COUNT; ++i) {
        // Each entry's id equals its position, which lets code index the table directly with a
        // handle number, as the upload test does.
        EXPECT_EQ(i, ZShaderHandleNames[i].Id);
        EXPECT_STREQ(names[i], ZShaderHandleNames[i].Name);
    }
}

TEST(ZShaderTest, EffectFileNamesFollowVersionAndFiltering)
{
    const struct
    {
        const char* version;
        bool filtering;
        const char* file;
    } cases[] = {
        {"20", true, "Decal20sf.fx"}, {"20", false, "Decal20.fx"}, {"2", true, "Decal2.fx"},
        {"200", true, "Decal200.fx"}, {"11", true, "Decal11.fx"},  {nullptr, true, "Decal.fx"},
    };
    // The sf suffix needs filtering and exactly the version "20". "2" and "200" guard against a
    // comparison that looks only at a prefix, and a null version adds no text at all.
    for (const auto& c : cases)
        EXPECT_EQ(c.file, ShaderManager::EffectFileName("Decal", c.version, c.filtering))
            << (c.version ? c.version : "null") << c.filtering;
}

TEST(ZShaderTest, UploadFindsTechniquesAndParameters)
{
    // Declared before the shader, so it is destroyed after it and the device is still there when
    // the shader lets go of its effect.
    ResourceTestRig rig;
    ZShader shader;
    EXPECT_TRUE(shader.GetFirstRender());
    EXPECT_EQ(18u, shader.GetClassID());
    EXPECT_EQ(nullptr, shader.GetHandle());
    ASSERT_EQ(0, shader.LoadFromMemory(Effect, static_cast<int>(std::strlen(Effect))));
    EXPECT_EQ(static_cast<long>(std::strlen(Effect)), shader.GetSourceLen());
    EXPECT_EQ(0, std::memcmp(Effect, shader.GetSource(), std::strlen(Effect)));
    ASSERT_EQ(0, shader.Upload());
    ASSERT_NE(nullptr, shader.GetHandle());

    // The effect has no Technique3. The gap must not end the search or shift the numbering, so
    // techniques 4 and 5 still sit at their own numbers.
    for (unsigned long i = 0; i < 6; ++i) {
        if (i == 3)
            EXPECT_EQ(nullptr, shader.GetTechnique(i));
        else
            EXPECT_STREQ(("Technique" + std::to_string(i)).c_str(), static_cast<const char*>(shader.GetTechnique(i)));
    }
    // One past the highest technique number gives null.
    EXPECT_EQ(nullptr, shader.GetTechnique(6));
    for (int id = 0; id < ZSH_COUNT; ++id) {
        // These six are the shared names that the effect text declares; the other twenty must stay
        // null. The effect's sampler is not in the shared table.
        const bool declared = id == ZSH_WORLDVIEWPROJECTION || id == ZSH_WORLDMATRIX || id == ZSH_WORLDMATRIXARRAY ||
                              id == ZSH_SUNCOLOR || id == ZSH_AMBIENT || id == ZSH_DIFFUSETEXTURE;
        const char* handle = shader.GetShaderHandle(static_cast<ZSHADERHANDLE>(id));
        if (declared)
            EXPECT_STREQ(ZShaderHandleNames[id].Name, handle);
        else
            EXPECT_EQ(nullptr, handle) << ZShaderHandleNames[id].Name;
    }
    // 26 equals ZSH_COUNT, one past the last valid id of 25, and must answer null without reading
    // beyond the table.
    EXPECT_EQ(nullptr, shader.GetShaderHandle(static_cast<ZSHADERHANDLE>(26)));
}

TEST(ZShaderTest, SetValueByNumber)
{
    ResourceTestRig rig;
    rig.WriteTexture("skin.dds", 4, 4);
    ZShader shader;
    shader.LoadFromMemory(Effect, static_cast<int>(std::strlen(Effect)));
    shader.Upload();
    ZTexture* texture = static_cast<ZTexture*>(ZClassFarm::GetInstance().GetObjectA(19, "skin.dds"));
    ASSERT_NE(nullptr, texture);

    shader.SetValue(ZSH_DIFFUSETEXTURE, texture->GetCustomData(), 0); // size 0: a native texture
    EXPECT_EQ(texture->GetCustomData(), EffectOf(&shader)->GetRecordedTexture("DiffuseTexture"));

    const float sun[3] = {0.5f, 0.25f, 1.0f};
    // 12 bytes are the three floats of the colour. The effect must have recorded exactly that
    // many, with the same content.
    shader.SetValue(ZSH_SUNCOLOR, sun, 12);
    const std::vector<uint8_t> bytes = EffectOf(&shader)->GetRecordedValue("SunColor");
    ASSERT_EQ(12u, bytes.size());
    EXPECT_EQ(0, std::memcmp(sun, bytes.data(), 12));

    const float bones[2][16] = {};
    // The effect declares four matrices, but only the two passed are recorded: 2 * 16 floats * 4
    // bytes = 128.
    shader.SetMatrixArray(ZSH_WORLDMATRIXARRAY, bones, 2);
    EXPECT_EQ(128u, EffectOf(&shader)->GetRecordedValue("WorldMatrixArray").size());

    // A parameter the effect lacks: nothing reaches the effect.
    const size_t calls = EffectOf(&shader)->GetCalls().size();
    // These three cover each way of setting a value: plain data, a texture and a matrix array. The
    // unchanged call count shows that the missing handle stops them before the effect.
    shader.SetValue(ZSH_ZBIAS, sun, 12);
    shader.SetValue(ZSH_SHADOWTEXTURE, texture->GetCustomData(), 0);
    shader.SetMatrixArray(ZSH_SHADOWVIEWPROJECTION, bones, 2);
    EXPECT_EQ(calls, EffectOf(&shader)->GetCalls().size());
    texture->Release();
}

TEST(ZShaderTest, FactoryReadsTheVersionedFileAndKeepsTheName)
{
    ResourceTestRig rig;
    // The rig runs with version "20" and without the filtering suffix, so a request for "Decal"
    // reads Decal20.fx.
    rig.Write("Shaders", "Decal20.fx", Effect);
    rig.Write("Shaders", "Empty20.fx", "");

    ZShader* decal = Load("Decal");
    ASSERT_NE(nullptr, decal);
    EXPECT_STREQ("Decal", decal->GetName());
    EXPECT_NE(nullptr, decal->GetTechnique(0));
    // Names match without regard to case. The second load returns the same object with one more
    // reference, hence the two releases.
    EXPECT_EQ(decal, Load("DECAL")); // shared by name
    decal->Release();
    decal->Release();

    rig.ClearErrors();
    EXPECT_EQ(nullptr, Load("Missing"));
    EXPECT_TRUE(rig.HasError("Can't find shader Missing20.fx"));
    // An empty file is reported with the same message as a missing one.
    EXPECT_EQ(nullptr, Load("Empty"));
    EXPECT_TRUE(rig.HasError("Can't find shader Empty20.fx"));
    // The file this path leads to exists, yet a name that contains a path is refused.
    EXPECT_EQ(nullptr, Load("..\\Shaders\\Decal"));

    // Another version text reads another file.
    ZRenderDriver::ShaderVersion = "11";
    EXPECT_EQ(nullptr, Load("Other"));
    EXPECT_TRUE(rig.HasError("Can't find shader Other11.fx"));
    // ShaderVersion is a static pointer, so the rig's own text is put back before other code reads
    // it.
    ZRenderDriver::ShaderVersion = rig.Driver().ShaderVersionText;
}

// A drawer that follows the first-render protocol: pass values once per pass, its world matrix always.
void Draw(ZShader* shader, float x)
{
    if (shader->GetFirstRender()) {
        const float sun[3] = {1, 1, 1};
        shader->SetValue(ZSH_SUNCOLOR, sun, 12);
        shader->SetValue(ZSH_AMBIENT, sun, 12);
        // Clearing the flag makes later draws in the same pass skip the shared values. It stays
        // clear until the manager sets it again.
        shader->SetFirstRender(false);
    }
    float world[16] = {};
    world[12] = x;
    shader->SetValue(ZSH_WORLDMATRIX, world, 64);
}

TEST(ZShaderTest, PerPassConstantsAreSetOncePerPass)
{
    ResourceTestRig rig;
    rig.Write("Shaders", "Mesh20.fx", Effect);
    ZShader* shared = Load("Mesh"); // what two materials naming "Mesh" would hold
    ZShader* other = Load("mesh");
    // Both names lead to one object, so a flag cleared through one pointer is seen as cleared
    // through the other.
    ASSERT_EQ(shared, other);

    ZShaderManager& manager = ZShaderManager::GetInstance();
    for (int frame = 0; frame < 2; ++frame) {
        for (int pass = 0; pass < 2; ++pass) { // shadow pass, then scene pass
            // Has to run before the first draw of a pass. Without it the flag would stay clear,
            // and the pass would draw with the constants of the one before.
            manager.SetFirstRenderAll();
            EXPECT_TRUE(shared->GetFirstRender());
            Draw(shared, 1.0f);
            EXPECT_FALSE(shared->GetFirstRender());
            Draw(other, 2.0f);
            Draw(shared, 3.0f);
        }
    }
    // 2 frames * 2 passes = 4 passes, each setting the constants once. Each pass draws three
    // times, so the world matrix is set 4 * 3 = 12 times.
    EXPECT_EQ(4u, CountSets(shared, "SunColor"));
    EXPECT_EQ(4u, CountSets(shared, "Ambient"));
    EXPECT_EQ(12u, CountSets(shared, "WorldMatrix"));

    // A shader constructed outside the manager keeps its flag as its owner leaves it.
    ZShader own;
    own.SetFirstRender(false);
    manager.SetFirstRenderAll();
    EXPECT_FALSE(own.GetFirstRender());
    shared->Release();
    other->Release();
}

TEST(ZShaderTest, RemoveAllShadersKeepsSweepingShadersStillInUse)
{
    ResourceTestRig rig;
    rig.Write("Shaders", "Mesh20.fx", Effect);
    // The device's sprite shader is loaded by name as well, so its file has to exist.
    rig.Write("Shaders", "Sprite20.fx", Effect);
    ZShaderManager& manager = ZShaderManager::GetInstance();

    ZShader* kept = Load("Mesh"); // a material's reference that outlives the level
    ASSERT_NE(nullptr, rig.Device().GetSpriteShader());
    EXPECT_EQ(2ul, manager.GetObjectCount());
    // A baseline, since both shaders have already created an effect by now. Only the difference
    // counts below.
    const size_t effects = rig.Driver().GetLog()->Count("CreateEffect");

    EXPECT_TRUE(manager.RemoveAllShaders());
    // The table is empty although kept is still referenced. The manager has given up its hold, but
    // the object lives on.
    EXPECT_EQ(0ul, manager.GetObjectCount());
    // The device forgot its sprite shader: the next use loads it again.
    ASSERT_NE(nullptr, rig.Device().GetSpriteShader());
    EXPECT_EQ(effects + 1, rig.Driver().GetLog()->Count("CreateEffect"));

    kept->SetFirstRender(false);
    manager.SetFirstRenderAll();
    // The sweep still reaches a shader that has left the table, through the list of released
    // shaders. Otherwise its owner would go on drawing with old per-pass values.
    EXPECT_TRUE(kept->GetFirstRender());
    // Only kept is listed: the old sprite shader had no other holder once the device forgot it.
    ASSERT_EQ(1u, ShaderManager::GetReleasedShaders().size());
    kept->Release(); // destroyed: it leaves the sweep
    EXPECT_TRUE(ShaderManager::GetReleasedShaders().empty());
    // Runs once more after the shader is destroyed, when a leftover entry would make the sweep
    // touch freed memory.
    manager.SetFirstRenderAll();
}

TEST(ZShaderTest, UpdateAndCopiesMakeTheirOwnEffects)
{
    ResourceTestRig rig;
    ZShader shader;
    shader.LoadFromMemory(Effect, static_cast<int>(std::strlen(Effect)));
    shader.Upload();
    void* first = shader.GetHandle();
    {
        // The copy has its own source buffer and its own effect, so its end at the close of this
        // block leaves the original usable.
        ZShader copy(shader);
        EXPECT_NE(nullptr, copy.GetHandle());
        EXPECT_NE(first, copy.GetHandle());
        EXPECT_NE(shader.GetSource(), copy.GetSource());
        EXPECT_NE(nullptr, copy.GetTechnique(0));
    }
    const char* text = "float3 Ambient; technique Technique3 { pass P0 { } }";
    // Replaces the text and the effect and looks up all handles again. Technique 0 and SunColor
    // exist only in the old text, so they must now be null and not point into the old effect.
    EXPECT_EQ(0, shader.Update(text, static_cast<long>(std::strlen(text))));
    EXPECT_EQ(nullptr, shader.GetTechnique(0));
    EXPECT_NE(nullptr, shader.GetTechnique(3));
    EXPECT_NE(nullptr, shader.GetShaderHandle(ZSH_AMBIENT));
    EXPECT_EQ(nullptr, shader.GetShaderHandle(ZSH_SUNCOLOR));

    // Text that is no effect: no effect and null handles, and nothing crashes when values are set.
    EXPECT_EQ(0, shader.Update("not an effect {", 15));
    EXPECT_EQ(nullptr, shader.GetHandle());
    const float value[3] = {};
    shader.SetValue(ZSH_AMBIENT, value, 12);
    // A null source is refused even with a non-zero length, and so is a null file name.
    EXPECT_EQ(E_FAIL, shader.LoadFromMemory(nullptr, 4));
    EXPECT_EQ(E_FAIL, shader.LoadFromFile(nullptr));
}
} // namespace
