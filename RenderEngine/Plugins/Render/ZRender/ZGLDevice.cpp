/*
 * Carries out Direct3D 9 style device calls on OpenGL 3.3. The state setters record values in
 * ZD3DDeviceState; a draw call checks its arguments, drops copies of released resources, finds the
 * vertex layout, sends changed state, picks an effect's program or the built-in one, then uploads
 * or streams its data and draws. GL objects are made on first use and kept in maps, and GLCache
 * suppresses repeated calls, so code that calls GL directly must keep that cache true. Drawing
 * goes to an off-screen frame or a render-target texture, and Present copies the frame to the
 * window.
 */
#include "ZGLDevice.h"

#include "ID3DXEffect.h"
#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DTexture9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"
#include "ZSDLWindow.h"
#include "ZWinTypes.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace {
// Attribute locations shared by the built-in program and the effects' GLSL (Data/Shaders/README.md).
enum Attribute : GLuint
{
    AttrPosition = 0,
    AttrNormal = 1,
    AttrColour = 2,
    AttrTex0 = 3, // 3..6: texture coordinates 0..3
    AttrBlendWeight = 7,
    AttrBlendIndices = 8,
    // Also means "no attribute" in LayoutFromDeclaration, so it must stay above every real
    // location.
    AttributeCount = 9,
};

// One vertex attribute in the terms of glVertexAttribPointer. Size is a number of components, or
// GL_BGRA for a packed colour; Offset counts bytes from the start of a vertex.
struct AttributeSource
{
    GLuint Location;
    GLint Size;
    GLenum Type;
    GLboolean Normalised;
    GLuint Offset;
};

// A vertex format together with its vertex array object. The enabled attributes are fixed when
// CurrentLayout makes the array; the pointers are aimed again by PointAttributes when the buffer,
// base or stride changes.
struct Layout
{
    std::vector<AttributeSource> Attributes;
    bool Pretransformed = false;
    bool HasColour = false;
    bool HasTexture = false;
    bool HasTexture1 = false; // a second texture coordinate set
    bool HasNormal = false;
    GLuint Vao = 0;
    // What the attribute pointers were last aimed at.
    GLuint Buffer = 0;
    // No draw passes a negative base, so the first PointAttributes call cannot match and sets the
    // pointers.
    GLintptr Base = -1;
    GLsizei Stride = 0;
};

// The GL copy of a vertex or index buffer. It is current while the lock count and size equal those
// of the resource; any other value makes BufferName upload the whole buffer again.
struct BufferCopy
{
    GLuint Name = 0;
    unsigned long LockCount = ~0ul;
    size_t Size = 0;
};

// Buffers that vertices or indices drawn from memory are streamed through: each draw's data goes behind the
// previous one's, written unsynchronised (nothing a draw reads is written again while it may still read it).
// The buffers take turns: when one is full a fence marks the draws that read it and the next one is written
// from its start once the GL has passed that buffer's own fence (as a rule long since), so storage is made
// only to grow.
struct StreamRing
{
    // With three buffers, the wait on a full one comes only after the two others have been filled
    // as well.
    static constexpr int Count = 3;
    std::array<GLuint, Count> Names{};
    std::array<size_t, Count> Capacities{};
    std::array<GLsync, Count> Fences{};
    int Current = 0;
    // The first free byte of the current buffer; Stream rounds it up before use.
    size_t Head = 0;

    GLuint Name() const { return Names[static_cast<size_t>(Current)]; }
};

// The GL copy of a texture, with the content version it was made from. A Version of all ones marks
// a copy that has to be uploaded at its next use. Depth and Framebuffer are made for render
// targets only and stay 0 otherwise.
struct TextureCopy
{
    GLuint Name = 0;
    uint64_t Version = ~0ull;
    bool Defined = false; // the levels' storage was made by a first upload
    bool RenderTarget = false;
    GLuint Depth = 0; // render targets: depth-stencil renderbuffer
    GLuint Framebuffer = 0;
    UINT Width = 0;
    UINT Height = 0;
};

// Filter and addressing in GL terms. BindTexture compares whole sets with the defaulted operator==
// to see whether a unit's sampler object needs new values.
struct SamplerSettings
{
    GLint MinFilter = GL_NEAREST_MIPMAP_NEAREST;
    GLint MagFilter = GL_NEAREST;
    GLint WrapS = GL_REPEAT;
    GLint WrapT = GL_REPEAT;
    bool operator==(const SamplerSettings&) const = default;
};

struct UniformSlot
{
    std::string Name;
    GLint Location;
    GLenum Type;
    // The array length, 1 for a uniform that is not an array; it multiplies the bytes asked of the
    // effect.
    GLint Count;
};

struct SamplerSlot
{
    // The unit is also the value given to the GLSL sampler when the program was built, so a
    // texture bound to it is the one the shader reads.
    GLint Unit;
    std::string Texture; // effect texture parameter
    SamplerSettings Settings;
    // The device sampler the effect's sampler stands for (its place among the effect's samplers), and
    // whether its block names the addressing: what it leaves out is the device's sampler state, as set.
    int Register = -1;
    bool AddressUGiven = false;
    bool AddressVGiven = false;
};

// A linked program with what has to be sent to it per draw. Failed programs are kept too: the
// error is then reported once, and later draws find the record and are skipped without another
// build.
struct EffectProgram
{
    GLuint Program = 0;
    bool Failed = false;
    std::vector<UniformSlot> Uniforms;
    std::vector<SamplerSlot> Samplers;
};

// What the built-in program's uniforms were last set to.
struct FixedUniforms
{
    // These are uniform locations. Create fills them by position, so a new field needs its lookup
    // at the same place in that list, or every later location shifts by one.
    GLint WorldViewProjection, Pretransformed, ViewportSize, HasColour, HasTexture, ColourOp, ColourArg1, ColourArg2,
        AlphaOp, AlphaArg1, AlphaArg2, AlphaTest, AlphaRef, AlphaFunc, Texture0, Lighting, World, LightDirection,
        LightDiffuse, LightAmbient, MaterialDiffuse, MaterialAmbient, MaterialEmissive, Texture1, HasTexture1,
        Stage1Ops, TextureFactor;
};

// The texture unit uploads are bound to (the last of the cache's units).
constexpr int UploadUnit = 15;

// The GL state the device last sent.
struct GLCache
{
    // The depth, cull and program fields begin with values no draw asks for. The first draw
    // therefore sends the state whatever GL started with.
    int DepthTest = -1;
    int DepthMask = -1;
    GLenum DepthFunc = 0;
    int Cull = -1;
    GLenum FrontFace = 0;
    int Blend = -1;
    GLenum BlendSource = 0;
    GLenum BlendDestination = 0;
    GLenum PolygonMode = 0;
    GLuint Program = ~0u;
    GLuint Vao = ~0u;
    GLuint Framebuffer = ~0u;
    // Zero is GL's own first binding of a unit. ~0u is written where a binding is no longer known,
    // which makes the next BindTexture bind again.
    std::array<GLuint, 16> Textures{};
    std::array<SamplerSettings, 16> Samplers{};
    std::array<bool, 16> SamplerKnown{};
    int ActiveUnit = -1;
    GLint Viewport[4] = {-1, -1, -1, -1};
};

// For vertices already in window pixels, (400, 150) in an 800 x 600 viewport becomes (0.0, 0.5),
// and a depth of 0..1 is widened to GL's -1..1. The position is multiplied by w because the GL
// divides by it afterwards; this keeps the pixel position and still gives perspective-correct
// interpolation.
const char* FixedVertexSource = R"(#version 330 core
layout(location = 0) in vec4 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 2) in vec4 in_Colour;
layout(location = 3) in vec2 in_Tex0;
layout(location = 4) in vec2 in_Tex1;
uniform mat4 u_WorldViewProjection;
uniform int u_HasTexture1; // a second coordinate set (else the second stage reads the first)
uniform int u_Pretransformed;
uniform vec2 u_ViewportSize;
uniform int u_HasColour;
// Fixed-function lighting: one directional light (its direction of travel, in world space) on the
// material; the vertex colour, when there is one, stands for the material's diffuse colour.
uniform int u_Lighting;
uniform mat4 u_World;
uniform vec3 u_LightDirection;
uniform vec4 u_LightDiffuse, u_LightAmbient;
uniform vec4 u_MaterialDiffuse, u_MaterialAmbient, u_MaterialEmissive;
out vec4 v_Colour;
out vec2 v_Tex0;
out vec2 v_Tex1;
void main()
{
    if (u_Pretransformed != 0) {
        // Window pixels, top-left origin; rhw as 1/w.
        vec2 ndc = vec2(in_Position.x / u_ViewportSize.x * 2.0 - 1.0, 1.0 - in_Position.y / u_ViewportSize.y * 2.0);
        float w = in_Position.w > 0.0 ? 1.0 / in_Position.w : 1.0;
        gl_Position = vec4(ndc * w, (in_Position.z * 2.0 - 1.0) * w, w);
    } else {
        gl_Position = u_WorldViewProjection * vec4(in_Position.xyz, 1.0);
    }
    v_Colour = u_HasColour != 0 ? in_Colour : vec4(1.0);
    if (u_Lighting != 0) {
        vec4 diffuse = u_HasColour != 0 ? in_Colour : u_MaterialDiffuse;
        vec3 normal = normalize(mat3(u_World) * in_Normal);
        float facing = max(dot(normal, -normalize(u_LightDirection)), 0.0);
        vec3 lit = u_MaterialEmissive.rgb + u_MaterialAmbient.rgb * u_LightAmbient.rgb +
                   diffuse.rgb * u_LightDiffuse.rgb * facing;
        v_Colour = vec4(clamp(lit, 0.0, 1.0), diffuse.a);
    }
    v_Tex0 = in_Tex0;
    v_Tex1 = u_HasTexture1 != 0 ? in_Tex1 : in_Tex0;
}
)";

