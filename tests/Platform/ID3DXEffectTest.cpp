/*
 * Tests the scanner that finds parameters, techniques and passes in effect text, and the
 * ID3DXEffect created from such text. One sample effect serves both the scanner test and the
 * fixture, so its names and pass counts are what the expectations rest on. The effect tests set
 * values by handle or by name, step through Begin, BeginPass, EndPass and End in right and wrong
 * order, and then read back what the effect recorded. The last test covers creation that fails and
 * loading from a file.
 */
#include "ID3DXBuffer.h"
#include "ID3DXEffect.h"
#include "IDirect3DTexture9.h"
#include "ZD3DRecordingDevice.h"
#include "ZFxScanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
// An effect in the shape the engine's effect files take: matrices with semantics, textures and samplers
// with sampler_state blocks, annotations, a struct, functions, static constants, comments, a preprocessor
// branch and techniques of one and two passes.
const char* const Effect = R"fx(
// Shared parameters
#define SHADOWS 1
float4x4 WorldViewProjection : WORLDVIEWPROJECTION;
float4x4 WorldMatrixArray[26] : WORLDMATRIXARRAY;
float3 LightDirection = {0.0f, -1.0f, 0.0f}, SunColor;
float4 ZBias < string UIName = "bias; not a declaration"; > = float4(0, 0, 0, 1e-3);
int CurNumBones = 2;
static const float Pi = 3.14159f;
texture DiffuseTexture;
sampler DiffuseSampler = sampler_state
{
    Texture = <DiffuseTexture>;
    MinFilter = Linear;
};
/* struct { float4 NotAParameter; } */
struct VS_OUTPUT
{
    float4 Pos : POSITION;
    float2 Tex : TEXCOORD0;
};
#ifdef SHADOWS
texture ShadowTexture;
#endif
VS_OUTPUT VS(float4 pos : POSITION, uniform int bones)
{
    VS_OUTPUT o = (VS_OUTPUT)0;
    o.Pos = mul(pos, WorldViewProjection);
    return o;
}
float4 PS(VS_OUTPUT i) : COLOR { return tex2D(DiffuseSampler, i.Tex); }

technique Technique0 < string Note = "pass"; >
{
    pass P0
    {
        VertexShader = compile vs_2_0 VS(2);
        PixelShader = compile ps_2_0 PS();
    }
}
technique Technique2
{
    pass P0 { ZEnable = true; }
    pass P1 { AlphaBlendEnable = true; }
}
)fx";

// Gives each test its own device and effect, so recorded calls and the current technique do not
// carry over from one test to the next.
class EffectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device = ZD3DRecordingDevice::Create(64, 64);
        ASSERT_EQ(D3D_OK, D3DXCreateEffect(device, Effect, UINT(std::strlen(Effect)), nullptr, nullptr, 0, nullptr,
                                           &effect, nullptr));
    }
    void TearDown() override
    {
        // Null when creation failed or when a test has already released the effect itself.
        if (effect)
            effect->Release();
        device->Release();
    }

    ZD3DRecordingDevice* device = nullptr;
    ID3DXEffect* effect = nullptr;
};

TEST(FxScannerTest, FindsParametersAndTechniquesWithTheirPasses)
{
    ZFxScanner scanner;
    ASSERT_TRUE(scanner.Scan(Effect, std::strlen(Effect))) << scanner.GetError();
    // Names come in order of declaration, and one statement can give two, as with LightDirection
    // and SunColor. Pi is left out as a static constant, and so are struct fields, function
    // arguments, the annotation's UIName and the declaration inside the comment. The semicolon in
    // the ZBias string does not end that declaration.
    const std::vector<std::string> expected = {
        "WorldViewProjection", "WorldMatrixArray", "LightDirection", "SunColor",     "ZBias",
        "CurNumBones",         "DiffuseTexture",   "DiffuseSampler", "ShadowTexture"};
    EXPECT_EQ(expected, scanner.GetParameters());
    // An assertion, since the checks below index the list.
    ASSERT_EQ(2u, scanner.GetTechniques().size());
    EXPECT_EQ("Technique0", scanner.GetTechniques()[0].Name);
    EXPECT_EQ(1u, scanner.GetTechniques()[0].Passes);
    EXPECT_EQ("Technique2", scanner.GetTechniques()[1].Name);
    EXPECT_EQ(2u, scanner.GetTechniques()[1].Passes);
}

