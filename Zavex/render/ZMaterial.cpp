#include "render/ZMaterial.h"

#include "render/ZShader.h"
#include "render/ZTexture.h"

namespace {
const char* const TexturePropertyNames[ZTT_COUNT] = {
    "Diffuse texture",     "Specular texture",   "Gloss texture",      "Alpha texture",
    "Iluminosity texture", "Opacity texture",    "Filter texture",     "Bump texture",
    "Lightmap texture",    "Reflection texture", "Refraction texture", "Displacment texture",
};

bool ValidRole(ZTEXTURETYPE role)
{
    return role >= 0 && role < ZTT_COUNT;
}

// Takes a reference on the new object before the old one is given back, so setting the same object again
// keeps it alive.
void Replace(ZObject*& slot, ZObject* object)
{
    object->AddRef();
    ZObject* previous = slot;
    slot = object;
    if (previous)
        previous->Release();
}
} // namespace

ZMaterial::ZMaterial()
    : m_Ambient(1.0f, 1.0f, 1.0f)
    , m_Diffuse(1.0f, 1.0f, 1.0f)
    , m_Specular(1.0f, 1.0f, 1.0f)
    , m_SpecularExponent(1.0f)
    , m_Textures{}
    , m_Shader(nullptr)
{
    m_ClassID = ClassID;
    RegisterMaterialProperties();
}

ZMaterial::ZMaterial(const ZMaterial& other)
    : ZObject(other)
    , m_Ambient(other.m_Ambient)
    , m_Diffuse(other.m_Diffuse)
    , m_Specular(other.m_Specular)
    , m_SpecularExponent(other.m_SpecularExponent)
    , m_Textures{}
    , m_Shader(nullptr)
{
    RegisterMaterialProperties();
    CopyFrom(other);
}

ZMaterial& ZMaterial::operator=(const ZMaterial& other)
{
    if (&other != this) {
        m_Ambient = other.m_Ambient;
        m_Diffuse = other.m_Diffuse;
        m_Specular = other.m_Specular;
        m_SpecularExponent = other.m_SpecularExponent;
        // References on the other's objects are taken before ours go, in case both hold the same ones.
        ZObject* previousTextures[ZTT_COUNT];
        for (int i = 0; i < ZTT_COUNT; ++i)
            previousTextures[i] = m_Textures[i];
        ZObject* previousShader = m_Shader;
        for (ZObject*& texture : m_Textures)
            texture = nullptr;
        m_Shader = nullptr;
        CopyFrom(other);
        for (ZObject* texture : previousTextures) {
            if (texture)
                texture->Release();
        }
        if (previousShader)
            previousShader->Release();
    }
    return *this;
}

ZMaterial::~ZMaterial()
{
    ReleaseAll();
}

void ZMaterial::RegisterMaterialProperties()
{
    RegisterProperty("Ambient", &m_Ambient);
    RegisterProperty("Diffuse", &m_Diffuse);
    RegisterProperty("Specular", &m_Specular);
    RegisterProperty("Specular Exponent", &m_SpecularExponent);
    for (int i = 0; i < ZTT_COUNT; ++i)
        RegisterProperty(TexturePropertyNames[i], ZTexture::ClassID, &m_Textures[i]);
    RegisterProperty("Shader", ZShader::ClassID, &m_Shader);
}

void ZMaterial::CopyFrom(const ZMaterial& other)
{
    for (int i = 0; i < ZTT_COUNT; ++i) {
        m_Textures[i] = other.m_Textures[i];
        if (m_Textures[i])
            m_Textures[i]->AddRef();
    }
    m_Shader = other.m_Shader;
    if (m_Shader)
        m_Shader->AddRef();
}

void ZMaterial::ReleaseAll()
{
    for (ZObject*& texture : m_Textures) {
        if (texture) {
            ZObject* object = texture;
            texture = nullptr;
            object->Release();
        }
    }
    if (m_Shader) {
        ZObject* shader = m_Shader;
        m_Shader = nullptr;
        shader->Release();
    }
}

void ZMaterial::SetColor(ZCOLORSEMANTIC which, const ZColorRGB& colour)
{
    switch (which) {
    case ZCS_AMBIENT:
        m_Ambient = colour;
        break;
    case ZCS_DIFFUSE:
        m_Diffuse = colour;
        break;
    case ZCS_SPECULAR:
        m_Specular = colour;
        break;
    default:
        break;
    }
}

ZColorRGB ZMaterial::GetColor(ZCOLORSEMANTIC which) const
{
    switch (which) {
    case ZCS_AMBIENT:
        return m_Ambient;
    case ZCS_DIFFUSE:
        return m_Diffuse;
    case ZCS_SPECULAR:
        return m_Specular;
    default:
        return ZColorRGB(0.0f, 0.0f, 0.0f);
    }
}

long ZMaterial::SetTexture(ZTEXTURETYPE role, ZTexture* texture)
{
    if (texture && ValidRole(role))
        Replace(m_Textures[role], texture);
    return 0;
}

ZTexture* ZMaterial::GetTexture(ZTEXTURETYPE role) const
{
    if (!ValidRole(role))
        return nullptr;
    ZObject* object = m_Textures[role];
    return object && object->GetClassID() == ZTexture::ClassID ? static_cast<ZTexture*>(object) : nullptr;
}

long ZMaterial::SetShader(ZShader* shader)
{
    if (shader)
        Replace(m_Shader, shader);
    return 0;
}

ZShader* ZMaterial::GetShader() const
{
    return m_Shader && m_Shader->GetClassID() == ZShader::ClassID ? static_cast<ZShader*>(m_Shader) : nullptr;
}