// Operation and argument numbers are those of the fixed-function texture stages (D3D9Types.h and the
// stage operations a pass names, StageValue). Stage 0 draws always; stage 1 when its colour operation is not
// Disable (u_Stage1Ops: colour op, arg 1, arg 2, then alpha op, arg 1, arg 2 in the second vector).
const char* FixedFragmentSource = R"(#version 330 core
in vec4 v_Colour;
in vec2 v_Tex0;
in vec2 v_Tex1;
uniform sampler2D u_Texture0;
uniform sampler2D u_Texture1;
uniform int u_HasTexture;
uniform int u_ColourOp, u_ColourArg1, u_ColourArg2;
uniform int u_AlphaOp, u_AlphaArg1, u_AlphaArg2;
uniform ivec3 u_Stage1Ops[2];
uniform vec4 u_TextureFactor;
uniform int u_AlphaTest, u_AlphaFunc;
uniform float u_AlphaRef;
out vec4 o_Colour;
// Arguments: 0 diffuse, 1 current (the stage above's result), 2 texture, 3 texture factor.
vec4 Arg(int which, vec4 current, vec4 texel)
{
    if (which == 1) return current;
    if (which == 2) return texel;
    if (which == 3) return u_TextureFactor;
    return v_Colour;
}
vec4 Op(int op, int a1, int a2, vec4 current, vec4 texel)
{
    vec4 x = Arg(a1, current, texel);
    vec4 y = Arg(a2, current, texel);
    if (op == 2) return x;
    if (op == 3) return y;
    if (op == 4) return x * y;
    if (op == 5) return clamp(2.0 * x * y, 0.0, 1.0);
    if (op == 6) return clamp(4.0 * x * y, 0.0, 1.0);
    if (op == 7) return clamp(x + y, 0.0, 1.0);
    if (op == 8) return clamp(x + y - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(x - y, 0.0, 1.0);
    if (op == 12) return mix(y, x, v_Colour.a);
    if (op == 13) return mix(y, x, texel.a);
    if (op == 14) return mix(y, x, u_TextureFactor.a);
    if (op == 16) return mix(y, x, current.a);
    return current;
}
bool Passes(float a)
{
    if (u_AlphaFunc == 1) return false;
    if (u_AlphaFunc == 2) return a < u_AlphaRef;
    if (u_AlphaFunc == 3) return a == u_AlphaRef;
    if (u_AlphaFunc == 4) return a <= u_AlphaRef;
    if (u_AlphaFunc == 5) return a > u_AlphaRef;
    if (u_AlphaFunc == 7) return a != u_AlphaRef;
    if (u_AlphaFunc == 8) return a >= u_AlphaRef;
    return true;
}
void main()
{
    vec4 texel = u_HasTexture != 0 ? texture(u_Texture0, v_Tex0) : vec4(1.0);
    vec4 colour = Op(u_ColourOp, u_ColourArg1, u_ColourArg2, v_Colour, texel);
    vec4 alpha = Op(u_AlphaOp, u_AlphaArg1, u_AlphaArg2, v_Colour, texel);
    vec4 current = vec4(colour.rgb, alpha.a);
    if (u_Stage1Ops[0].x > 1) {
        vec4 texel1 = texture(u_Texture1, v_Tex1);
        colour = Op(u_Stage1Ops[0].x, u_Stage1Ops[0].y, u_Stage1Ops[0].z, current, texel1);
        alpha = u_Stage1Ops[1].x > 1 ? Op(u_Stage1Ops[1].x, u_Stage1Ops[1].y, u_Stage1Ops[1].z, current, texel1)
                                     : current;
        current = vec4(colour.rgb, alpha.a);
    }
    o_Colour = current;
    if (u_AlphaTest != 0 && !Passes(floor(o_Colour.a * 255.0 + 0.5)))
        discard;
}
)";

// A texture-stage value a pass names: an operation or an argument by its name, or a number.
bool StageValue(const std::string& text, DWORD& value)
{
    // Operations and arguments share this table, so a number can stand for two things: 3 is
    // SelectArg2 as an operation and TFactor as an argument. Which one is meant follows from the
    // state the value is given to. The names are case-sensitive.
    static const std::pair<const char*, DWORD> Names[] = {
        {"Disable", 1},
        {"SelectArg1", 2},
        {"SelectArg2", 3},
        {"Modulate", 4},
        {"Modulate2x", 5},
        {"Modulate4x", 6},
        {"Add", 7},
        {"AddSigned", 8},
        {"AddSigned2x", 9},
        {"Subtract", 10},
        {"AddSmooth", 11},
        {"BlendDiffuseAlpha", 12},
        {"BlendTextureAlpha", 13},
        {"BlendFactorAlpha", 14},
        {"BlendTextureAlphaPM", 15},
        {"BlendCurrentAlpha", 16},
        {"Diffuse", D3DTA_DIFFUSE},
        {"Current", D3DTA_CURRENT},
        {"Texture", D3DTA_TEXTURE},
        {"TFactor", 3},
    };
    for (const auto& name : Names) {
        if (text == name.first) {
            value = name.second;
            return true;
        }
    }
    // Base 0 accepts decimal, hexadecimal and octal, so "0x10" gives 16 and "010" gives 8.
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 0);
    // An empty text also leaves end at the terminator, so it needs its own test. Trailing
    // characters as in "4x" are refused, and value is left untouched on failure.
    if (text.empty() || *end != '\0')
        return false;
    value = static_cast<DWORD>(number);
    return true;
}

// "Name[n]" as the name and the stage n (0 or 1); false for another form or a higher stage.
bool StageName(const std::string& text, std::string& name, int& stage)
{
    // "ColorOp[1]" has its bracket at 7 and a size of 10 = 7 + 3, which gives "ColorOp" and stage
    // 1. "ColorOp[12]" fails on the size. The outputs are written only on success.
    const size_t open = text.find('[');
    if (open == std::string::npos || text.size() != open + 3 || text[open + 2] != ']' ||
        (text[open + 1] != '0' && text[open + 1] != '1'))
        return false;
    name = text.substr(0, open);
    stage = text[open + 1] - '0';
    return true;
}

// An effect parameter a state names: "<Name>" or Name.
std::string ParameterName(const std::string& value)
{
    // The size test comes first because front and back need a character; it also returns a lone
    // "<" unchanged.
    if (value.size() >= 2 && value.front() == '<' && value.back() == '>')
        return value.substr(1, value.size() - 2);
    return value;
}

