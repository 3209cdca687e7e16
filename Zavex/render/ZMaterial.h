#pragma once
// ZMaterial: how a surface is drawn (class id 17): three colours, a specular exponent, up to twelve textures
// by role and the shader whose effect draws it. Material files are object files ("<name>.mat", search-path
// kind 16) that set the properties below by name; a texture or shader property loads or shares the named
// object through the class farm. Meshes draw with the shader and the diffuse texture, particle emitters take
// the diffuse texture, the terrain takes the shader; the other values are kept and saved.
//
// Properties, in this order (the keys of material files): "Ambient", "Diffuse", "Specular" (colours, type
// 12), "Specular Exponent" (3), "Diffuse texture", "Specular texture", "Gloss texture", "Alpha texture",
// "Iluminosity texture", "Opacity texture", "Filter texture", "Bump texture", "Lightmap texture",
// "Reflection texture", "Refraction texture", "Displacment texture" (19) and "Shader" (18).
//
// The material holds one reference on every texture and on the shader its slots point to. Replacing one
// through SetTexture or SetShader gives the previous one back. Only the destructor overrides a ZObject
// operation. Main thread only.
#include "ZExport.h"
#include "core/ZColorRGB.h"
#include "core/ZObject.h"
#include "core/ZClassIds.h"

#include <cstdint>

class ZShader;
class ZTexture;

// Texture roles: the index of a material's texture slot.
enum ZTEXTURETYPE : int32_t
{
    ZTT_DIFFUSE = 0,
    ZTT_SPECULAR,
    ZTT_GLOSS,
    ZTT_ALPHA,
    ZTT_ILUMINOSITY,
    ZTT_OPACITY,
    ZTT_FILTER,
    ZTT_BUMP,
    ZTT_LIGHTMAP,
    ZTT_REFLECTION,
    ZTT_REFRACTION,
    ZTT_DISPLACMENT,
    ZTT_COUNT // 12
};

// Colour selector of SetColor and GetColor.
enum ZCOLORSEMANTIC : int32_t
{
    ZCS_AMBIENT = 0,
    ZCS_DIFFUSE = 1,
    ZCS_SPECULAR = 2,
};

class ZAVEX_API ZMaterial : public ZObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_MATERIAL;

    // Class id 17, white colours, exponent 1.0, no textures, no shader; registers the seventeen properties.
    ZMaterial();
    // Copies colours, exponent, textures and shader; the copy holds references of its own on them.
    ZMaterial(const ZMaterial& other);
    ZMaterial& operator=(const ZMaterial& other);
    using ZObject::operator=;

    // Releases every texture held, then the shader.
    /* 0 */ ~ZMaterial() override;

    // Other selectors change nothing.
    void SetColor(ZCOLORSEMANTIC which, const ZColorRGB& colour);
    // Other selectors give 0, 0, 0.
    ZColorRGB GetColor(ZCOLORSEMANTIC which) const;
    void SetSpecularExponent(float exponent) { m_SpecularExponent = exponent; }
    float GetSpecularExponent() const { return m_SpecularExponent; }

    // A null texture (or a role outside 0..11) changes nothing; otherwise the slot takes the texture with one
    // reference added, and the previous one is released. Returns 0.
    long SetTexture(ZTEXTURETYPE role, ZTexture* texture);
    // The slot, borrowed; null for an empty slot or a role outside 0..11.
    ZTexture* GetTexture(ZTEXTURETYPE role) const;
    // A null shader changes nothing; otherwise the shader takes its place with one reference added, and the
    // previous one is released. Returns 0.
    long SetShader(ZShader* shader);
    // Borrowed; null when there is none.
    ZShader* GetShader() const;

private:
    void RegisterMaterialProperties();
    void CopyFrom(const ZMaterial& other);
    void ReleaseAll();

    ZColorRGB m_Ambient;
    ZColorRGB m_Diffuse;
    ZColorRGB m_Specular;
    float m_SpecularExponent;
    // Held as objects so that the reference properties write them in place; each is a texture (class 19)
    // or a shader (class 18) when set.
    ZObject* m_Textures[ZTT_COUNT];
    ZObject* m_Shader;
};
