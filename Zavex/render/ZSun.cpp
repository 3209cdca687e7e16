/*
 * Builds, copies and destroys the light node and publishes its fields as named properties. Both
 * constructors register the addresses of the object's own fields, so assignment copies values and
 * registers nothing. The destructor takes this sun out of the morpher's static pointer.
 */
#include "render/ZSun.h"

#include "render/ZSunMorpher.h"

namespace {
ZVector3 DefaultDirection()
{
    // The squares add up to 1.0034, so normalising shortens the vector only slightly.
    ZVector3 direction(-0.43f, 0.88f, 0.21f);
    direction.Normalize();
    return direction;
}
} // namespace

ZSun::ZSun()
    : m_Direction(DefaultDirection())
    , m_Diffuse(0.0f, 0.0f, 0.0f)
    , m_Ambient(0.1f, 0.1f, 0.1f)
    , m_CloudsUVShift(0.0f, 0.0f, 0.0f, 0.0f)
    , m_ClipNear(1.0f)
    , m_ClipFar(100.0f)
    , m_FOV(3.14f / 3.0f)
{
    SetName("Sunce");
    RegisterSunProperties();
}

ZSun::ZSun(const ZSun& other)
    : ZNode(other)
    , m_Direction(other.m_Direction)
    , m_Diffuse(other.m_Diffuse)
    , m_Ambient(other.m_Ambient)
    , m_CloudsUVShift(other.m_CloudsUVShift)
    , m_ClipNear(other.m_ClipNear)
    , m_ClipFar(other.m_ClipFar)
    , m_FOV(other.m_FOV)
{
    RegisterSunProperties();
}

ZSun& ZSun::operator=(ZSun& other)
{
    if (this == &other)
        return *this;
    ZNode::operator=(other);
    m_Direction = other.m_Direction;
    m_Diffuse = other.m_Diffuse;
    m_Ambient = other.m_Ambient;
    m_CloudsUVShift = other.m_CloudsUVShift;
    m_ClipNear = other.m_ClipNear;
    m_ClipFar = other.m_ClipFar;
    m_FOV = other.m_FOV;
    return *this;
}

ZSun::~ZSun()
{
    // GetSun falls back to the sun in Global, so this can match with no sun set through SetSun;
    // the call then changes nothing. A sun that was set there would otherwise leave a dangling
    // pointer.
    if (ZSunMorpher::GetSun() == this)
        ZSunMorpher::SetSun(nullptr);
}

void ZSun::RegisterSunProperties()
{
    RegisterProperty("Diffuse", &m_Diffuse);
    RegisterProperty("Ambient", &m_Ambient);
    RegisterProperty("Direction", &m_Direction);
    RegisterProperty("Clip Near", &m_ClipNear);
    RegisterProperty("Clip Far", &m_ClipFar);
    RegisterProperty("FOV", &m_FOV);
    RegisterProperty("CloudsUVShift", &m_CloudsUVShift);
}