// D3DCMP_ALWAYS and values outside the enumeration take the default, where each fragment passes.
GLenum CompareFunction(DWORD value)
{
    switch (value) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Factors without a case of their own, D3DBLEND_ONE among them, become GL_ONE.
GLenum BlendFactor(DWORD value)
{
    switch (value) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLint Wrap(DWORD value)
{
    return value == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : value == D3DTADDRESS_BORDER ? GL_CLAMP_TO_BORDER : GL_REPEAT;
}

// GL joins the minification and mip filters in one value. Linear with point mips gives
// GL_LINEAR_MIPMAP_NEAREST; with no mip filter the plain GL_LINEAR or GL_NEAREST reads the base
// level alone.
GLint MinFilter(DWORD minFilter, DWORD mipFilter)
{
    const bool linear = minFilter == D3DTEXF_LINEAR;
    if (mipFilter == D3DTEXF_LINEAR)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    if (mipFilter == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR : GL_NEAREST;
}

// Sampler states of an effect's sampler_state block; givenU and givenV tell whether it names the addressing.
SamplerSettings EffectSampler(const ZFxSampler& sampler, bool& givenU, bool& givenV)
{
    // States the block leaves out keep these values: point filters, no mip filter and wrapping.
    // For the addressing, SetEffectUniforms then puts the device's sampler state in place of the
    // default.
    givenU = false;
    givenV = false;
    DWORD minFilter = D3DTEXF_POINT, magFilter = D3DTEXF_POINT, mipFilter = D3DTEXF_NONE;
    DWORD wrapU = D3DTADDRESS_WRAP, wrapV = D3DTADDRESS_WRAP;
    // Anisotropic counts as linear, and a word that is not known counts as point.
    auto filter = [](const std::string& v) {
        return v == "Linear" || v == "LINEAR" || v == "Anisotropic" ? D3DTEXF_LINEAR
               : v == "None" || v == "NONE"                         ? D3DTEXF_NONE
                                                                    : D3DTEXF_POINT;
    };
    auto address = [](const std::string& v) {
        return v == "Clamp" || v == "CLAMP"     ? D3DTADDRESS_CLAMP
               : v == "Border" || v == "BORDER" ? D3DTADDRESS_BORDER
                                                : D3DTADDRESS_WRAP;
    };
    // If a state is named twice, the last one holds. The address values are all non-zero, so the
    // comparison with 0 turns the mere naming of a state into true, also for Wrap.
    for (const ZFxState& state : sampler.States) {
        if (state.Name == "MinFilter")
            minFilter = filter(state.Value);
        else if (state.Name == "MagFilter")
            magFilter = filter(state.Value);
        else if (state.Name == "MipFilter")
            mipFilter = filter(state.Value);
        else if (state.Name == "AddressU")
            givenU = (wrapU = address(state.Value)) != 0;
        else if (state.Name == "AddressV")
            givenV = (wrapV = address(state.Value)) != 0;
    }
    SamplerSettings settings;
    settings.MinFilter = MinFilter(minFilter, mipFilter);
    settings.MagFilter = magFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    settings.WrapS = Wrap(wrapU);
    settings.WrapT = Wrap(wrapV);
    return settings;
}

// Fields of a flexible vertex format lie in a fixed order, so the offsets follow by adding up the
// sizes. For 0x112 (position, normal, one texture coordinate set) they are 0, 12 and 24, in a
// vertex of 32 bytes.
Layout LayoutFromFVF(DWORD fvf)
{
    Layout layout;
    GLuint offset = 0;
    // A transformed position has a fourth float, rhw, so what follows it begins at 16 and not at
    // 12.
    if (fvf & D3DFVF_XYZRHW) {
        layout.Attributes.push_back({AttrPosition, 4, GL_FLOAT, GL_FALSE, offset});
        layout.Pretransformed = true;
        offset += 16;
    } else if (fvf & D3DFVF_XYZ) {
        layout.Attributes.push_back({AttrPosition, 3, GL_FLOAT, GL_FALSE, offset});
        offset += 12;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.Attributes.push_back({AttrNormal, 3, GL_FLOAT, GL_FALSE, offset});
        layout.HasNormal = true;
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA as the size puts the bytes
        // in order for the shader, and normalising turns 0..255 into 0..1.
        layout.Attributes.push_back({AttrColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, offset});
        layout.HasColour = true;
        offset += 4;
    }
    // Bits 8 to 11 hold the number of coordinate sets: 0x112 gives 1. Each set is taken as two
    // floats, and at most four are given to the shader.
    const DWORD texCount = (fvf >> 8) & 0xF;
    for (DWORD t = 0; t < texCount && t < 4; ++t) {
        layout.Attributes.push_back({AttrTex0 + t, 2, GL_FLOAT, GL_FALSE, offset});
        offset += 8;
    }
    layout.HasTexture = texCount > 0;
    layout.HasTexture1 = texCount > 1;
    return layout;
}

// Each element carries its own offset, so their order does not matter. What has no counterpart
// among the attributes is left out of the layout, and the remaining elements still read from the
// right place.
Layout LayoutFromDeclaration(const IDirect3DVertexDeclaration9& declaration)
{
    Layout layout;
    for (const D3DVERTEXELEMENT9& element : declaration.GetElements()) {
        // The draw calls aim the attributes at stream 0, so an element of another stream has no
        // buffer to read from.
        if (element.Stream != 0)
            continue;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLboolean normalised = GL_FALSE;
        switch (element.Type) {
        case D3DDECLTYPE_FLOAT1:
            size = 1;
            break;
        case D3DDECLTYPE_FLOAT2:
            size = 2;
            break;
        case D3DDECLTYPE_FLOAT3:
            size = 3;
            break;
        case D3DDECLTYPE_FLOAT4:
            size = 4;
            break;
        case D3DDECLTYPE_D3DCOLOR:
            size = GL_BGRA;
            type = GL_UNSIGNED_BYTE;
            normalised = GL_TRUE;
            break;
        default:
            // Goes on with the next element of the loop, so an element of a type not listed above
            // is dropped.
            continue;
        }
        // Stays at this value for a usage that is not handled, a second colour, or a texture
        // coordinate set from 4 up; the test after the switch then drops the element.
        GLuint location = AttributeCount;
        switch (element.Usage) {
        case D3DDECLUSAGE_POSITION:
            location = AttrPosition;
            break;
        case D3DDECLUSAGE_NORMAL:
            location = AttrNormal;
            layout.HasNormal = true;
            break;
        case D3DDECLUSAGE_COLOR:
            location = element.UsageIndex == 0 ? AttrColour : AttributeCount;
            layout.HasColour = layout.HasColour || element.UsageIndex == 0;
            break;
        case D3DDECLUSAGE_TEXCOORD:
            location = element.UsageIndex < 4 ? AttrTex0 + element.UsageIndex : AttributeCount;
            layout.HasTexture = true;
            layout.HasTexture1 = layout.HasTexture1 || element.UsageIndex == 1;
            break;
        case D3DDECLUSAGE_BLENDWEIGHT:
            location = AttrBlendWeight;
            break;
        case D3DDECLUSAGE_BLENDINDICES:
            location = AttrBlendIndices;
            break;
        default:
            break;
        }
        if (location < AttributeCount)
            layout.Attributes.push_back({location, size, type, normalised, element.Offset});
    }
    return layout;
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Returns 0 on failure, with the shader object deleted and the compiler's message appended to log.
// The message is cut to the size of the buffer.
GLuint Compile(GLenum kind, const std::string& source, std::string& log)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log += buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 if either stage or the link fails, leaving no GL object behind and the reason in log.
// The fragment stage is not compiled when the vertex stage has failed, so log then holds the
// vertex message alone.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string& log)
{
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; the GL frees it together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buffer[2048];
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        log += buffer;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The device whose copies the resource observer drops (one GL device at a time).
std::mutex GoneGuard;
// Points at the Gone list of the live device, or is null. Both the pointer and the list are used
// under GoneGuard.
std::vector<const ZD3DResource*>* GoneList = nullptr;

// Queues the address and does no GL work, since a resource may be released on a thread that has no
// GL context. DropGone does the deleting later on the drawing side. The pointer serves as a map
// key and must not be dereferenced, because the object is going away.
void ResourceGone(const ZD3DResource* gone)
{
    std::lock_guard<std::mutex> guard(GoneGuard);
    if (GoneList)
        GoneList->push_back(gone);
}
} // namespace

struct ZGLDevice::Impl
{
    ZSDLWindow* Window = nullptr;
    // State is what the caller has asked for, Cache is what the GL was last told. A draw compares
    // the two and sends the difference.
    ZD3DDeviceState State{};
    GLCache Cache;
    uint64_t Calls = 0;
    uint64_t Draws = 0;

    // The frame: an off-screen target the window's size.
    GLuint FrameBuffer = 0;
    GLuint FrameColour = 0;
    GLuint FrameDepth = 0;
    UINT FrameWidth = 0;
    UINT FrameHeight = 0;
    IDirect3DTexture9* Target = nullptr; // the render-target texture drawn into, or null

    GLuint FixedProgram = 0;
    FixedUniforms Fixed{};
    StreamRing StreamVertices;
    StreamRing StreamIndices;
    // One white pixel, bound where a texture is absent: multiplying by it leaves the other colour
    // as it is.
    GLuint WhiteTexture = 0;
    // One sampler object per texture unit, bound once in Create. A bound sampler object takes
    // precedence over the texture's own filter and wrap parameters, so one texture can be read
    // with different settings on two units.
    std::array<GLuint, 16> SamplerObjects{};

    // The keys are addresses, and a new resource may get the address of one already freed. This is
    // why the draw calls run DropGone before they look anything up.
    std::unordered_map<const void*, BufferCopy> Buffers;
    std::unordered_map<const void*, TextureCopy> Textures;
    std::unordered_map<const void*, Layout> DeclarationLayouts;
    std::unordered_map<DWORD, Layout> FVFLayouts;
    // Programs by effect serial and pass, and by their source texts (effects of one file share them).
    std::map<std::pair<uint64_t, std::string>, EffectProgram*> EffectPrograms;
    // Owns the programs; EffectPrograms holds plain pointers into it. Entries stay until the
    // device is destroyed, so those pointers remain valid.
    std::map<std::string, std::unique_ptr<EffectProgram>> ProgramsBySource;
    std::vector<const ZD3DResource*> Gone;
    // Scratch memory for one uniform's value, kept as a member so that its storage is reused from
    // draw to draw.
    std::vector<uint8_t> UniformBytes;

    void Count(uint64_t n = 1) { Calls += n; }
    void DropGone();
    void MakeFrame(UINT width, UINT height);
    void BindFramebuffer(GLuint name);
    void ApplyViewport();
    void ApplyRenderStates();
    void BindTexture(int unit, GLuint name, const SamplerSettings& settings);
    GLuint TextureName(IDirect3DBaseTexture9* base);
    // Sends every level of the texture to the texture bound on unit 0: define makes the levels' storage,
    // otherwise the texels are replaced in place.
    void UploadLevels(const IDirect3DTexture9& texture, bool define);
    GLuint BufferName(GLenum target, const void* key, const uint8_t* data, size_t size, unsigned long lockCount);
    // Copies size bytes into the ring at a multiple of unit bytes and gives that place.
    size_t Stream(StreamRing& ring, const void* data, size_t size, size_t unit);
    // Gives the layout of the current declaration or vertex format. The pointer stays good while
    // the maps grow, since an unordered_map does not move its elements.
    Layout* CurrentLayout();
    void PointAttributes(Layout& layout, GLuint buffer, GLintptr base, GLsizei stride);
    bool UseProgram(const Layout& layout);
    EffectProgram* ProgramFor(ID3DXEffect& effect, UINT pass);
    void SetEffectUniforms(ID3DXEffect& effect, EffectProgram& program);
    void SetFixedUniforms(const Layout& layout);
    static void ApplyPassStages(const ID3DXEffect& effect, const ZFxPass& pass,
                                DWORD (&stages)[2][ZD3D_STAGESTATE_LIMIT], IDirect3DBaseTexture9* (&textures)[2],
                                float (&factor)[4]);
    void UseGLProgram(GLuint program)
    {
        if (Cache.Program != program) {
            glUseProgram(program);
            Cache.Program = program;
            Count();
        }
    }
    void UseVao(GLuint vao)
    {
        if (Cache.Vao != vao) {
            glBindVertexArray(vao);
            Cache.Vao = vao;
            Count();
        }
    }
};

// Deletes the GL copies of resources released since the last call. It has to run before a draw
// looks up its resources, or a new object at a reused address would be given the old object's
// copy. The GL context must be current.
void ZGLDevice::Impl::DropGone()
{
    std::vector<const ZD3DResource*> gone;
    {
        std::lock_guard<std::mutex> guard(GoneGuard);
        // Taking the whole list in one swap keeps the lock short; a thread releasing a resource
        // does not wait for the GL calls below.
        gone.swap(Gone);
    }
    for (const ZD3DResource* object : gone) {
        // The maps are filled with pointers to the derived types, so finding an entry by this base
        // pointer relies on ZD3DResource lying at the very start of each resource object.
        const void* key = object;
        if (auto it = Buffers.find(key); it != Buffers.end()) {
            glDeleteBuffers(1, &it->second.Name);
            Buffers.erase(it);
        }
        if (auto it = Textures.find(key); it != Textures.end()) {
            TextureCopy& copy = it->second;
            // The GL may give a deleted texture's name to the next one made. Without this the
            // cache would take the new texture as already bound and skip the bind.
            for (GLuint& bound : Cache.Textures) {
                if (bound == copy.Name)
                    bound = ~0u;
            }
            glDeleteTextures(1, &copy.Name);
            if (copy.Framebuffer) {
                glDeleteFramebuffers(1, &copy.Framebuffer);
                glDeleteRenderbuffers(1, &copy.Depth);
            }
            // Drawing must not go on with a target that no longer exists; ApplyViewport and
            // Present both read through this pointer.
            if (Target == object)
                Target = nullptr;
            Textures.erase(it);
        }
        if (auto it = DeclarationLayouts.find(key); it != DeclarationLayouts.end()) {
            // As with textures, a vertex array name can be reused, so the cache has to forget it.
            if (Cache.Vao == it->second.Vao)
                Cache.Vao = ~0u;
            glDeleteVertexArrays(1, &it->second.Vao);
            DeclarationLayouts.erase(it);
        }
    }
}

// Makes the off-screen frame in a new size and drops the old one with its contents. It leaves the
// new frame bound for drawing, so it must not be called while a render-target texture is in use.
void ZGLDevice::Impl::MakeFrame(UINT width, UINT height)
{
    if (FrameBuffer) {
        glDeleteFramebuffers(1, &FrameBuffer);
        glDeleteTextures(1, &FrameColour);
        glDeleteRenderbuffers(1, &FrameDepth);
    }
    FrameWidth = width;
    FrameHeight = height;
    glGenTextures(1, &FrameColour);
    glBindTexture(GL_TEXTURE_2D, FrameColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenRenderbuffers(1, &FrameDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, FrameDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glGenFramebuffers(1, &FrameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, FrameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FrameColour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FrameDepth);
    // The calls above went past BindFramebuffer and BindTexture. The framebuffer is known, but the
    // new texture was bound on whichever unit was active, so all texture bindings are marked as
    // unknown.
    Cache.Framebuffer = FrameBuffer;
    Cache.ActiveUnit = -1;
    Cache.Textures.fill(~0u);
    Count(12);
}

void ZGLDevice::Impl::BindFramebuffer(GLuint name)
{
    if (Cache.Framebuffer != name) {
        glBindFramebuffer(GL_FRAMEBUFFER, name);
        Cache.Framebuffer = name;
        Count();
    }
}

// Direct3D counts a viewport's Y from the top of the target, the GL from the bottom. In a target
// 768 high, Y = 100 with a height of 200 becomes 768 - 300 = 468. The same viewport therefore
// gives another box when the target's height changes.
void ZGLDevice::Impl::ApplyViewport()
{
    const D3DVIEWPORT9& v = State.Viewport;
    const UINT targetHeight = Target ? Target->GetHeight() : FrameHeight;
    const GLint box[4] = {static_cast<GLint>(v.X),
                          static_cast<GLint>(targetHeight) - static_cast<GLint>(v.Y + v.Height),
                          static_cast<GLint>(v.Width), static_cast<GLint>(v.Height)};
    if (std::memcmp(box, Cache.Viewport, sizeof box) != 0) {
        glViewport(box[0], box[1], box[2], box[3]);
        std::memcpy(Cache.Viewport, box, sizeof box);
        Count();
    }
}

// Sends the recorded render states that differ from what the GL has. It runs in each draw before
// the program is chosen; with nothing changed it makes no GL call.
void ZGLDevice::Impl::ApplyRenderStates()
{
    const DWORD* rs = State.RenderStates;
    // The state is an enumeration and not a flag: any value except D3DZB_FALSE turns the test on.
    const int depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE ? 1 : 0;
    if (depthTest != Cache.DepthTest) {
        depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        Cache.DepthTest = depthTest;
        Count();
    }
    const int depthMask = rs[D3DRS_ZWRITEENABLE] ? 1 : 0;
    if (depthMask != Cache.DepthMask) {
        glDepthMask(depthMask ? GL_TRUE : GL_FALSE);
        Cache.DepthMask = depthMask;
        Count();
    }
    const GLenum depthFunc = CompareFunction(rs[D3DRS_ZFUNC]);
    if (depthFunc != Cache.DepthFunc) {
        glDepthFunc(depthFunc);
        Cache.DepthFunc = depthFunc;
        Count();
    }
    // The device's cull modes name the winding seen on screen: clockwise culls triangles that appear
    // clockwise, so the front faces are the counter-clockwise ones, and the other way round.
    const DWORD cullMode = rs[D3DRS_CULLMODE];
    const int cull = (cullMode == D3DCULL_CW || cullMode == D3DCULL_CCW) ? 1 : 0;
    if (cull != Cache.Cull) {
        cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        Cache.Cull = cull;
        Count();
    }
    // The winding matters only while culling is on, so it is neither sent nor recorded otherwise.
    // The cache keeps the last winding sent and compares against it when culling returns.
    if (cull) {
        const GLenum front = cullMode == D3DCULL_CCW ? GL_CW : GL_CCW;
        if (front != Cache.FrontFace) {
            glFrontFace(front);
            Cache.FrontFace = front;
            Count();
        }
    }
    const int blend = rs[D3DRS_ALPHABLENDENABLE] ? 1 : 0;
    if (blend != Cache.Blend) {
        blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        Cache.Blend = blend;
        Count();
    }
    // The factors are likewise compared only while blending is on; a change made in between is
    // picked up by the first blended draw.
    if (blend) {
        const GLenum source = BlendFactor(rs[D3DRS_SRCBLEND]);
        const GLenum destination = BlendFactor(rs[D3DRS_DESTBLEND]);
        if (source != Cache.BlendSource || destination != Cache.BlendDestination) {
            glBlendFunc(source, destination);
            Cache.BlendSource = source;
            Cache.BlendDestination = destination;
            Count();
        }
    }
    const GLenum mode = rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                        : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                                : GL_FILL;
    if (mode != Cache.PolygonMode) {
        glPolygonMode(GL_FRONT_AND_BACK, mode);
        Cache.PolygonMode = mode;
        Count();
    }
    // Part of each draw, because SetViewport and SetRenderTarget merely record the viewport.
    ApplyViewport();
}

// Puts a texture and its sampling settings on a unit, sending only what changed. Binding works on
// the active unit, so the unit is selected first; sampler parameters are set on an object by name
// and need no active unit.
void ZGLDevice::Impl::BindTexture(int unit, GLuint name, const SamplerSettings& settings)
{
    if (Cache.Textures[unit] != name) {
        if (Cache.ActiveUnit != unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            Cache.ActiveUnit = unit;
            Count();
        }
        glBindTexture(GL_TEXTURE_2D, name);
        Cache.Textures[unit] = name;
        Count();
    }
    // SamplerKnown covers the first use, where the cached settings may equal the wanted ones
    // although nothing was ever sent.
    if (!Cache.SamplerKnown[unit] || !(Cache.Samplers[unit] == settings)) {
        const GLuint sampler = SamplerObjects[unit];
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, settings.MinFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, settings.MagFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, settings.WrapS);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, settings.WrapT);
        Cache.Samplers[unit] = settings;
        Cache.SamplerKnown[unit] = true;
        Count(4);
    }
}

// Gives the GL texture for a resource, bringing its texels up to date first. Null gives the white
// texture. A copy of the right version returns at once; otherwise a render target gets its storage
// on first use, and other textures are uploaded. Binding the result for drawing is left to the
// caller.
GLuint ZGLDevice::Impl::TextureName(IDirect3DBaseTexture9* base)
{
    auto* texture = static_cast<IDirect3DTexture9*>(base);
    if (!texture)
        return WhiteTexture;
    TextureCopy& copy = Textures[texture];
    const uint64_t version = texture->GetContentVersion();
    if (copy.Name && copy.Version == version)
        return copy.Name;
    const bool first = copy.Name == 0;
    if (first)
        glGenTextures(1, &copy.Name);
    copy.Width = texture->GetWidth();
    copy.Height = texture->GetHeight();
    // Uploads go through the last unit, which no program samples: a texture uploaded while a pass binds its
    // samplers must not take the place of one bound to a lower unit just before.
    if (Cache.ActiveUnit != UploadUnit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(UploadUnit));
        Cache.ActiveUnit = UploadUnit;
    }
    // Binds directly and notes it in the cache by hand, so that BindTexture still knows what the
    // upload unit holds.
    glBindTexture(GL_TEXTURE_2D, copy.Name);
    Cache.Textures[UploadUnit] = copy.Name;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    if (desc.Usage & D3DUSAGE_RENDERTARGET) {
        copy.RenderTarget = true;
        // The content of a render target comes from GL drawing and not from memory, so a new
        // version is noted and nothing is uploaded.
        copy.Version = version;
        if (first) {
            // A single channel of 32-bit floats; with no data given, the storage is undefined
            // until the clear below.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, static_cast<GLsizei>(copy.Width), static_cast<GLsizei>(copy.Height),
                         0, GL_RED, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glGenRenderbuffers(1, &copy.Depth);
            glBindRenderbuffer(GL_RENDERBUFFER, copy.Depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(copy.Width),
                                  static_cast<GLsizei>(copy.Height));
            glGenFramebuffers(1, &copy.Framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, copy.Framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy.Name, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, copy.Depth);
            // Nothing drawn yet: as far as the map sees, nothing casts a shadow.
            const GLfloat far[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            glClearBufferfv(GL_COLOR, 0, far);
            // Cache.Framebuffer was not changed while the new target was set up, so it still names
            // the framebuffer that drawing was using.
            glBindFramebuffer(GL_FRAMEBUFFER, Cache.Framebuffer);
            Count(10);
        }
        return copy.Name;
    }
    // The texels are copied while no level is locked (a texture may be filled on another thread); a texture
    // locked just now keeps its last upload and is uploaded at a later draw. The first upload defines each
    // level; later ones replace the texels in place.
    const bool uploaded = texture->ReadUnlocked([&] {
        // Read again inside the callback: another thread may have filled the texture since the
        // first reading, and the number stored must belong to the texels copied here.
        copy.Version = texture->GetContentVersion();
        UploadLevels(*texture, !copy.Defined);
    });
    // Without an upload the version goes back to all ones, which makes the next use try again.
    if (uploaded)
        copy.Defined = true;
    else
        copy.Version = ~0ull;
    return copy.Name;
}

// Works on the texture bound to the active unit; TextureName binds it on UploadUnit before the
// call. The format decides the GL format, the client layout and whether the data comes in
// compressed blocks.
void ZGLDevice::Impl::UploadLevels(const IDirect3DTexture9& texture, bool define)
{
    const UINT levels = texture.GetLevelCount();
    const D3DFORMAT format = texture.GetFormat();
    // By default the GL expects a chain of levels down to 1 x 1 and treats a shorter one as
    // incomplete. Naming the last level, 3 for a texture of 4 levels, makes the given ones
    // sufficient.
    if (define)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels > 0 ? levels - 1 : 0));
    // Formats with an X in place of alpha have no meaningful bits there; for them the swizzle
    // makes the shader read alpha as 1.
    GLint swizzleAlpha = GL_ALPHA;
    // Rows follow each other without padding. Under the default alignment of 4, a level 3 pixels
    // wide with 2 bytes each would be read in steps of 8 bytes instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (UINT level = 0; level < levels; ++level) {
        D3DSURFACE_DESC ld{};
        texture.GetLevelDesc(level, &ld);
        const GLsizei w = static_cast<GLsizei>(ld.Width);
        const GLsizei h = static_cast<GLsizei>(ld.Height);
        const uint8_t* data = texture.GetLevelData(level);
        const GLsizei size = static_cast<GLsizei>(texture.GetLevelSize(level));
        const GLint lv = static_cast<GLint>(level);
        // Internal format, then the client layout of the texels (compressed formats: the block format).
        GLenum internal = GL_RGBA8, layout = GL_BGRA, type = GL_UNSIGNED_BYTE;
        bool compressed = false;
        switch (format) {
        case D3DFMT_DXT1:
            internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
            compressed = true;
            break;
        // DXT2 has the block layout of DXT3, and DXT4 that of DXT5. The pairs differ in whether
        // the colours are premultiplied by alpha, which the upload does not need to know.
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
            internal = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
            compressed = true;
            break;
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            internal = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            compressed = true;
            break;
        case D3DFMT_R5G6B5:
            internal = GL_RGB8;
            layout = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            // With the GL_BGRA layout left from above, the reversed type puts blue into the lowest
            // bits and alpha into the highest, as the Direct3D 16-bit formats have them.
            internal = GL_RGB5_A1;
            type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
            swizzleAlpha = format == D3DFMT_X1R5G5B5 ? GL_ONE : GL_ALPHA;
            break;
        case D3DFMT_A4R4G4B4:
            internal = GL_RGBA4;
            type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
            break;
        default: // A8R8G8B8, X8R8G8B8: bytes blue, green, red, alpha
            swizzleAlpha = format == D3DFMT_X8R8G8B8 ? GL_ONE : GL_ALPHA;
            break;
        }
        if (compressed && define)
            glCompressedTexImage2D(GL_TEXTURE_2D, lv, internal, w, h, 0, size, data);
        else if (compressed)
            glCompressedTexSubImage2D(GL_TEXTURE_2D, lv, 0, 0, w, h, internal, size, data);
        else if (define)
            glTexImage2D(GL_TEXTURE_2D, lv, static_cast<GLint>(internal), w, h, 0, layout, type, data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, lv, 0, 0, w, h, layout, type, data);
        Count();
    }
    if (define) {
        // The swizzle belongs to the texture object, so setting it once with the storage is
        // enough; later uploads into the same levels keep it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzleAlpha);
        Count(2);
    }
    Count();
}

// Gives the GL buffer holding the resource's current bytes. When the lock count and size are
// unchanged the buffer is used as it is; after a lock the whole content is sent again. The key is
// the resource's address.
GLuint ZGLDevice::Impl::BufferName(GLenum target, const void* key, const uint8_t* data, size_t size,
                                   unsigned long lockCount)
{
    BufferCopy& copy = Buffers[key];
    if (copy.Name && copy.LockCount == lockCount && copy.Size == size)
        return copy.Name;
    if (!copy.Name)
        glGenBuffers(1, &copy.Name);
    // The element-array binding belongs to the bound vertex array: upload through the array binding.
    (void)target;
    glBindBuffer(GL_COPY_WRITE_BUFFER, copy.Name);
    // This replaces the storage under the same name. Attribute pointers that name the buffer stay
    // valid, and draws already issued still read the old bytes.
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), data, GL_STATIC_DRAW);
    copy.LockCount = lockCount;
    copy.Size = size;
    Count(2);
    return copy.Name;
}

