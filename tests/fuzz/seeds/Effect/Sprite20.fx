// Sprite: screen rectangles drawn by the render device (shader version 2.0); the vertices arrive transformed, so
// only the texture is read.

texture DiffuseTexture;

sampler DiffuseSampler = sampler_state
{
    Texture = <DiffuseTexture>;
    MinFilter = Linear; MagFilter = Linear;
    AddressU = Clamp; AddressV = Clamp;
};

float4 SpritePS(float2 tex : TEXCOORD0, float4 colour : COLOR0) : COLOR
{
    return tex2D(DiffuseSampler, tex) * colour;
}

technique Technique0
{
    pass P0
    {
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZEnable = false;
        PixelShader = compile ps_2_0 SpritePS();
    }
}
