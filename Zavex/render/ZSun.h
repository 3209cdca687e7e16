#pragma once
// ZSun: the scene's one shading light, a node named "Sunce". Meshes, terrain, decals, particles and water
// read its direction and colours every frame; the time-of-day animator (ZSunMorpher) writes them. The
// fields after the node's keep their order (direction, diffuse, ambient, ...): some readers take the
// direction as four floats. Properties: "Diffuse", "Ambient", "Direction", "Clip Near", "Clip Far", "FOV",
// "CloudsUVShift", in that order after the node's own.
#include "ZExport.h"
#include "core/ZColorRGB.h"
#include "core/ZNode.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

class ZAVEX_API ZSun : public ZNode
{
public:
    // Direction (-0.43, 0.88, 0.21) normalised, diffuse black, ambient 0.1 grey, no cloud shift, clips 1 and
    // 100, field of view 3.14 / 3.
    ZSun();
    // The node's copy, then the sun's fields; the copy registers its own properties.
    ZSun(const ZSun& other);
    // The node's assignment, then the sun's fields.
    ZSun& operator=(ZSun& other);
    using ZNode::operator=;

    /* 0 */ ~ZSun() override;

    // Read and written in place by the engine. Borrowed.
    ZVector3* GetDirectionPtr() { return &m_Direction; }
    ZColorRGB* GetDiffusePtr() { return &m_Diffuse; }
    ZColorRGB* GetAmbientPtr() { return &m_Ambient; }
    ZVector4* GetCloudsUVShiftPtr() { return &m_CloudsUVShift; }
    float GetClipNear() const { return m_ClipNear; }
    float GetClipFar() const { return m_ClipFar; }
    float GetFOV() const { return m_FOV; }

protected:
    ZVector3 m_Direction;
    ZColorRGB m_Diffuse;
    ZColorRGB m_Ambient;
    ZVector4 m_CloudsUVShift;
    float m_ClipNear;
    float m_ClipFar;
    float m_FOV;

private:
    void RegisterSunProperties();
};