// Places data in the ring and returns its byte offset there. The ring may have moved to another
// buffer during the call, so ring.Name() has to be read afterwards. unit must not be 0.
size_t ZGLDevice::Impl::Stream(StreamRing& ring, const void* data, size_t size, size_t unit)
{
    constexpr size_t FirstCapacity = size_t{4} << 20;
    // Rounds up to a whole number of units: with Head = 100 and unit = 32 the data goes to 128,
    // which a draw can name as vertex 4.
    size_t at = (ring.Head + unit - 1) / unit * unit;
    auto current = static_cast<size_t>(ring.Current);
    if (at + size > ring.Capacities[current]) {
        // A capacity of 0 means this buffer was never given storage, so no draw reads it, and it
        // is allocated in place without a fence.
        if (ring.Capacities[current] != 0) {
            // This buffer stays with the draws that read it; the next one is taken once the GL is done with it.
            ring.Fences[current] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            ring.Current = (ring.Current + 1) % StreamRing::Count;
            current = static_cast<size_t>(ring.Current);
            Count();
            if (GLsync fence = ring.Fences[current]) {
                // Waits in steps of one second until the fence has passed; a failed wait ends the
                // loop too. The flush flag makes sure the fence has been handed to the GL, since
                // otherwise the wait might not end.
                GLenum waited = GL_TIMEOUT_EXPIRED;
                while (waited == GL_TIMEOUT_EXPIRED)
                    waited = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
                glDeleteSync(fence);
                ring.Fences[current] = nullptr;
                Count(2);
            }
        }
        at = 0;
        if (size > ring.Capacities[current]) {
            // The size starts at 4 MiB and doubles: data of 10 MiB gets 16 MiB. A buffer that
            // already has storage grows from its own capacity.
            size_t capacity = std::max(ring.Capacities[current], FirstCapacity);
            while (capacity < size)
                capacity *= 2;
            glBindBuffer(GL_COPY_WRITE_BUFFER, ring.Name());
            glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
            ring.Capacities[current] = capacity;
            Count(2);
        }
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, ring.Name());
    // Unsynchronised mapping does not wait for running draws. It is allowed because the range lies
    // behind everything written to this buffer in this round, and the round before was waited for
    // through the fence.
    void* target = glMapBufferRange(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target) {
        std::memcpy(target, data, size);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        // If mapping fails the data is copied by an ordinary call, so the draw still finds it at
        // the same offset.
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size), data);
    }
    ring.Head = at + size;
    Count(3);
    return at;
}

