// Mesh: meshes drawn with their material's diffuse texture (shader version 2.0).
// Techniques: 0 opaque, 2 alpha-blended or untextured, 4 burned; each followed by its shadow-pass
// technique (1, 3, 5), which writes depth into the shadow map. Every pass culls counter-clockwise: mesh
// triangles face the side of their normal (p1 - p2) x (p0 - p1), as the terrain's do.

float4x4 WorldViewProjection;
float4x4 ShadowViewProjection;
float4x4 TextureMatrix;
float4x4 WorldMatrix;
float3 LightDirection;   // object space
float3 SunColor;
float3 Ambient;
float4 ZBias;            // w: depth bias of the shadow test
float4 CloudUVShift;
float4 BurnFactor;
float4 BlinkFactor;
float4 ShadowOffset;     // 1 / shadow-map size
texture DiffuseTexture;
texture ShadowTexture;
texture FogOfWar;
texture BurnedTexture;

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
sampler BurnedSampler = sampler_state
{
    Texture = <BurnedTexture>;
    MinFilter = Linear; MagFilter = Linear;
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

struct SHADOW_OUTPUT
{
    float4 Position : POSITION;
    float Depth : TEXCOORD0;
    float2 Tex : TEXCOORD1;
};

// Shadow test.
// One shadow-map tap: 1 lit, 0 in shadow.
float ShadowTerm(float4 shadowCoord)
{
    float2 uv = shadowCoord.xy / shadowCoord.w;
    float depth = shadowCoord.z / shadowCoord.w - ZBias.w;
    return tex2D(ShadowSampler, uv).r < depth ? 0.0f : 1.0f;
}

VS_OUTPUT MeshVS(VS_INPUT input)
{
    VS_OUTPUT output = (VS_OUTPUT)0;
    output.Position = mul(input.Position, WorldViewProjection);
    output.Tex = input.Tex;
    output.ShadowCoord = mul(input.Position, TextureMatrix);
    float4 world = mul(input.Position, WorldMatrix);
    output.FogCoord = world.xz / 512.0f;
    output.Light = saturate(dot(input.Normal, LightDirection));
    return output;
}

SHADOW_OUTPUT ShadowVS(VS_INPUT input)
{
    SHADOW_OUTPUT output = (SHADOW_OUTPUT)0;
    output.Position = mul(input.Position, ShadowViewProjection);
    output.Depth = output.Position.z / output.Position.w;
    output.Tex = input.Tex;
    return output;
}

float4 Shade(VS_OUTPUT input, float4 diffuse)
{
    float3 lit = Ambient + SunColor * input.Light * ShadowTerm(input.ShadowCoord);
    float fog = tex2D(FogSampler, input.FogCoord).r;
    return float4(diffuse.rgb * lit * fog + BlinkFactor.rgb, diffuse.a);
}

float4 OpaquePS(VS_OUTPUT input) : COLOR
{
    return Shade(input, tex2D(DiffuseSampler, input.Tex));
}

float4 BurnedPS(VS_OUTPUT input) : COLOR
{
    float4 diffuse = tex2D(DiffuseSampler, input.Tex);
    float4 burned = tex2D(BurnedSampler, input.Tex);
    return Shade(input, lerp(diffuse, burned, BurnFactor.x));
}

float4 DepthPS(SHADOW_OUTPUT input) : COLOR
{
    return float4(input.Depth, input.Depth, input.Depth, tex2D(DiffuseSampler, input.Tex).a);
}

// OpenGL programs of the passes below (Data/Shaders/README.md).
/*GLSL common
uniform mat4 WorldViewProjection;
uniform mat4 ShadowViewProjection;
uniform mat4 TextureMatrix;
uniform mat4 WorldMatrix;
uniform vec3 LightDirection;
uniform vec3 SunColor;
uniform vec3 Ambient;
uniform vec4 ZBias;
uniform vec4 BurnFactor;
uniform vec4 BlinkFactor;
uniform vec4 ShadowOffset;
*/

/*GLSL vertex MeshVS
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
    v_FogCoord = (WorldMatrix * position).xz / 512.0;
    v_Light = clamp(dot(in_Normal, LightDirection), 0.0, 1.0);
}
*/

/*GLSL vertex ShadowVS
layout(location = 0) in vec3 in_Position;
layout(location = 3) in vec2 in_Tex0;
out float v_Depth;
out vec2 v_Tex;
void main()
{
    gl_Position = ShadowViewProjection * vec4(in_Position, 1.0);
    v_Depth = gl_Position.z / gl_Position.w;
    v_Tex = in_Tex0;
}
*/

/*GLSL fragment OpaquePS
uniform sampler2D DiffuseSampler;
uniform sampler2D ShadowSampler;
uniform sampler2D FogSampler;
in vec2 v_Tex;
in vec4 v_ShadowCoord;
in vec2 v_FogCoord;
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
    vec4 diffuse = texture(DiffuseSampler, v_Tex);
    vec3 lit = Ambient + SunColor * v_Light * ShadowTerm(v_ShadowCoord);
    float fog = texture(FogSampler, v_FogCoord).r;
    o_Colour = vec4(diffuse.rgb * lit * fog + BlinkFactor.rgb, diffuse.a);
}
*/

/*GLSL fragment BurnedPS
uniform sampler2D DiffuseSampler;
uniform sampler2D BurnedSampler;
uniform sampler2D ShadowSampler;
uniform sampler2D FogSampler;
in vec2 v_Tex;
in vec4 v_ShadowCoord;
in vec2 v_FogCoord;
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
    vec4 diffuse = mix(texture(DiffuseSampler, v_Tex), texture(BurnedSampler, v_Tex), BurnFactor.x);
    vec3 lit = Ambient + SunColor * v_Light * ShadowTerm(v_ShadowCoord);
    float fog = texture(FogSampler, v_FogCoord).r;
    o_Colour = vec4(diffuse.rgb * lit * fog + BlinkFactor.rgb, diffuse.a);
}
*/

/*GLSL fragment DepthPS
uniform sampler2D DiffuseSampler;
in float v_Depth;
in vec2 v_Tex;
out vec4 o_Colour;
void main()
{
    // The alpha test of the alpha-blended meshes' shadow pass (reference 128, greater or equal).
    float alpha = texture(DiffuseSampler, v_Tex).a;
    if (alpha < 0.5)
        discard;
    o_Colour = vec4(v_Depth, v_Depth, v_Depth, alpha);
}
*/

technique Technique0
{
    pass P0
    {
        CullMode = CCW;
        VertexShader = compile vs_2_0 MeshVS();
        PixelShader = compile ps_2_0 OpaquePS();
    }
}

technique Technique1
{
    pass P0
    {
        CullMode = CCW;
        VertexShader = compile vs_2_0 ShadowVS();
        PixelShader = compile ps_2_0 DepthPS();
    }
}

technique Technique2
{
    pass P0
    {
        CullMode = CCW;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZWriteEnable = false;
        VertexShader = compile vs_2_0 MeshVS();
        PixelShader = compile ps_2_0 OpaquePS();
    }
}

technique Technique3
{
    pass P0
    {
        CullMode = CCW;
        AlphaTestEnable = true;
        AlphaRef = 128;
        AlphaFunc = GreaterEqual;
        VertexShader = compile vs_2_0 ShadowVS();
        PixelShader = compile ps_2_0 DepthPS();
    }
}

technique Technique4
{
    pass P0
    {
        CullMode = CCW;
        VertexShader = compile vs_2_0 MeshVS();
        PixelShader = compile ps_2_0 BurnedPS();
    }
}

technique Technique5
{
    pass P0
    {
        CullMode = CCW;
        VertexShader = compile vs_2_0 ShadowVS();
        PixelShader = compile ps_2_0 DepthPS();
    }
}
