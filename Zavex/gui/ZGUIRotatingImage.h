#pragma once
// ZGUIRotatingImage (control type 11): a compass. Over its own picture it draws the description's SecRect
// part of its texture as a quad turned with the active camera's compass heading; dragging it turns the
// camera (left: about itself, right: about its look-at point). It never moves and calls no callbacks.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

class ZAVEX_API ZGUIRotatingImage : public ZGUIControl
{
public:
    // Radians the camera turns per pixel of drag.
    static constexpr float TurnPerPixel = 0.02f;

    explicit ZGUIRotatingImage(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIRotatingImage() override;
    /* 21 */ void Draw(long x, long y) override;
    /* 24 */ void Update(float& elapsed) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    // The texture, then the quad's corners and texture coordinates from the source part.
    /* 29 */ void UpdateTexture() override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    // Vertex i (0 to 3): x, y, z, reciprocal w, u, v.
    const float* GetVertex(int i) const { return m_Quad + 6 * i; }

private:
    float m_CentreX;
    float m_CentreY;
    float m_Quad[24];
    ZRect m_Source;
};