// A declaration takes precedence over the vertex format code. Null means that neither is set or
// that no attribute could be used, and the draw calls then return D3DERR_INVALIDCALL. Layouts are
// built on first use and kept.
Layout* ZGLDevice::Impl::CurrentLayout()
{
    Layout* layout = nullptr;
    if (State.Declaration) {
        auto it = DeclarationLayouts.find(State.Declaration);
        if (it == DeclarationLayouts.end())
            it = DeclarationLayouts.emplace(State.Declaration, LayoutFromDeclaration(*State.Declaration)).first;
        layout = &it->second;
    } else if (State.FVF) {
        auto it = FVFLayouts.find(State.FVF);
        if (it == FVFLayouts.end())
            it = FVFLayouts.emplace(State.FVF, LayoutFromFVF(State.FVF)).first;
        layout = &it->second;
    }
    if (!layout || layout->Attributes.empty())
        return nullptr;
    // Which attributes are enabled is stored in the vertex array, so it is set once when the array
    // is made. Where they point is left to PointAttributes.
    if (!layout->Vao) {
        glGenVertexArrays(1, &layout->Vao);
        UseVao(layout->Vao);
        for (const AttributeSource& attribute : layout->Attributes)
            glEnableVertexAttribArray(attribute.Location);
        Count(1 + layout->Attributes.size());
    }
    return layout;
}

void ZGLDevice::Impl::PointAttributes(Layout& layout, GLuint buffer, GLintptr base, GLsizei stride)
{
    // Comes before the early return: even with the pointers in place, the array has to be bound
    // for the draw and for the index buffer binding that follows.
    UseVao(layout.Vao);
    if (layout.Buffer == buffer && layout.Base == base && layout.Stride == stride)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const AttributeSource& a : layout.Attributes) {
        // With a buffer bound, the GL reads this pointer argument as a byte offset into the
        // buffer.
        const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(base + a.Offset));
        if (a.Location == AttrBlendIndices && a.Type == GL_UNSIGNED_BYTE)
            glVertexAttribPointer(a.Location, a.Size, a.Type, GL_FALSE, stride, at);
        else
            glVertexAttribPointer(a.Location, a.Size, a.Type, a.Normalised, stride, at);
    }
    layout.Buffer = buffer;
    layout.Base = base;
    layout.Stride = stride;
    Count(1 + layout.Attributes.size());
}

// Finds or builds the program of an effect's pass, looking first by effect and program names and
// then by source text. Null means the pass does not exist. A program that cannot be built comes
// back with Failed set, and UseProgram tests both.
EffectProgram* ZGLDevice::Impl::ProgramFor(ID3DXEffect& effect, UINT pass)
{
    const ZFxPass* desc = effect.GetPassDesc(pass);
    if (!desc)
        return nullptr;
    // Passes of one effect that name the same two programs get the same key and share the result.
    const auto key = std::make_pair(effect.GetSerial(), desc->VertexProgram + "/" + desc->PixelProgram);
    if (auto it = EffectPrograms.find(key); it != EffectPrograms.end())
        return it->second;
    std::string common;
    const std::string* vertex = nullptr;
    const std::string* fragment = nullptr;
    for (const ZFxGlsl& glsl : effect.GetGlsl()) {
        // All the common pieces are joined in their order in the effect and go in front of both
        // stages.
        if (glsl.Kind == ZFxGlslKind::Common)
            common += glsl.Source;
        else if (glsl.Kind == ZFxGlslKind::Vertex && glsl.Name == desc->VertexProgram)
            vertex = &glsl.Source;
        else if (glsl.Kind == ZFxGlslKind::Fragment && glsl.Name == desc->PixelProgram)
            fragment = &glsl.Source;
    }
    EffectProgram* program = nullptr;
    if (!vertex || !fragment) {
        std::fprintf(stderr, "ZRender: no OpenGL program for pass %s/%s of an effect; its draws are skipped\n",
                     desc->VertexProgram.c_str(), desc->PixelProgram.c_str());
        auto failed = std::make_unique<EffectProgram>();
        failed->Failed = true;
        program = failed.get();
        // The prefix keeps these records apart from real programs, whose keys begin with
        // "#version". The effect's serial is part of the key, so each effect gets its own record.
        ProgramsBySource.emplace("missing:" + std::to_string(effect.GetSerial()) + key.second, std::move(failed));
        EffectPrograms[key] = program;
        return program;
    }
    // The version line has to come before any other GLSL code, so the common text is placed after
    // it.
    const std::string head = "#version 330 core\n" + common + "\n";
    const std::string vertexText = head + *vertex;
    const std::string fragmentText = head + *fragment;
    // The zero character marks where the vertex text ends, so two pairs of texts that are equal
    // only when run together still have different keys.
    const std::string sourceKey = vertexText + '\0' + fragmentText;
    // Another effect with the same texts arrives here with its own serial and reuses the program.
    // The slots of a shared program are those read from the effect that built it.
    if (auto it = ProgramsBySource.find(sourceKey); it != ProgramsBySource.end()) {
        program = it->second.get();
    } else {
        auto made = std::make_unique<EffectProgram>();
        std::string log;
        made->Program = Link(vertexText, fragmentText, log);
        if (!made->Program) {
            std::fprintf(stderr, "ZRender: OpenGL program %s/%s does not build:\n%s\n", desc->VertexProgram.c_str(),
                         desc->PixelProgram.c_str(), log.c_str());
            made->Failed = true;
        } else {
            GLint count = 0;
            glGetProgramiv(made->Program, GL_ACTIVE_UNIFORMS, &count);
            // glUniform1i below sets the program in use, so the new program has to be made
            // current; the cache is told, since UseGLProgram is bypassed.
            glUseProgram(made->Program);
            Cache.Program = made->Program;
            GLint unit = 0;
            for (GLint u = 0; u < count; ++u) {
                char name[256];
                GLint size = 0;
                GLenum type = 0;
                glGetActiveUniform(made->Program, static_cast<GLuint>(u), sizeof name, nullptr, &size, &type, name);
                std::string text = name;
                // The GL reports an array as "Name[0]", while the effect is asked for plain
                // "Name". The location is looked up with the name as reported.
                if (const size_t bracket = text.find('['); bracket != std::string::npos)
                    text.resize(bracket);
                const GLint location = glGetUniformLocation(made->Program, name);
                if (type == GL_SAMPLER_2D) {
                    // Samplers get units 0, 1, 2 and so on in the order the GL lists them.
                    // Register is the sampler's place in the effect instead, which can differ from
                    // the unit; it stays -1 if the effect has no sampler of that name.
                    SamplerSlot slot{unit, text, SamplerSettings{}};
                    int index = 0;
                    for (const ZFxSampler& sampler : effect.GetSamplers()) {
                        if (sampler.Name == text) {
                            slot.Texture = sampler.Texture;
                            slot.Settings = EffectSampler(sampler, slot.AddressUGiven, slot.AddressVGiven);
                            slot.Register = index;
                        }
                        ++index;
                    }
                    // The unit number is kept by the program, so one call at build time serves for
                    // all draws.
                    glUniform1i(location, unit);
                    made->Samplers.push_back(slot);
                    ++unit;
                } else {
                    made->Uniforms.push_back(UniformSlot{text, location, type, size});
                }
            }
        }
        program = made.get();
        ProgramsBySource.emplace(sourceKey, std::move(made));
        Count(4);
    }
    EffectPrograms[key] = program;
    return program;
}

// Sends an effect's values to the program in use, at each draw. Effects can share a program, so
// the values it still holds may come from another effect. The program must be current before this
// is called.
void ZGLDevice::Impl::SetEffectUniforms(ID3DXEffect& effect, EffectProgram& program)
{
    for (const UniformSlot& u : program.Uniforms) {
        size_t bytes = 0;
        switch (u.Type) {
        case GL_FLOAT:
            bytes = 4;
            break;
        case GL_FLOAT_VEC2:
            bytes = 8;
            break;
        case GL_FLOAT_VEC3:
            bytes = 12;
            break;
        case GL_FLOAT_VEC4:
            bytes = 16;
            break;
        case GL_FLOAT_MAT4:
            bytes = 64;
            break;
        case GL_INT:
            bytes = 4;
            break;
        default:
            // A uniform whose type has no case here is not sent.
            continue;
        }
        // An array needs the bytes of all its elements: four 4 x 4 matrices take 4 * 64 = 256.
        bytes *= static_cast<size_t>(u.Count);
        UniformBytes.assign(bytes, 0);
        // When the effect cannot give the value, the uniform is skipped and keeps what the program
        // last had.
        if (FAILED(effect.GetValue(u.Name.c_str(), UniformBytes.data(), static_cast<UINT>(bytes))))
            continue;
        const auto* f = reinterpret_cast<const GLfloat*>(UniformBytes.data());
        switch (u.Type) {
        case GL_FLOAT:
            glUniform1fv(u.Location, u.Count, f);
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(u.Location, u.Count, f);
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(u.Location, u.Count, f);
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(u.Location, u.Count, f);
            break;
        case GL_FLOAT_MAT4:
            glUniformMatrix4fv(u.Location, u.Count, GL_FALSE, f);
            break;
        case GL_INT:
            glUniform1iv(u.Location, u.Count, reinterpret_cast<const GLint*>(UniformBytes.data()));
            break;
        default:
            break;
        }
        Count();
    }
    for (const SamplerSlot& s : program.Samplers) {
        // A copy, because the device's addressing is filled in anew for each draw and must not be
        // stored in the shared slot.
        SamplerSettings settings = s.Settings;
        // Register indexes the device's sampler table, so -1 and places beyond the table are
        // excluded. Such a sampler uses the effect's settings alone.
        if (s.Register >= 0 && s.Register < static_cast<int>(ZD3D_MAX_SAMPLERS)) {
            const DWORD* device = State.SamplerStates[s.Register];
            if (!s.AddressUGiven)
                settings.WrapS = Wrap(device[D3DSAMP_ADDRESSU]);
            if (!s.AddressVGiven)
                settings.WrapT = Wrap(device[D3DSAMP_ADDRESSV]);
        }
        // The texture is the one recorded under the effect's parameter name; if there is none,
        // TextureName gives the white one.
        BindTexture(s.Unit, TextureName(effect.GetRecordedTexture(s.Texture.c_str())), settings);
    }
}

// Lays the states a pass names over the caller's copies of the stage values, textures and factor.
// The device's own state is not changed, so nothing has to be undone when the pass ends. States
// that mean nothing here are passed over.
void ZGLDevice::Impl::ApplyPassStages(const ID3DXEffect& effect, const ZFxPass& pass,
                                      DWORD (&stages)[2][ZD3D_STAGESTATE_LIMIT], IDirect3DBaseTexture9* (&textures)[2],
                                      float (&factor)[4])
{
    static const std::pair<const char*, D3DTEXTURESTAGESTATETYPE> Kinds[] = {
        {"ColorOp", D3DTSS_COLOROP}, {"ColorArg1", D3DTSS_COLORARG1}, {"ColorArg2", D3DTSS_COLORARG2},
        {"AlphaOp", D3DTSS_ALPHAOP}, {"AlphaArg1", D3DTSS_ALPHAARG1}, {"AlphaArg2", D3DTSS_ALPHAARG2},
    };
    // The scanner keeps a state's tokens apart by spaces ("Texture [ 0 ]", "< DiffuseTex >").
    const auto solid = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    for (const ZFxState& spaced : pass.States) {
        const ZFxState state{solid(spaced.Name), solid(spaced.Value)};
        if (state.Name == "TextureFactor") {
            float value[4];
            // Read into a local array first, so a parameter that cannot be read leaves the factor
            // as it was.
            if (SUCCEEDED(effect.GetValue(ParameterName(state.Value).c_str(), value, sizeof value)))
                std::memcpy(factor, value, sizeof value);
            continue;
        }
        std::string name;
        int stage = 0;
        if (!StageName(state.Name, name, stage))
            continue;
        if (name == "Texture") {
            // The result may be null, which replaces the device's texture for that stage as well.
            textures[stage] = effect.GetRecordedTexture(ParameterName(state.Value).c_str());
            continue;
        }
        DWORD value = 0;
        // The value is converted only under a matching name; one that cannot be read leaves the
        // stage's value unchanged.
        for (const auto& kind : Kinds)
            if (name == kind.first && StageValue(state.Value, value))
                stages[stage][kind.second] = value;
    }
}

