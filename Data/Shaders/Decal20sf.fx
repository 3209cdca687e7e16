// Decal: textured patches laid over the terrain (shader version 2.0 with shadow-map filtering). Technique 0 is used for decals whose
// technique flag is set (lit and shadowed like the ground), technique 1 for the others (unlit, tinted).

float4x4 WorldViewProjection;
float4x4 ShadowViewProjection;
float4x4 TextureMatrix;
float3 LightDirection;
float3 SunColor;
float3 Ambient;
float4 ZBias;
float4 ShadowOffset;
float4 DecalColor;
float4 BlinkFactor;
texture DiffuseTexture;
texture ShadowTexture;
texture FogOfWar;

sampler DiffuseSampler = sampler_state
{
    Texture = <DiffuseTexture>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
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
};

struct VS_OUTPUT
{
    float4 Position : POSITION;
    float2 Tex : TEXCOORD0;
    float4 ShadowCoord : TEXCOORD1;
    float2 FogCoord : TEXCOORD2;
    float Light : TEXCOORD3;
};

// Shadow test.
// Four shadow-map taps one texel apart (ShadowOffset = 1 / shadow-map size), averaged: soft edges.
float ShadowTerm(float4 shadowCoord)
{
    float2 uv = shadowCoord.xy / shadowCoord.w;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    float lit = 0.0f;
    lit += tex2D(ShadowSampler, uv + float2(-0.5f, -0.5f) * ShadowOffset.xy).r < depth ? 0.0f : 0.25f;
    lit += tex2D(ShadowSampler, uv + float2( 0.5f, -0.5f) * ShadowOffset.xy).r < depth ? 0.0f : 0.25f;
    lit += tex2D(ShadowSampler, uv + float2(-0.5f,  0.5f) * ShadowOffset.xy).r < depth ? 0.0f : 0.25f;
    lit += tex2D(ShadowSampler, uv + float2( 0.5f,  0.5f) * ShadowOffset.xy).r < depth ? 0.0f : 0.25f;
    return lit;
}

VS_OUTPUT DecalVS(VS_INPUT input)
{
    VS_OUTPUT output = (VS_OUTPUT)0;
    output.Position = mul(input.Position, WorldViewProjection);
    output.Tex = input.Tex;
    output.ShadowCoord = mul(input.Position, TextureMatrix);
    output.FogCoord = input.Position.xz / 512.0f;
    output.Light = saturate(dot(input.Normal, LightDirection));
    return output;
}

float4 LitPS(VS_OUTPUT input) : COLOR
{
    float4 diffuse = tex2D(DiffuseSampler, input.Tex) * DecalColor;
    float3 lit = Ambient + SunColor * input.Light * ShadowTerm(input.ShadowCoord);
    return float4(diffuse.rgb * lit * tex2D(FogSampler, input.FogCoord).r, diffuse.a);
}

float4 TintedPS(VS_OUTPUT input) : COLOR
{
    float4 diffuse = tex2D(DiffuseSampler, input.Tex) * DecalColor;
    return float4(diffuse.rgb + BlinkFactor.rgb, diffuse.a);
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
uniform vec4 DecalColor;
uniform vec4 BlinkFactor;
*/

/*GLSL vertex DecalVS
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 3) in vec2 in_Tex0;
out vec2 v_Tex;
out vec4 v_ShadowCoord;
out vec2 v_FogCoord;
out float v_Light;
void main()
{
    vec4 position = vec4(in_Position, 1.0);
    gl_Position = WorldViewProjection * position;
    v_Tex = in_Tex0;
    v_ShadowCoord = TextureMatrix * position;
    v_FogCoord = in_Position.xz / 512.0;
    v_Light = clamp(dot(in_Normal, LightDirection), 0.0, 1.0);
}
*/

/*GLSL fragment LitPS
uniform sampler2D DiffuseSampler;
uniform sampler2D ShadowSampler;
uniform sampler2D FogSampler;
in vec2 v_Tex;
in vec4 v_ShadowCoord;
in vec2 v_FogCoord;
in float v_Light;
out vec4 o_Colour;
float ShadowTap(vec2 uv, float depth)
{
    return texture(ShadowSampler, uv).r < depth ? 0.0 : 0.25;
}
float ShadowTerm(vec4 shadowCoord)
{
    // The shadow map is an OpenGL render target: its first row is the bottom of the picture.
    vec2 uv = shadowCoord.xy / shadowCoord.w;
    uv.y = 1.0 - uv.y;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    // What the shadow map does not cover (outside it, or past its far plane) is lit.
    if (shadowCoord.w <= 0.0 || depth >= 1.0 || any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;
    return ShadowTap(uv + vec2(-0.5, -0.5) * ShadowOffset.xy, depth) +
        ShadowTap(uv + vec2(0.5, -0.5) * ShadowOffset.xy, depth) +
        ShadowTap(uv + vec2(-0.5, 0.5) * ShadowOffset.xy, depth) +
        ShadowTap(uv + vec2(0.5, 0.5) * ShadowOffset.xy, depth);
}
void main()
{
    vec4 diffuse = texture(DiffuseSampler, v_Tex) * DecalColor;
    vec3 lit = Ambient + SunColor * v_Light * ShadowTerm(v_ShadowCoord);
    o_Colour = vec4(diffuse.rgb * lit * texture(FogSampler, v_FogCoord).r, diffuse.a);
}
*/

/*GLSL fragment TintedPS
uniform sampler2D DiffuseSampler;
in vec2 v_Tex;
in vec4 v_ShadowCoord;
in vec2 v_FogCoord;
in float v_Light;
out vec4 o_Colour;
void main()
{
    vec4 diffuse = texture(DiffuseSampler, v_Tex) * DecalColor;
    o_Colour = vec4(diffuse.rgb + BlinkFactor.rgb, diffuse.a);
}
*/

technique Technique0
{
    pass P0
    {
        VertexShader = compile vs_2_0 DecalVS();
        PixelShader = compile ps_2_0 LitPS();
    }
}

technique Technique1
{
    pass P0
    {
        VertexShader = compile vs_2_0 DecalVS();
        PixelShader = compile ps_2_0 TintedPS();
    }
}
