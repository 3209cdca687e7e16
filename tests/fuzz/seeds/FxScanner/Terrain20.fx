// Terrain: the tile terrain (shader version 2.0). Technique 0 draws the base layer, technique 1 each blend layer,
// whose alpha comes from the layer's mask in AlphaTexture.

float4x4 WorldViewProjection;
float4x4 ShadowViewProjection;
float4x4 TextureMatrix;
float3 LightDirection;
float3 SunColor;
float3 Ambient;
float4 ZBias;
float4 ShadowOffset;
texture DiffuseTexture;
texture AlphaTexture;
texture ShadowTexture;
texture FogOfWar;

sampler DiffuseSampler = sampler_state
{
    Texture = <DiffuseTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
sampler AlphaSampler = sampler_state
{
    Texture = <AlphaTexture>;
    MinFilter = Linear; MagFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};
sampler ShadowSampler = sampler_state
{
    Texture = <ShadowTexture>;
    MinFilter = Point; MagFilter = Point; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};
sampler FogSampler = sampler_state
{
    Texture = <FogOfWar>;
    MinFilter = Linear; MagFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};

struct VS_INPUT
{
    float4 Position : POSITION;
    float3 Normal : NORMAL;
    float2 Tex : TEXCOORD0;
    float2 Mask : TEXCOORD1;
};

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float2 Tex : TEXCOORD0;
    float2 Mask : TEXCOORD1;
    float4 ShadowCoord : TEXCOORD2;
    float2 FogCoord : TEXCOORD3;
    float Light : TEXCOORD4;
};

// Shadow test.
// One shadow-map tap: 1 lit, 0 in shadow.
float ShadowTerm(float4 shadowCoord)
{
    float2 uv = shadowCoord.xy / shadowCoord.w;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    return tex2D(ShadowSampler, uv).r < depth ? 0.0f : 1.0f;
}

VS_OUTPUT TerrainVS(VS_INPUT input)
{
    VS_OUTPUT output = (VS_OUTPUT)0;
    output.Position = mul(input.Position, WorldViewProjection);
    output.Tex = input.Tex;
    output.Mask = input.Mask;
    output.ShadowCoord = mul(input.Position, TextureMatrix);
    output.FogCoord = input.Position.xz / 512.0f;
    output.Light = saturate(dot(input.Normal, LightDirection));
    return output;
}

float4 Shade(VS_OUTPUT input, float alpha)
{
    float3 lit = Ambient + SunColor * input.Light * ShadowTerm(input.ShadowCoord);
    float fog = tex2D(FogSampler, input.FogCoord).r;
    return float4(tex2D(DiffuseSampler, input.Tex).rgb * lit * fog, alpha);
}

float4 BasePS(VS_OUTPUT input) : COLOR
{
    return Shade(input, 1.0f);
}

float4 BlendPS(VS_OUTPUT input) : COLOR
{
    return Shade(input, tex2D(AlphaSampler, input.Mask).a);
}

// OpenGL programs of the passes below (Data/Shaders/README.md).
/*GLSL common
uniform mat4 WorldViewProjection;
uniform mat4 TextureMatrix;
uniform vec3 LightDirection;
uniform vec3 SunColor;
uniform vec3 Ambient;
uniform vec4 ZBias;
uniform vec4 ShadowOffset;
*/

/*GLSL vertex TerrainVS
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 3) in vec2 in_Tex0;
layout(location = 4) in vec2 in_Tex1;
out vec2 v_Tex;
out vec2 v_Mask;
out vec4 v_ShadowCoord;
out vec2 v_FogCoord;
out float v_Light;
void main()
{
    vec4 position = vec4(in_Position, 1.0);
    gl_Position = WorldViewProjection * position;
    v_Tex = in_Tex0;
    v_Mask = in_Tex1;
    v_ShadowCoord = TextureMatrix * position;
    v_FogCoord = in_Position.xz / 512.0;
    v_Light = clamp(dot(in_Normal, LightDirection), 0.0, 1.0);
}
*/

/*GLSL fragment BasePS
uniform sampler2D DiffuseSampler;
uniform sampler2D ShadowSampler;
uniform sampler2D FogSampler;
in vec2 v_Tex;
in vec2 v_Mask;
in vec4 v_ShadowCoord;
in vec2 v_FogCoord;
in float v_Light;
out vec4 o_Colour;
float ShadowTerm(vec4 shadowCoord)
{
    // The shadow map is an OpenGL render target: its first row is the bottom of the picture.
    vec2 uv = shadowCoord.xy / shadowCoord.w;
    uv.y = 1.0 - uv.y;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    // What the shadow map does not cover (outside it, or past its far plane) is lit.
    if (shadowCoord.w <= 0.0 || depth >= 1.0 || any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;
    return texture(ShadowSampler, uv).r < depth ? 0.0 : 1.0;
}
void main()
{
    vec3 lit = Ambient + SunColor * v_Light * ShadowTerm(v_ShadowCoord);
    float fog = texture(FogSampler, v_FogCoord).r;
    o_Colour = vec4(texture(DiffuseSampler, v_Tex).rgb * lit * fog, 1.0);
}
*/

/*GLSL fragment BlendPS
uniform sampler2D DiffuseSampler;
uniform sampler2D AlphaSampler;
uniform sampler2D ShadowSampler;
uniform sampler2D FogSampler;
in vec2 v_Tex;
in vec2 v_Mask;
in vec4 v_ShadowCoord;
in vec2 v_FogCoord;
in float v_Light;
out vec4 o_Colour;
float ShadowTerm(vec4 shadowCoord)
{
    // The shadow map is an OpenGL render target: its first row is the bottom of the picture.
    vec2 uv = shadowCoord.xy / shadowCoord.w;
    uv.y = 1.0 - uv.y;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    // What the shadow map does not cover (outside it, or past its far plane) is lit.
    if (shadowCoord.w <= 0.0 || depth >= 1.0 || any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;
    return texture(ShadowSampler, uv).r < depth ? 0.0 : 1.0;
}
void main()
{
    vec3 lit = Ambient + SunColor * v_Light * ShadowTerm(v_ShadowCoord);
    float fog = texture(FogSampler, v_FogCoord).r;
    o_Colour = vec4(texture(DiffuseSampler, v_Tex).rgb * lit * fog, texture(AlphaSampler, v_Mask).a);
}
*/

technique Technique0
{
    pass P0
    {
        VertexShader = compile vs_2_0 TerrainVS();
        PixelShader = compile ps_2_0 BasePS();
    }
}

technique Technique1
{
    pass P0
    {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZFunc = LessEqual;
        VertexShader = compile vs_2_0 TerrainVS();
        PixelShader = compile ps_2_0 BlendPS();
    }
}
