#include "render/ZRangeDecal.h"

#include "render/ZSceneEffectView.h"
#include "render/IMapGround.h"

#include <algorithm>
#include <cmath>

ZVector3 ZRangeDecal::RingPoints[RingPointCount];

ZRangeDecal::ZRangeDecal()
    : m_Strip(VertexBytes, IndexBytes, TextureName)
    , m_X(0.0f)
    , m_Z(0.0f)
    , m_Radius(0.0f)
    , m_Visible(false)
{}

ZRangeDecal::~ZRangeDecal() = default;

void ZRangeDecal::Set(float x, float z, float radius)
{
    if (!(radius >= MinRadius)) {
        m_Visible = false;
        return;
    }
    m_X = x;
    m_Z = z;
    m_Radius = radius;
    m_Visible = true;
}

void ZRangeDecal::Render(const ZMap* map)
{
    if (!m_Visible)
        return;
    ZVector3 eye;
    if (map && ZSceneEffectView::ActiveEye(eye))
        Render(eye, map);
}

void ZRangeDecal::Render(const ZVector3& eye, const ZMap* map)
{
    if (!m_Visible || !map)
        return;
    if (!m_Strip.Begin(Segments * ZEffectStrip::QuadVertexBytes, (Segments + 1) * ZEffectStrip::QuadIndexBytes))
        return;
    const float halfWidth = m_Strip.HalfWidth(WidthFactor);
    const IMapGround& ground = ZGetMapGround();
    // The last vertex along each axis: the terrain's heights are known from 0 to there.
    const float lastX = static_cast<float>(ground.GetMapWidth(*map)) - 1.0f;
    const float lastZ = static_cast<float>(ground.GetMapHeight(*map)) - 1.0f;
    for (int32_t i = 0; i < Segments; ++i) {
        const float angle = static_cast<float>(i) * 6.283185f / static_cast<float>(Segments);
        const float x = std::sin(angle) * m_Radius + m_X;
        const float z = std::cos(angle) * m_Radius + m_Z;
        // A point off the map lies at the height of the nearest point on it: the heights beyond the map are
        // the top height, which would stand the ring up as a wall at the edge.
        const float groundX = lastX >= 0.0f ? std::clamp(x, 0.0f, lastX) : x;
        const float groundZ = lastZ >= 0.0f ? std::clamp(z, 0.0f, lastZ) : z;
        RingPoints[i] = ZVector3(x, ground.GetHeight(*map, groundX, groundZ) + HeightAboveGround, z);
    }
    for (int32_t i = 0; i < Segments; ++i)
        m_Strip.AddQuad(eye, RingPoints[i], RingPoints[(i + 1) % Segments], halfWidth, Colour, Colour);
    m_Strip.End(ZSS_RING);
}
