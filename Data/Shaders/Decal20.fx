// Decal: textured patches laid over the terrain (shader version 2.0). Technique 0 is used for decals whose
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
// One shadow-map tap: 1 lit, 0 in shadow.
float ShadowTerm(float4 shadowCoord)
{
    float2 uv = shadowCoord.xy / shadowCoord.w;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    return tex2D(ShadowSampler, uv).r < depth ? 0.0f : 1.0f;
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
