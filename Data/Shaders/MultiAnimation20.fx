// MultiAnimation: the animated, skinned meshes of the .x plug-in (shader version 2.0). The plug-in skins
// on the CPU, so every technique takes ready vertices: 0 skinned and 1 not skinned (WorldMatrix places
// them), each followed by its shadow-pass technique (2, 3), which writes depth into the shadow map.

float4x4 ViewProjection;
float4x4 ShadowViewProjection;
float4x4 TextureMatrix;
float4x4 WorldMatrix;
float4x4 ViewIT;
float3 LightDirection;   // world space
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
    output.Light = saturate(dot(normal, -LightDirection));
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

technique Technique0 { pass P0 { VertexShader = compile vs_2_0 AnimVS(); PixelShader = compile ps_2_0 AnimPS(); } }
technique Technique1 { pass P0 { VertexShader = compile vs_2_0 AnimVS(); PixelShader = compile ps_2_0 AnimPS(); } }
technique Technique2 { pass P0 { VertexShader = compile vs_2_0 AnimShadowVS(); PixelShader = compile ps_2_0 AnimShadowPS(); } }
technique Technique3 { pass P0 { VertexShader = compile vs_2_0 AnimShadowVS(); PixelShader = compile ps_2_0 AnimShadowPS(); } }
