// Water: the water surface of the map script's Z_AddWater. The engine fills the vertices itself (position,
// normal, a Fresnel alpha in the diffuse colour, refracted texture coordinates) and sets the fixed-function
// light and material; this effect only chooses how the two textures are combined. It is loaded as it stands
// (no shader-version suffix) and addressed by technique number.
//   Technique0: the diffuse texture alone, alpha from the vertex.
//   Technique1: the diffuse texture blended towards the environment texture by BlendFactor.

texture DiffuseTex;
texture EnvironmentTex;
float4 BlendFactor;

sampler DiffuseSampler = sampler_state
{
    Texture = <DiffuseTex>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};
sampler EnvironmentSampler = sampler_state
{
    Texture = <EnvironmentTex>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Mirror; AddressV = Mirror;
};

technique Technique0
{
    pass P0
    {
        Lighting = True;
        SpecularEnable = True;
        AlphaBlendEnable = True;
        SrcBlend = InvSrcAlpha;
        DestBlend = SrcAlpha;
        ZWriteEnable = False;
        Texture[0] = <DiffuseTex>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        ColorOp[1] = Disable;
    }
}

technique Technique1
{
    pass P0
    {
        Lighting = True;
        SpecularEnable = True;
        AlphaBlendEnable = True;
        SrcBlend = InvSrcAlpha;
        DestBlend = SrcAlpha;
        ZWriteEnable = False;
        TextureFactor = <BlendFactor>;
        Texture[0] = <DiffuseTex>;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Diffuse;
        Texture[1] = <EnvironmentTex>;
        ColorOp[1] = BlendFactorAlpha;
        ColorArg1[1] = Texture;
        ColorArg2[1] = Current;
        AlphaOp[1] = SelectArg2;
        AlphaArg2[1] = Current;
    }
}
