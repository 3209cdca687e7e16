#pragma once
// ZLight: a scene node that holds the parameters of a fixed-function light (type, position, direction, three
// colours, range, falloff, three attenuation factors, cone angles) with a light id, a shadow-map handle and a
// texture slot. It only stores: no operation talks to the render device, and every setter keeps exactly what
// it is given (no clamping, no normalising, no notification). The light's position is a field of its own:
// SetPosition and GetPosition use it and leave the node's transformation alone.
//
// The colour and the diffuse colour are one field with two pairs of accessors. The texture handle is copied
// with the light and otherwise neither read nor written (SetTexture does nothing, GetTexture answers 0).
//
// Exported with a fixed layout and virtual order: declaration order below is the slot order.
#include "ZExport.h"
#include "core/ZColorRGB.h"
#include "core/ZNode.h"
#include "core/ZVector3.h"

#include <cstdint>

// Kind of light. The engine only stores and returns it; the fixed-function draws read it.
enum ZLIGHTTYPE : int32_t
{
    ZLIGHT_POINT = 1,
    ZLIGHT_SPOT = 2,
    ZLIGHT_DIRECTIONAL = 3,
};

class ZAVEX_API ZLight : public ZNode
{
public:
    static constexpr uint32_t NoHandle = 0xFFFFFFFFu;

    // Position (0, 0, 0), direction (0, 0, 1), type 1, colour and specular white, ambient black, falloff 0,
    // range 1000, attenuation 1, 0, 0, theta and phi 0, no texture, no shadow map, id 0.
    ZLight();
    // The node's copy, then every field of the light.
    ZLight(const ZLight& other);
    // The node's assignment (ZNode::operator=), then every field of the light.
    ZLight& operator=(ZLight& other);
    using ZNode::operator=;

    /* 0 */ ~ZLight() override;
    /* 16 */ void SetPosition(const ZVector3& position) override;
    /* 17 */ ZVector3& GetPosition() override;

    /* 34 */ virtual void SetType(ZLIGHTTYPE type);
    /* 35 */ virtual ZLIGHTTYPE GetType();
    /* 36 */ virtual void SetID(unsigned long id);
    /* 37 */ virtual unsigned long GetID();
    /* 38 */ virtual void SetDirection(const ZVector3& direction);
    /* 39 */ virtual ZVector3 GetDirection();
    /* 40 */ virtual void SetAmbient(const ZColorRGB& colour);
    /* 41 */ virtual ZColorRGB GetAmbient();
    /* 42 */ virtual void SetColor(const ZColorRGB& colour);
    /* 43 */ virtual ZColorRGB GetColor();
    /* 44 */ virtual void SetSpecular(const ZColorRGB& colour);
    /* 45 */ virtual ZColorRGB GetSpecular();
    /* 46 */ virtual void SetRange(float range);
    /* 47 */ virtual float GetRange();
    /* 48 */ virtual void SetFalloff(float falloff);
    /* 49 */ virtual float GetFalloff();
    /* 50 */ virtual void SetAttenuationConstant(float value);
    /* 51 */ virtual float GetAttenuationConstant();
    /* 52 */ virtual void SetAttenuationLinear(float value);
    /* 53 */ virtual float GetAttenuationLinear();
    /* 54 */ virtual void SetAttenuationQuadratic(float value);
    /* 55 */ virtual float GetAttenuationQuadratic();
    // The first angle becomes phi, the second theta.
    /* 56 */ virtual void SetCone(float phi, float theta);
    // Always false.
    /* 57 */ virtual bool HasCone();
    /* 58 */ virtual float GetPhi();
    /* 59 */ virtual float GetTheta();
    // Always true.
    /* 60 */ virtual bool ThrowsShadows();
    /* 61 */ virtual unsigned long GetShadowMap();
    // Stores the handle; returns 0.
    /* 62 */ virtual long SetShadowMap(unsigned long handle);
    // The same colour field as SetColor and GetColor.
    /* 63 */ virtual void SetDiffuse(const ZColorRGB& colour);
    /* 64 */ virtual ZColorRGB GetDiffuse();
    // Does nothing.
    /* 65 */ virtual void SetTexture(unsigned long handle);
    // Always 0.
    /* 66 */ virtual unsigned long GetTexture();
    // Does nothing.
    /* 67 */ virtual void DisableTexture();

protected:
    ZVector3 m_Position;
    ZVector3 m_Direction;
    ZLIGHTTYPE m_Type;
    ZColorRGB m_Color; // also the diffuse colour
    ZColorRGB m_Specular;
    ZColorRGB m_Ambient;
    float m_Falloff;
    float m_Range;
    float m_AttenuationConstant;
    float m_AttenuationLinear;
    float m_AttenuationQuadratic;
    float m_Theta;
    float m_Phi;
    uint32_t m_TextureHandle;
    uint32_t m_ShadowMap;
    uint32_t m_LightID;

private:
    void CopyLightFields(const ZLight& other);
};