TEST(FxScannerTest, KeepsAPassesTextureStageStatesByStage)
{
    const char text[] = "texture Env; float4 Factor;\n"
                        "technique T { pass P { TextureFactor = <Factor>; Texture[1] = <Env>;\n"
                        "  ColorOp[1] = BlendFactorAlpha; ColorArg2[1] = Current; Lighting = True; } }";
    ZFxScanner scanner;
    // The array's size counts the closing zero, which is not part of the text.
    ASSERT_TRUE(scanner.Scan(text, sizeof text - 1)) << scanner.GetError();
    ASSERT_EQ(scanner.GetTechniques().size(), 1u);
    ASSERT_EQ(scanner.GetTechniques()[0].PassList.size(), 1u);
    std::vector<std::string> states;
    for (const ZFxState& state : scanner.GetTechniques()[0].PassList[0].States)
        states.push_back(state.Name + " = " + state.Value);
    // States keep the order of the source, and a stage index stays with the name. The value is
    // rebuilt from its tokens with spaces between them, so <Factor> in the text becomes "< Factor
    // >".
    EXPECT_EQ(states,
              (std::vector<std::string>{"TextureFactor = < Factor >", "Texture[1] = < Env >",
                                        "ColorOp[1] = BlendFactorAlpha", "ColorArg2[1] = Current", "Lighting = True"}));
}

TEST(FxScannerTest, RefusesMalformedText)
{
    // In turn: an open comment, a string cut by the end of its line, an open function body, a
    // technique without its last brace, one without its first, a stray closing brace and a bracket
    // closed by the wrong sign.
    const char* const cases[] = {
        "float4 a; /* never closed",
        "string s = \"never closed;\ntechnique T { pass P {} }",
        "float4 f() { return 0; ",
        "technique T { pass P { }",
        "technique T pass P { }",
        "float a; }",
        "float b[3) ;",
    };
    for (const char* text : cases) {
        ZFxScanner scanner;
        EXPECT_FALSE(scanner.Scan(text, std::strlen(text))) << text;
        EXPECT_FALSE(scanner.GetError().empty());
        // The first text declares a before it breaks off, so this also shows that a failed scan
        // keeps no partial list.
        EXPECT_TRUE(scanner.GetParameters().empty());
    }
}

TEST_F(EffectTest, MissingNamesGiveNullHandlesAndHandlesWorkAsNames)
{
    EXPECT_NE(nullptr, effect->GetTechniqueByName("Technique0"));
    // Technique1 would fall between the two that exist; a missing name gives null, not a
    // neighbour.
    EXPECT_EQ(nullptr, effect->GetTechniqueByName("Technique1"));
    EXPECT_EQ(nullptr, effect->GetTechniqueByName("Technique3"));
    EXPECT_STREQ("Technique2", effect->GetTechnique(1));
    EXPECT_EQ(nullptr, effect->GetTechnique(2));

    const D3DXHANDLE ambient = effect->GetParameterByName(nullptr, "Ambient");
    EXPECT_EQ(nullptr, ambient);
    const float colour[3] = {0.5f, 0.25f, 1.0f};
    // A null handle, as an unsuccessful lookup returns it, is refused, and so is the unknown name
    // passed directly on the next line.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetValue(ambient, colour, sizeof(colour)));
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetValue("Ambient", colour, sizeof(colour)));

    const D3DXHANDLE sun = effect->GetParameterByName(nullptr, "SunColor");
    ASSERT_NE(nullptr, sun);
    EXPECT_EQ(D3D_OK, effect->SetValue(sun, colour, sizeof(colour)));
    float back[3] = {};
    // Set through the handle and read through the name: both lead to the same parameter.
    EXPECT_EQ(D3D_OK, effect->GetValue("SunColor", back, sizeof(back)));
    EXPECT_EQ(0.25f, back[1]);
    const D3DXVECTOR4 blend = {2, 2, 2, 2};
    EXPECT_EQ(D3D_OK, effect->SetVector("ZBias", &blend));
    // Four floats of 4 bytes each.
    EXPECT_EQ(16u, effect->GetRecordedValue("ZBias").size());
    D3DXMATRIX bones[3];
    bones[2].m[3][0] = 9;
    EXPECT_EQ(D3D_OK, effect->SetMatrixArray("WorldMatrixArray", bones, 3));
    // The size follows the 3 matrices passed, 192 bytes, not the 26 the effect declares.
    EXPECT_EQ(3u * 64u, effect->GetRecordedValue("WorldMatrixArray").size());

    const std::vector<ZD3DXEffectCall> calls = effect->GetCalls();
    // The five setter calls, including the two that were refused; the lookups and GetValue are not
    // recorded. That puts the SunColor call at 2 and SetMatrixArray at 4, whose Index holds the
    // matrix count.
    ASSERT_EQ(5u, calls.size());
    EXPECT_EQ(ZD3DXEffectCallKind::SetValue, calls[2].Kind);
    EXPECT_EQ("SunColor", calls[2].Name);
    EXPECT_EQ(D3DERR_INVALIDCALL, calls[0].Result);
    EXPECT_EQ(3u, calls[4].Index);
}