// Sends everything the built-in program needs for one draw: matrices, lighting, the two texture
// stages, alpha test and textures. The built-in program must be in use, since glUniform calls go
// to the current one.
void ZGLDevice::Impl::SetFixedUniforms(const Layout& layout)
{
    // World, then view, then projection, for column vectors: P * V * W.
    auto matrix = [this](D3DTRANSFORMSTATETYPE type) { return State.Transforms[type].m; };
    float wvp[16];
    float vw[16];
    const float(*w)[4] = matrix(D3DTS_WORLD);
    const float(*v)[4] = matrix(D3DTS_VIEW);
    const float(*p)[4] = matrix(D3DTS_PROJECTION);
    // The matrices' memory is column-major for column vectors: element (row r, column c) at [c][r].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += v[k][r] * w[c][k];
            vw[c * 4 + r] = sum;
        }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += p[k][r] * vw[c * 4 + k];
            wvp[c * 4 + r] = sum;
        }
    // The product is laid out as the GL expects, column after column, so no transposing is asked
    // for. The translation lies in the last four values, wvp[12] to wvp[15].
    glUniformMatrix4fv(Fixed.WorldViewProjection, 1, GL_FALSE, wvp);
    glUniform1i(Fixed.Pretransformed, layout.Pretransformed ? 1 : 0);
    glUniform2f(Fixed.ViewportSize, static_cast<float>(State.Viewport.Width),
                static_cast<float>(State.Viewport.Height));
    glUniform1i(Fixed.HasColour, layout.HasColour ? 1 : 0);
    // Lighting: on for untransformed vertices with normals while light 0 (a directional light) is enabled.
    const D3DLIGHT9& light = State.Lights[0];
    const bool lit = State.RenderStates[D3DRS_LIGHTING] != 0 && layout.HasNormal && !layout.Pretransformed &&
                     State.LightEnabled[0] && light.Type == D3DLIGHT_DIRECTIONAL;
    // With 0 here the shader does not read the light and material uniforms, so they may keep old
    // values and are sent only when lit.
    glUniform1i(Fixed.Lighting, lit ? 1 : 0);
    if (lit) {
        const auto colour = [](GLint location, const D3DCOLORVALUE& c) { glUniform4f(location, c.r, c.g, c.b, c.a); };
        glUniformMatrix4fv(Fixed.World, 1, GL_FALSE, &w[0][0]);
        glUniform3f(Fixed.LightDirection, light.Direction.x, light.Direction.y, light.Direction.z);
        colour(Fixed.LightDiffuse, light.Diffuse);
        colour(Fixed.LightAmbient, light.Ambient);
        colour(Fixed.MaterialDiffuse, State.Material.Diffuse);
        colour(Fixed.MaterialAmbient, State.Material.Ambient);
        colour(Fixed.MaterialEmissive, State.Material.Emissive);
        Count(8);
    }
    // The first two texture stages as the device holds them, then as the open fixed-function pass of an
    // effect sets them (its ColorOp[n], Texture[n], TextureFactor ...).
    DWORD stages[2][ZD3D_STAGESTATE_LIMIT];
    // The stage values are copied because ApplyPassStages writes into them; the device's table
    // must still hold the caller's own values after the pass.
    std::memcpy(stages, State.StageStates, sizeof stages);
    IDirect3DBaseTexture9* textures[2] = {State.Textures[0], State.Textures[1]};
    // White until a pass names a TextureFactor, so a stage that multiplies by the factor changes
    // nothing.
    float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (ID3DXEffect* effect = ID3DXEffect::GetActivePassEffect(); effect && effect->GetOpenPass() >= 0)
        if (const ZFxPass* pass = effect->GetPassDesc(static_cast<UINT>(effect->GetOpenPass())))
            ApplyPassStages(*effect, *pass, stages, textures, factor);
    const DWORD* stage = stages[0];
    // A texture alone is not enough: without coordinates in the vertex there is no place to read
    // from. The shader then uses a white texel.
    const bool textured = textures[0] != nullptr && layout.HasTexture;
    glUniform1i(Fixed.HasTexture, textured ? 1 : 0);
    glUniform1i(Fixed.ColourOp, static_cast<GLint>(stage[D3DTSS_COLOROP]));
    glUniform1i(Fixed.ColourArg1, static_cast<GLint>(stage[D3DTSS_COLORARG1]));
    glUniform1i(Fixed.ColourArg2, static_cast<GLint>(stage[D3DTSS_COLORARG2]));
    glUniform1i(Fixed.AlphaOp, static_cast<GLint>(stage[D3DTSS_ALPHAOP]));
    glUniform1i(Fixed.AlphaArg1, static_cast<GLint>(stage[D3DTSS_ALPHAARG1]));
    glUniform1i(Fixed.AlphaArg2, static_cast<GLint>(stage[D3DTSS_ALPHAARG2]));
    glUniform1i(Fixed.AlphaTest, State.RenderStates[D3DRS_ALPHATESTENABLE] ? 1 : 0);
    glUniform1i(Fixed.AlphaFunc, static_cast<GLint>(State.RenderStates[D3DRS_ALPHAFUNC]));
    // Sent on the scale 0..255, because the shader rounds alpha to that scale before comparing: an
    // alpha of 0.5 becomes 128. Only the low byte of the state counts.
    glUniform1f(Fixed.AlphaRef, static_cast<float>(State.RenderStates[D3DRS_ALPHAREF] & 0xFF));
    Count(15);
    SamplerSettings settings;
    const DWORD* s = State.SamplerStates[0];
    settings.MinFilter = MinFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]);
    settings.MagFilter = s[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    settings.WrapS = Wrap(s[D3DSAMP_ADDRESSU]);
    settings.WrapT = Wrap(s[D3DSAMP_ADDRESSV]);
    BindTexture(0, textured ? TextureName(textures[0]) : WhiteTexture, settings);
    const DWORD* second = stages[1];
    // An operation above D3DTOP_DISABLE, which is 1, turns the second stage on. Otherwise 1 is
    // sent as its colour operation, and the shader's test for more than 1 skips the stage.
    const bool stage1 = second[D3DTSS_COLOROP] > D3DTOP_DISABLE && layout.HasTexture;
    const GLint ops[6] = {stage1 ? static_cast<GLint>(second[D3DTSS_COLOROP]) : static_cast<GLint>(D3DTOP_DISABLE),
                          static_cast<GLint>(second[D3DTSS_COLORARG1]),
                          static_cast<GLint>(second[D3DTSS_COLORARG2]),
                          static_cast<GLint>(second[D3DTSS_ALPHAOP]),
                          static_cast<GLint>(second[D3DTSS_ALPHAARG1]),
                          static_cast<GLint>(second[D3DTSS_ALPHAARG2])};
    glUniform3iv(Fixed.Stage1Ops, 2, ops);
    glUniform1i(Fixed.HasTexture1, layout.HasTexture1 ? 1 : 0);
    glUniform4fv(Fixed.TextureFactor, 1, factor);
    Count(3);
    if (stage1) {
        const DWORD* s1 = State.SamplerStates[1];
        SamplerSettings settings1;
        settings1.MinFilter = MinFilter(s1[D3DSAMP_MINFILTER], s1[D3DSAMP_MIPFILTER]);
        settings1.MagFilter = s1[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
        settings1.WrapS = Wrap(s1[D3DSAMP_ADDRESSU]);
        settings1.WrapT = Wrap(s1[D3DSAMP_ADDRESSV]);
        // A stage without a texture reads white, so a Modulate with it passes on the result of
        // stage 0.
        BindTexture(1, textures[1] ? TextureName(textures[1]) : WhiteTexture, settings1);
    }
}

// Makes a program current and fills its uniforms. False means the effect's program is missing or
// failed; the draw calls then return D3D_OK without drawing, so a broken effect loses its own
// draws and the caller carries on.
bool ZGLDevice::Impl::UseProgram(const Layout& layout)
{
    ID3DXEffect* effect = ID3DXEffect::GetActivePassEffect();
    const ZFxPass* pass =
        effect && effect->GetOpenPass() >= 0 ? effect->GetPassDesc(static_cast<UINT>(effect->GetOpenPass())) : nullptr;
    // A pass that names no vertex program (fixed-function passes, screen-space ones) draws with the
    // built-in program under the states the pass set.
    if (pass && !pass->VertexProgram.empty()) {
        EffectProgram* program = ProgramFor(*effect, static_cast<UINT>(effect->GetOpenPass()));
        if (!program || program->Failed)
            return false;
        UseGLProgram(program->Program);
        SetEffectUniforms(*effect, *program);
        return true;
    }
    // Reached with no open effect pass, or with one that names no vertex program.
    UseGLProgram(FixedProgram);
    SetFixedUniforms(layout);
    return true;
}

// ---- ZGLDevice ----------------------------------------------------------------------------------------------

ZGLDevice::ZGLDevice()
    : m_Impl(std::make_unique<Impl>())
{}

ZGLDevice::~ZGLDevice()
{
    {
        std::lock_guard<std::mutex> guard(GoneGuard);
        // The list is detached only if it is still this device's, since a device created later may
        // have put its own in place. It is done under the lock, so no release can be writing to
        // the list while it goes away.
        if (GoneList == &m_Impl->Gone)
            GoneList = nullptr;
    }
    ZD3DResource::SetReleaseObserver(nullptr);
    Impl& d = *m_Impl;
    // The deletes below act on the current context, so this device's context has to be made
    // current first.
    d.Window->MakeCurrent();
    for (auto& entry : d.Buffers)
        glDeleteBuffers(1, &entry.second.Name);
    for (auto& entry : d.Textures) {
        glDeleteTextures(1, &entry.second.Name);
        if (entry.second.Framebuffer) {
            glDeleteFramebuffers(1, &entry.second.Framebuffer);
            glDeleteRenderbuffers(1, &entry.second.Depth);
        }
    }
    for (auto& entry : d.DeclarationLayouts)
        glDeleteVertexArrays(1, &entry.second.Vao);
    for (auto& entry : d.FVFLayouts)
        glDeleteVertexArrays(1, &entry.second.Vao);
    // Each program appears here once, however many effects use it. EffectPrograms points at the
    // same ones and has nothing of its own to delete.
    for (auto& entry : d.ProgramsBySource) {
        if (entry.second->Program)
            glDeleteProgram(entry.second->Program);
    }
    // Names that are still 0 are ignored by the GL's delete calls, so this also works for a device
    // whose creation stopped halfway.
    glDeleteProgram(d.FixedProgram);
    for (StreamRing* ring : {&d.StreamVertices, &d.StreamIndices}) {
        glDeleteBuffers(StreamRing::Count, ring->Names.data());
        for (GLsync fence : ring->Fences) {
            if (fence)
                glDeleteSync(fence);
        }
    }
    glDeleteTextures(1, &d.WhiteTexture);
    glDeleteSamplers(16, d.SamplerObjects.data());
    glDeleteFramebuffers(1, &d.FrameBuffer);
    glDeleteTextures(1, &d.FrameColour);
    glDeleteRenderbuffers(1, &d.FrameDepth);
}

// Returns null with a reason in error, which may itself be null, if there is no window, the GL is
// too old, block compression is not supported or the built-in program does not build. On success
// the device is ready to draw, with the frame bound and cleared.
ZGLDevice* ZGLDevice::Create(ZSDLWindow* window, std::string* error)
{
    if (!window) {
        if (error)
            *error = "no window";
        return nullptr;
    }
    // The version and extension queries ask the current context, so this has to come first.
    window->MakeCurrent();
    // Epoxy gives the version as ten times the major number plus the minor one: 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        if (error)
            *error = "OpenGL 3.3 is not available";
        return nullptr;
    }
    // DXT textures are handed to the GL as compressed blocks and are not unpacked in code, so this
    // support is required.
    if (!epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc")) {
        if (error)
            *error = "OpenGL has no S3TC texture compression";
        return nullptr;
    }
    auto* device = new ZGLDevice;
    Impl& d = *device->m_Impl;
    d.Window = window;
    const UINT width = static_cast<UINT>(window->GetWidth());
    const UINT height = static_cast<UINT>(window->GetHeight());
    d.State = ZD3DDeviceState::Initial(width, height);
    std::string log;
    d.FixedProgram = Link(FixedVertexSource, FixedFragmentSource, log);
    if (!d.FixedProgram) {
        if (error)
            *error = "built-in program: " + log;
        device->Release();
        return nullptr;
    }
    const GLuint fp = d.FixedProgram;
    d.Fixed = FixedUniforms{glGetUniformLocation(fp, "u_WorldViewProjection"),
                            glGetUniformLocation(fp, "u_Pretransformed"),
                            glGetUniformLocation(fp, "u_ViewportSize"),
                            glGetUniformLocation(fp, "u_HasColour"),
                            glGetUniformLocation(fp, "u_HasTexture"),
                            glGetUniformLocation(fp, "u_ColourOp"),
                            glGetUniformLocation(fp, "u_ColourArg1"),
                            glGetUniformLocation(fp, "u_ColourArg2"),
                            glGetUniformLocation(fp, "u_AlphaOp"),
                            glGetUniformLocation(fp, "u_AlphaArg1"),
                            glGetUniformLocation(fp, "u_AlphaArg2"),
                            glGetUniformLocation(fp, "u_AlphaTest"),
                            glGetUniformLocation(fp, "u_AlphaRef"),
                            glGetUniformLocation(fp, "u_AlphaFunc"),
                            glGetUniformLocation(fp, "u_Texture0"),
                            glGetUniformLocation(fp, "u_Lighting"),
                            glGetUniformLocation(fp, "u_World"),
                            glGetUniformLocation(fp, "u_LightDirection"),
                            glGetUniformLocation(fp, "u_LightDiffuse"),
                            glGetUniformLocation(fp, "u_LightAmbient"),
                            glGetUniformLocation(fp, "u_MaterialDiffuse"),
                            glGetUniformLocation(fp, "u_MaterialAmbient"),
                            glGetUniformLocation(fp, "u_MaterialEmissive"),
                            glGetUniformLocation(fp, "u_Texture1"),
                            glGetUniformLocation(fp, "u_HasTexture1"),
                            glGetUniformLocation(fp, "u_Stage1Ops"),
                            glGetUniformLocation(fp, "u_TextureFactor")};
    glUseProgram(fp);
    // Units 0 and 1 match the BindTexture calls in SetFixedUniforms. The values stay with the
    // program and are not sent again.
    glUniform1i(d.Fixed.Texture0, 0);
    glUniform1i(d.Fixed.Texture1, 1);
    d.Cache.Program = fp;
    glGenBuffers(StreamRing::Count, d.StreamVertices.Names.data());
    glGenBuffers(StreamRing::Count, d.StreamIndices.Names.data());
    glGenSamplers(16, d.SamplerObjects.data());
    // The sampler objects stay on their units from here on; BindTexture changes their parameters
    // instead of binding others.
    for (GLuint unit = 0; unit < 16; ++unit)
        glBindSampler(unit, d.SamplerObjects[unit]);
    glGenTextures(1, &d.WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, d.WhiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Comes after the white texture was bound by hand: MakeFrame marks all texture bindings as
    // unknown, which covers that bind too.
    d.MakeFrame(width, height);
    {
        std::lock_guard<std::mutex> guard(GoneGuard);
        // The list is in place before the observer is installed, so a release reported right
        // afterwards is not lost.
        GoneList = &d.Gone;
    }
    ZD3DResource::SetReleaseObserver(ResourceGone);
    glClearColor(0, 0, 0, 1);
    // New storage has undefined content; the clear gives the first frame a black start.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return device;
}

// Records the value; ApplyRenderStates or SetFixedUniforms sends it with the next draw, so setting
// a state several times between draws costs no GL call. The state number is the array index, and 0
// is refused because it is no render state.
long ZGLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state == 0 || state >= ZD3D_RENDERSTATE_LIMIT)
        return D3DERR_INVALIDCALL;
    m_Impl->State.RenderStates[state] = value;
    return D3D_OK;
}

long ZGLDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state == 0 || state >= ZD3D_RENDERSTATE_LIMIT)
        return D3DERR_INVALIDCALL;
    *value = m_Impl->State.RenderStates[state];
    return D3D_OK;
}

// The type is used as the index into the sampler's row, and 0 is not a valid type. The values are
// read when a draw binds its textures.
long ZGLDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= ZD3D_MAX_SAMPLERS || type == 0 || type >= ZD3D_SAMPLERSTATE_LIMIT)
        return D3DERR_INVALIDCALL;
    m_Impl->State.SamplerStates[sampler][type] = value;
    return D3D_OK;
}

// The built-in program reads the first two stages. A pass that names stage states overrides these
// values for its own draws without changing them.
long ZGLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= ZD3D_MAX_STAGES || type == 0 || type >= ZD3D_STAGESTATE_LIMIT)
        return D3DERR_INVALIDCALL;
    m_Impl->State.StageStates[stage][type] = value;
    return D3D_OK;
}

// Null is accepted and leaves the stage without a texture.
long ZGLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= ZD3D_MAX_SAMPLERS)
        return D3DERR_INVALIDCALL;
    m_Impl->State.Textures[stage] = texture;
    return D3D_OK;
}

// The matrix is copied, so the caller may change its own afterwards. The transform's number is the
// index; D3DTS_WORLD is 256, so the table has to reach beyond that.
long ZGLDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    if (!matrix || type == 0 || type >= ZD3D_TRANSFORM_LIMIT)
        return D3DERR_INVALIDCALL;
    m_Impl->State.Transforms[type] = *matrix;
    return D3D_OK;
}

long ZGLDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    m_Impl->State.Material = *material;
    return D3D_OK;
}

// All lights in range are stored, while the built-in program takes its light from index 0.
long ZGLDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light || index >= ZD3D_MAX_LIGHTS)
        return D3DERR_INVALIDCALL;
    m_Impl->State.Lights[index] = *light;
    return D3D_OK;
}

long ZGLDevice::LightEnable(DWORD index, BOOL enable)
{
    if (index >= ZD3D_MAX_LIGHTS)
        return D3DERR_INVALIDCALL;
    m_Impl->State.LightEnabled[index] = enable;
    return D3D_OK;
}

// An empty viewport is refused and the old one stays. SetRenderTarget replaces the viewport, so a
// caller that wants a part of a target has to set it after choosing the target.
long ZGLDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport || viewport->Width == 0 || viewport->Height == 0)
        return D3DERR_INVALIDCALL;
    m_Impl->State.Viewport = *viewport;
    return D3D_OK;
}

long ZGLDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_Impl->State.Viewport;
    return D3D_OK;
}

// Clears the declaration, which would otherwise win in CurrentLayout and hide the new format.
long ZGLDevice::SetFVF(DWORD fvf)
{
    m_Impl->State.FVF = fvf;
    m_Impl->State.Declaration = nullptr;
    return D3D_OK;
}

long ZGLDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    return IDirect3DVertexDeclaration9::Create(elements, declaration);
}

long ZGLDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    m_Impl->State.Declaration = declaration;
    // A new declaration replaces the vertex format code; a null one leaves the code as it is, so
    // an FVF set earlier remains in force if there is one.
    if (declaration)
        m_Impl->State.FVF = 0;
    return D3D_OK;
}

// The shader is recorded in the state; the choice of program in UseProgram depends on the open
// effect pass and does not look at it.
long ZGLDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    m_Impl->State.VertexShader = shader;
    return D3D_OK;
}

long ZGLDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    m_Impl->State.PixelShader = shader;
    return D3D_OK;
}

// All streams in range are recorded, but the draw calls read their vertices from stream 0. Nothing
// is checked against the buffer's size until a draw knows how much it needs.
long ZGLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= ZD3D_MAX_STREAMS)
        return D3DERR_INVALIDCALL;
    m_Impl->State.Streams[stream] = ZD3DStreamSource{buffer, offset, stride};
    return D3D_OK;
}

long ZGLDevice::SetIndices(IDirect3DIndexBuffer9* indices)
{
    m_Impl->State.Indices = indices;
    return D3D_OK;
}

long ZGLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    Impl& d = *m_Impl;
    const ZD3DStreamSource& stream = d.State.Streams[0];
    const UINT count = VertexCountOf(type, primitiveCount);
    // The end of the range must lie within the buffer: start 10, 6 vertices and a stride of 32
    // need offset + 512 bytes. A locked buffer is refused because its bytes may be half written.
    if (!stream.Buffer || stream.Buffer->IsLocked() || count == 0 || stream.Stride == 0 ||
        static_cast<uint64_t>(stream.Offset) + static_cast<uint64_t>(startVertex + count) * stream.Stride >
            stream.Buffer->GetSize())
        return D3DERR_INVALIDCALL;
    // Has to stand before the layout and buffer lookups, which go by address.
    d.DropGone();
    Layout* layout = d.CurrentLayout();
    if (!layout)
        return D3DERR_INVALIDCALL;
    d.ApplyRenderStates();
    if (!d.UseProgram(*layout))
        return D3D_OK;
    const GLuint buffer = d.BufferName(GL_ARRAY_BUFFER, stream.Buffer, stream.Buffer->GetData(),
                                       stream.Buffer->GetSize(), stream.Buffer->GetLockCount());
    // The stream's offset goes into the attribute pointers and the start vertex into the draw
    // call, so draws from different places of one buffer leave the pointers alone.
    d.PointAttributes(*layout, buffer, stream.Offset, static_cast<GLsizei>(stream.Stride));
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    d.Count();
    ++d.Draws;
    return D3D_OK;
}

long ZGLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT vertexCount,
                                     UINT startIndex, UINT primitiveCount)
{
    Impl& d = *m_Impl;
    const ZD3DStreamSource& stream = d.State.Streams[0];
    IDirect3DIndexBuffer9* indices = d.State.Indices;
    const UINT count = VertexCountOf(type, primitiveCount);
    // Both ranges are checked: the indices from startIndex on, and the vertices up to baseVertex +
    // minIndex + vertexCount. A start of 30 with 36 indices of 2 bytes needs an index buffer of at
    // least 132 bytes.
    if (!stream.Buffer || !indices || stream.Buffer->IsLocked() || indices->IsLocked() || count == 0 ||
        stream.Stride == 0 || vertexCount == 0 || baseVertex < 0 ||
        static_cast<uint64_t>(startIndex + count) * indices->GetIndexSize() > indices->GetSize() ||
        static_cast<uint64_t>(stream.Offset) +
                static_cast<uint64_t>(baseVertex + minIndex + vertexCount) * stream.Stride >
            stream.Buffer->GetSize())
        return D3DERR_INVALIDCALL;
    d.DropGone();
    Layout* layout = d.CurrentLayout();
    if (!layout)
        return D3DERR_INVALIDCALL;
    d.ApplyRenderStates();
    if (!d.UseProgram(*layout))
        return D3D_OK;
    const GLuint buffer = d.BufferName(GL_ARRAY_BUFFER, stream.Buffer, stream.Buffer->GetData(),
                                       stream.Buffer->GetSize(), stream.Buffer->GetLockCount());
    const GLuint indexBuffer =
        d.BufferName(GL_ELEMENT_ARRAY_BUFFER, indices, indices->GetData(), indices->GetSize(), indices->GetLockCount());
    // The base vertex is folded into the byte offset: base 100 with a stride of 32 moves the
    // pointers by 3200 bytes, and the indices are used as they are.
    d.PointAttributes(*layout, buffer, stream.Offset + static_cast<GLintptr>(baseVertex) * stream.Stride,
                      static_cast<GLsizei>(stream.Stride));
    // The index buffer binding is stored in the bound vertex array, so it must follow
    // PointAttributes. Bound earlier, it would land in the array of the previous draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const UINT size = indices->GetIndexSize();
    // The last argument is a byte offset, so start index 30 with 2-byte indices becomes 60.
    glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(count), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * size));
    d.Count(2);
    ++d.Draws;
    return D3D_OK;
}

// Draws vertices straight from the caller's memory. They are copied into the ring during the call,
// so the caller may reuse its memory on return, and the stream source set on the device is neither
// used nor changed.
long ZGLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    Impl& d = *m_Impl;
    const UINT count = VertexCountOf(type, primitiveCount);
    if (!vertices || count == 0 || stride == 0)
        return D3DERR_INVALIDCALL;
    d.DropGone();
    Layout* layout = d.CurrentLayout();
    if (!layout)
        return D3DERR_INVALIDCALL;
    d.ApplyRenderStates();
    if (!d.UseProgram(*layout))
        return D3D_OK;
    // The ring's place is a whole number of vertices: the attributes stay aimed at its start and the draw
    // begins at that vertex.
    const size_t at = d.Stream(d.StreamVertices, vertices, static_cast<size_t>(count) * stride, stride);
    // The name is read after Stream, which may have moved to the next buffer. While buffer and
    // stride stay the same, this call finds the pointers in place.
    d.PointAttributes(*layout, d.StreamVertices.Name(), 0, static_cast<GLsizei>(stride));
    // Data at byte 128 with a stride of 32 begins at vertex 4.
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(at / stride), static_cast<GLsizei>(count));
    d.Count();
    ++d.Draws;
    return D3D_OK;
}

long ZGLDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                       const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
    Impl& d = *m_Impl;
    const UINT count = VertexCountOf(type, primitiveCount);
    if (!vertices || !indices || count == 0 || stride == 0 || vertexCount == 0 ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    d.DropGone();
    Layout* layout = d.CurrentLayout();
    if (!layout)
        return D3DERR_INVALIDCALL;
    d.ApplyRenderStates();
    if (!d.UseProgram(*layout))
        return D3D_OK;
    const UINT size = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // Indices count from the start of the caller's array, so everything from vertex 0 is copied,
    // including those before minIndex. With minIndex 10 and 20 vertices that makes 30.
    const size_t at =
        d.Stream(d.StreamVertices, vertices, static_cast<size_t>(minIndex + vertexCount) * stride, stride);
    // Aligned to the index size, as the GL expects of an index offset. Indices have a ring of
    // their own, so their placing does not disturb the alignment of the vertices.
    const size_t indexAt = d.Stream(d.StreamIndices, indices, static_cast<size_t>(count) * size, size);
    d.PointAttributes(*layout, d.StreamVertices.Name(), 0, static_cast<GLsizei>(stride));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.StreamIndices.Name());
    // The base vertex is added to each index: for vertices at byte 128 with a stride of 32, index
    // 2 reads vertex 4 + 2 = 6. The indices need no rewriting.
    glDrawElementsBaseVertex(
        PrimitiveMode(type), static_cast<GLsizei>(count), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(indexAt)), static_cast<GLint>(at / stride));
    d.Count(2);
    ++d.Draws;
    d.Count(5);
    return D3D_OK;
}

long ZGLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   void** sharedHandle)
{
    // Shared handles are not supported, so a request for one is refused before anything is
    // created.
    if (sharedHandle)
        return D3DERR_INVALIDCALL;
    return IDirect3DVertexBuffer9::Create(length, usage, fvf, pool, buffer);
}

long ZGLDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, void** sharedHandle)
{
    if (sharedHandle)
        return D3DERR_INVALIDCALL;
    return IDirect3DIndexBuffer9::Create(length, usage, format, pool, buffer);
}

long ZGLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, void** sharedHandle)
{
    if (sharedHandle)
        return D3DERR_INVALIDCALL;
    return IDirect3DTexture9::Create(width, height, levels, usage, format, pool, texture);
}

// Clears the chosen parts of the current target, either whole or within the viewport. Stencil is
// cleared together with depth. With neither colour nor depth asked for, the mask is 0 and nothing
// is cleared.
void ZGLDevice::Clear(bool colour, bool depth, D3DCOLOR colourValue, bool wholeTarget)
{
    Impl& d = *m_Impl;
    d.DropGone();
    GLbitfield mask = 0;
    if (colour) {
        mask |= GL_COLOR_BUFFER_BIT;
        // A D3DCOLOR holds alpha, red, green and blue from the highest byte down: 0x80FF0000 gives
        // red 1.0 and alpha 128 / 255, about 0.5.
        glClearColor(static_cast<float>((colourValue >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((colourValue >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(colourValue & 0xFF) / 255.0f,
                     static_cast<float>((colourValue >> 24) & 0xFF) / 255.0f);
    }
    if (depth) {
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        // glClear obeys the depth mask, so after a draw that had depth writing off the depth would
        // stay as it was. The cache is updated, and the next draw sets the mask its states ask
        // for.
        if (d.Cache.DepthMask != 1) {
            glDepthMask(GL_TRUE);
            d.Cache.DepthMask = 1;
        }
    }
    // glClear ignores the viewport and is limited by the scissor box alone. ApplyViewport runs
    // first, so that the cached box is the current one, already counted from the bottom.
    if (!wholeTarget) {
        d.ApplyViewport();
        glEnable(GL_SCISSOR_TEST);
        glScissor(d.Cache.Viewport[0], d.Cache.Viewport[1], d.Cache.Viewport[2], d.Cache.Viewport[3]);
    }
    glClear(mask);
    // No other code here sets the scissor test, so it must be off again or it would cut later
    // draws.
    if (!wholeTarget)
        glDisable(GL_SCISSOR_TEST);
    d.Count(4);
}

// Directs drawing into a render-target texture, or with null back to the frame. Both reset the
// viewport to the whole target. False is returned for a texture that was not created as a render
// target, and the current target then stays.
bool ZGLDevice::SetRenderTarget(IDirect3DTexture9* target)
{
    Impl& d = *m_Impl;
    d.DropGone();
    if (!target) {
        d.Target = nullptr;
        d.BindFramebuffer(d.FrameBuffer);
        d.State.Viewport = D3DVIEWPORT9{0, 0, d.FrameWidth, d.FrameHeight, 0.0f, 1.0f};
        return true;
    }
    D3DSURFACE_DESC desc{};
    if (FAILED(target->GetLevelDesc(0, &desc)) || !(desc.Usage & D3DUSAGE_RENDERTARGET))
        return false;
    // Called for what it does and not for its result: on first use it makes the storage and
    // framebuffer, which the lookup in the next line relies on.
    d.TextureName(target);
    const TextureCopy& copy = d.Textures[target];
    d.Target = target;
    d.BindFramebuffer(copy.Framebuffer);
    d.State.Viewport = D3DVIEWPORT9{0, 0, copy.Width, copy.Height, 0.0f, 1.0f};
    return true;
}

// Shows the frame in the window, also while a render-target texture is being drawn into. The
// frame's content is kept by the copy, unless the window's size has changed and a new frame is
// made.
void ZGLDevice::Present()
{
    Impl& d = *m_Impl;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.FrameBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const GLint w = static_cast<GLint>(d.FrameWidth);
    const GLint h = static_cast<GLint>(d.FrameHeight);
    // Scales if the window has changed its size since the frame was made. Only colour is copied.
    glBlitFramebuffer(0, 0, w, h, 0, 0, d.Window->GetWidth(), d.Window->GetHeight(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    d.Window->Swap();
    // The binds above went past the cache, so the framebuffer in use before is bound again and the
    // cache holds true without a change.
    glBindFramebuffer(GL_FRAMEBUFFER, d.Target ? d.Textures[d.Target].Framebuffer : d.FrameBuffer);
    d.Count(4);
    // The frame follows the window's size.
    const UINT width = static_cast<UINT>(d.Window->GetWidth());
    const UINT height = static_cast<UINT>(d.Window->GetHeight());
    // The frame is not remade while a texture is the target, since MakeFrame would leave the frame
    // bound in its place; a later Present catches up. A window with no area keeps the old frame.
    if (!d.Target && width > 0 && height > 0 && (width != d.FrameWidth || height != d.FrameHeight)) {
        d.MakeFrame(width, height);
        // Spoils the cached box, so the next ApplyViewport sends the viewport for the new frame.
        d.Cache.Viewport[0] = -1;
    }
}

void ZGLDevice::Finish()
{
    glFinish();
}

// The size of the off-screen frame, which may trail the window's until the next Present.
UINT ZGLDevice::GetWidth() const
{
    return m_Impl->FrameWidth;
}

UINT ZGLDevice::GetHeight() const
{
    return m_Impl->FrameHeight;
}

// Returns the frame as RGBA bytes, top row first and without padding, and its size through the two
// references. It reads the frame even while a render-target texture is the target. The GL has to
// finish pending draws first, so the call can stall.
std::vector<uint8_t> ZGLDevice::ReadPixels(UINT& width, UINT& height)
{
    Impl& d = *m_Impl;
    width = d.FrameWidth;
    height = d.FrameHeight;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.FrameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    // Only the read binding was changed, so putting back the cached framebuffer restores the state
    // the cache describes.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.Cache.Framebuffer);
    // GL's first row is the bottom one.
    const size_t pitch = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> line(pitch);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3 change
    // places, and the middle row 2 stays where it is.
    for (UINT y = 0; y < height / 2; ++y) {
        uint8_t* top = rows.data() + y * pitch;
        uint8_t* bottom = rows.data() + (height - 1 - y) * pitch;
        std::memcpy(line.data(), top, pitch);
        std::memcpy(top, bottom, pitch);
        std::memcpy(bottom, line.data(), pitch);
    }
    return rows;
}

// The number is added up by hand through Count beside the calls, so new GL code has to count its
// own.
uint64_t ZGLDevice::GetGLCallCount() const
{
    return m_Impl->Calls;
}

// A draw that was refused or whose effect has no working program does not count.
uint64_t ZGLDevice::GetDrawCount() const
{
    return m_Impl->Draws;
}

// Shows what has been asked for; values set since the last draw may not have reached the GL yet.
// The reference is good while the device lives.
const ZD3DDeviceState& ZGLDevice::GetState() const
{
    return m_Impl->State;
}
