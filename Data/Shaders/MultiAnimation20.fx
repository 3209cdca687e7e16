// MultiAnimation: the animated, skinned meshes of the .x plug-in (shader version 2.0). The plug-in skins
// on the CPU, so every technique takes ready vertices: 0 skinned and 1 not skinned (WorldMatrix places
// them), each followed by its shadow-pass technique (2, 3), which writes depth into the shadow map.

float4x4 ViewProjection;
float4x4 ShadowViewProjection;
float4x4 TextureMatrix;
float4x4 WorldMatrix;
float4x4 ViewIT;
float3 LightDirection;   // world space, towards the sun
float3 SunColor;
float3 Ambient;
float4 ZBias;            // w: depth bias of the shadow test
float4 BlinkFactor;
float4 ShadowOffset;     // 1 / shadow-map size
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
    float Light : TEXCOORD2;
};

struct SHADOW_OUTPUT
{
    float4 Position : POSITION;
    float Depth : TEXCOORD0;
};

VS_OUTPUT AnimVS(VS_INPUT input)
{
    VS_OUTPUT output = (VS_OUTPUT)0;
    float4 world = mul(input.Position, WorldMatrix);
    output.Position = mul(world, ViewProjection);
    output.Tex = input.Tex;
    output.ShadowCoord = mul(input.Position, TextureMatrix);
    float3 normal = normalize(mul(input.Normal, (float3x3)WorldMatrix));
    output.Light = saturate(dot(normal, LightDirection));
    return output;
}

float4 AnimPS(VS_OUTPUT input) : COLOR
{
    float2 uv = input.ShadowCoord.xy / input.ShadowCoord.w;
    float depth = input.ShadowCoord.z / input.ShadowCoord.w - ZBias.w;
    float lit = tex2D(ShadowSampler, uv).r < depth ? 0.0f : 1.0f;
    float4 colour = tex2D(DiffuseSampler, input.Tex);
    colour.rgb *= Ambient + SunColor * input.Light * lit;
    colour.rgb += BlinkFactor.rgb;
    return colour;
}

SHADOW_OUTPUT AnimShadowVS(VS_INPUT input)
{
    SHADOW_OUTPUT output = (SHADOW_OUTPUT)0;
    output.Position = mul(input.Position, ShadowViewProjection);
    output.Depth = output.Position.z / output.Position.w;
    return output;
}

float4 AnimShadowPS(SHADOW_OUTPUT input) : COLOR
{
    return float4(input.Depth, input.Depth, input.Depth, 1.0f);
}

/*GLSL common
uniform mat4 ViewProjection;
uniform mat4 ShadowViewProjection;
uniform mat4 TextureMatrix;
uniform mat4 WorldMatrix;
uniform vec3 LightDirection;
uniform vec3 SunColor;
uniform vec3 Ambient;
uniform vec4 ZBias;
uniform vec4 BlinkFactor;
*/

/*GLSL vertex AnimVS
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 3) in vec2 in_Tex0;
out vec2 v_Tex;
out vec4 v_ShadowCoord;
out float v_Light;
void main()
{
    vec4 position = vec4(in_Position, 1.0);
    gl_Position = ViewProjection * (WorldMatrix * position);
    v_Tex = in_Tex0;
    v_ShadowCoord = TextureMatrix * position;
    vec3 normal = normalize(mat3(WorldMatrix) * in_Normal);
    v_Light = clamp(dot(normal, LightDirection), 0.0, 1.0);
}
*/

/*GLSL vertex AnimShadowVS
layout(location = 0) in vec3 in_Position;
out float v_Depth;
void main()
{
    gl_Position = ShadowViewProjection * vec4(in_Position, 1.0);
    v_Depth = gl_Position.z / gl_Position.w;
}
*/

/*GLSL fragment AnimPS
uniform sampler2D DiffuseSampler;
uniform sampler2D ShadowSampler;
in vec2 v_Tex;
in vec4 v_ShadowCoord;
in float v_Light;
out vec4 o_Colour;
float ShadowTerm(vec4 shadowCoord)
{
    // The shadow map is an OpenGL render target: its first row is the bottom of the picture.
    vec2 uv = shadowCoord.xy / shadowCoord.w;
    uv.y = 1.0 - uv.y;
    // A little more bias than the ground's: a mesh's own faces do not shadow themselves.
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w - 0.002;
    // What the shadow map does not cover (outside it, or past its far plane) is lit.
    if (shadowCoord.w <= 0.0 || depth >= 1.0 || any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))
        return 1.0;
    return texture(ShadowSampler, uv).r < depth ? 0.0 : 1.0;
}
void main()
{
    vec4 colour = texture(DiffuseSampler, v_Tex);
    colour.rgb *= Ambient + SunColor * v_Light * ShadowTerm(v_ShadowCoord);
    colour.rgb += BlinkFactor.rgb;
    o_Colour = colour;
}
*/

/*GLSL fragment AnimShadowPS
in float v_Depth;
out vec4 o_Colour;
void main()
{
    o_Colour = vec4(v_Depth, v_Depth, v_Depth, 1.0);
}
*/

technique Technique0 { pass P0 { VertexShader = compile vs_2_0 AnimVS(); PixelShader = compile ps_2_0 AnimPS(); } }
technique Technique1 { pass P0 { VertexShader = compile vs_2_0 AnimVS(); PixelShader = compile ps_2_0 AnimPS(); } }
technique Technique2 { pass P0 { VertexShader = compile vs_2_0 AnimShadowVS(); PixelShader = compile ps_2_0 AnimShadowPS(); } }
technique Technique3 { pass P0 { VertexShader = compile vs_2_0 AnimShadowVS(); PixelShader = compile ps_2_0 AnimShadowPS(); } }