TEST_F(EffectTest, BeginReportsThePassesOfTheCurrentTechnique)
{
    UINT passes = 0;
    EXPECT_EQ(D3D_OK, effect->Begin(&passes, 0)); // first technique until one is chosen
    EXPECT_EQ(1u, passes);
    // A second Begin is refused until End has closed the first.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->Begin(&passes, 0));
    EXPECT_EQ(D3D_OK, effect->End());

    // The unknown name gives a null handle, which SetTechnique refuses.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetTechnique(effect->GetTechniqueByName("Technique5")));
    EXPECT_EQ(D3D_OK, effect->SetTechnique(effect->GetTechniqueByName("Technique2")));
    EXPECT_STREQ("Technique2", effect->GetCurrentTechnique());
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->BeginPass(0)); // not begun
    EXPECT_EQ(D3D_OK, effect->Begin(&passes, 0));
    EXPECT_EQ(2u, passes);
    EXPECT_EQ(D3D_OK, effect->BeginPass(0));
    EXPECT_EQ(D3D_OK, effect->BeginPass(1)); // ends pass 0 first
    EXPECT_EQ(1, effect->GetOpenPass());
    // Technique2 has passes 0 and 1 only. The refused call leaves pass 1 open, as the EndPass
    // below still succeeds once.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->BeginPass(2));
    EXPECT_EQ(D3D_OK, effect->CommitChanges());
    EXPECT_EQ(D3D_OK, effect->EndPass());
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->EndPass());
    EXPECT_EQ(D3D_OK, effect->End());
    EXPECT_FALSE(effect->IsBegun());
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->End());
}

TEST_F(EffectTest, HoldsATextureWhileItIsSet)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(D3D_OK, effect->SetTexture("DiffuseTexture", texture));
    // One reference belongs to the test and one to the effect.
    EXPECT_EQ(2u, texture->GetRefCount());
    EXPECT_EQ(texture, effect->GetRecordedTexture("DiffuseTexture"));
    // A refused call takes no reference; otherwise the count would not be back at 1 after the
    // parameter is cleared below.
    EXPECT_EQ(D3DERR_INVALIDCALL, effect->SetTexture("NoSuchTexture", texture));
    EXPECT_EQ(D3D_OK, effect->SetTexture("DiffuseTexture", nullptr));
    EXPECT_EQ(1u, texture->GetRefCount());
    // Set again so that the effect still holds the texture when it is released, and has to give
    // the reference back then.
    EXPECT_EQ(D3D_OK, effect->SetTexture("ShadowTexture", texture));
    effect->Release();
    // Keeps TearDown from releasing the effect a second time.
    effect = nullptr;
    EXPECT_EQ(1u, texture->GetRefCount());
    texture->Release();
}

// Creates its device by itself instead of using the fixture, whose SetUp needs an effect that can
// be created.
TEST(EffectCreationTest, FailsWithoutATechniqueOrAFile)
{
    ZD3DRecordingDevice* device = ZD3DRecordingDevice::Create(64, 64);
    const char* const noTechnique = "float4x4 WorldViewProjection;";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(E_FAIL, D3DXCreateEffect(device, noTechnique, UINT(std::strlen(noTechnique)), nullptr, nullptr, 0,
                                       nullptr, &effect, &errors));
    EXPECT_EQ(nullptr, effect);
    ASSERT_NE(nullptr, errors);
    // The message has to name what is absent, so the buffer is searched for the word instead of
    // being compared whole.
    EXPECT_NE(nullptr, std::strstr(static_cast<const char*>(errors->GetBufferPointer()), "technique"));
    errors->Release();

    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "EffectCreationTest";
    std::filesystem::create_directories(folder);
    // A file that cannot be found is reported the same way as bad text: E_FAIL, a null effect and
    // an error buffer that the caller releases.
    EXPECT_EQ(E_FAIL, D3DXCreateEffectFromFileA(device, (folder / "Missing.fx").c_str(), nullptr, nullptr, 0, nullptr,
                                                &effect, &errors));
    EXPECT_EQ(nullptr, effect);
    ASSERT_NE(nullptr, errors);
    errors->Release();

    // Found through the engine's path form: a '\' separator and another letter case.
    std::ofstream(folder / "Water.fx") << "texture DiffuseTex; technique T { pass P {} pass Q {} }";
    // Water.fx is already complete on disk here, because the temporary stream closes at the end of
    // its own statement.
    const std::string enginePath = folder.string() + "\\WATER.FX";
    ASSERT_EQ(D3D_OK,
              D3DXCreateEffectFromFileA(device, enginePath.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors));
    // The pointer still held the address of the buffer released above, so null here shows that a
    // successful call resets it.
    EXPECT_EQ(nullptr, errors);
    // Passes P and Q, counted although both are empty.
    EXPECT_EQ(2, effect->GetPassCount(effect->GetTechnique(0)));
    EXPECT_NE(nullptr, effect->GetParameterByName(nullptr, "DiffuseTex"));
    effect->Release();
    std::filesystem::remove_all(folder);
    device->Release();
}
} // namespace
