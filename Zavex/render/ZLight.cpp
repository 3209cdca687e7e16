#include "render/ZLight.h"

ZLight::ZLight()
    : m_Position(0.0f, 0.0f, 0.0f)
    , m_Direction(0.0f, 0.0f, 1.0f)
    , m_Type(ZLIGHT_POINT)
    , m_Color(1.0f, 1.0f, 1.0f)
    , m_Specular(1.0f, 1.0f, 1.0f)
    , m_Ambient(0.0f, 0.0f, 0.0f)
    , m_Falloff(0.0f)
    , m_Range(1000.0f)
    , m_AttenuationConstant(1.0f)
    , m_AttenuationLinear(0.0f)
    , m_AttenuationQuadratic(0.0f)
    , m_Theta(0.0f)
    , m_Phi(0.0f)
    , m_TextureHandle(NoHandle)
    , m_ShadowMap(NoHandle)
    , m_LightID(0)
{}

ZLight::ZLight(const ZLight& other)
    : ZNode(other)
{
    CopyLightFields(other);
}

ZLight& ZLight::operator=(ZLight& other)
{
    if (this == &other)
        return *this;
    ZNode::operator=(other);
    CopyLightFields(other);
    return *this;
}

ZLight::~ZLight() = default;

void ZLight::CopyLightFields(const ZLight& other)
{
    m_Position = other.m_Position;
    m_Direction = other.m_Direction;
    m_Type = other.m_Type;
    m_Color = other.m_Color;
    m_Specular = other.m_Specular;
    m_Ambient = other.m_Ambient;
    m_Falloff = other.m_Falloff;
    m_Range = other.m_Range;
    m_AttenuationConstant = other.m_AttenuationConstant;
    m_AttenuationLinear = other.m_AttenuationLinear;
    m_AttenuationQuadratic = other.m_AttenuationQuadratic;
    m_Theta = other.m_Theta;
    m_Phi = other.m_Phi;
    m_TextureHandle = other.m_TextureHandle;
    m_ShadowMap = other.m_ShadowMap;
    m_LightID = other.m_LightID;
}

void ZLight::SetPosition(const ZVector3& position)
{
    m_Position = position;
}

ZVector3& ZLight::GetPosition()
{
    return m_Position;
}

void ZLight::SetType(ZLIGHTTYPE type)
{
    m_Type = type;
}

ZLIGHTTYPE ZLight::GetType()
{
    return m_Type;
}

void ZLight::SetID(unsigned long id)
{
    m_LightID = static_cast<uint32_t>(id);
}

unsigned long ZLight::GetID()
{
    return m_LightID;
}

void ZLight::SetDirection(const ZVector3& direction)
{
    m_Direction = direction;
}

ZVector3 ZLight::GetDirection()
{
    return m_Direction;
}

void ZLight::SetAmbient(const ZColorRGB& colour)
{
    m_Ambient = colour;
}

ZColorRGB ZLight::GetAmbient()
{
    return m_Ambient;
}

void ZLight::SetColor(const ZColorRGB& colour)
{
    m_Color = colour;
}

ZColorRGB ZLight::GetColor()
{
    return m_Color;
}

void ZLight::SetSpecular(const ZColorRGB& colour)
{
    m_Specular = colour;
}

ZColorRGB ZLight::GetSpecular()
{
    return m_Specular;
}

void ZLight::SetRange(float range)
{
    m_Range = range;
}

float ZLight::GetRange()
{
    return m_Range;
}

void ZLight::SetFalloff(float falloff)
{
    m_Falloff = falloff;
}

float ZLight::GetFalloff()
{
    return m_Falloff;
}

void ZLight::SetAttenuationConstant(float value)
{
    m_AttenuationConstant = value;
}

float ZLight::GetAttenuationConstant()
{
    return m_AttenuationConstant;
}

void ZLight::SetAttenuationLinear(float value)
{
    m_AttenuationLinear = value;
}

float ZLight::GetAttenuationLinear()
{
    return m_AttenuationLinear;
}

void ZLight::SetAttenuationQuadratic(float value)
{
    m_AttenuationQuadratic = value;
}

float ZLight::GetAttenuationQuadratic()
{
    return m_AttenuationQuadratic;
}

void ZLight::SetCone(float phi, float theta)
{
    m_Phi = phi;
    m_Theta = theta;
}

bool ZLight::HasCone()
{
    return false;
}

float ZLight::GetPhi()
{
    return m_Phi;
}

float ZLight::GetTheta()
{
    return m_Theta;
}

bool ZLight::ThrowsShadows()
{
    return true;
}

unsigned long ZLight::GetShadowMap()
{
    return m_ShadowMap;
}

long ZLight::SetShadowMap(unsigned long handle)
{
    m_ShadowMap = static_cast<uint32_t>(handle);
    return 0;
}

void ZLight::SetDiffuse(const ZColorRGB& colour)
{
    m_Color = colour;
}

ZColorRGB ZLight::GetDiffuse()
{
    return m_Color;
}

void ZLight::SetTexture(unsigned long) {}

unsigned long ZLight::GetTexture()
{
    return 0;
}

void ZLight::DisableTexture() {}
