/*
 * Draws the mini map and converts between view positions and map points in both directions.
 * ProcessMessage sends a click through MapPoint to get the place for a camera move or an order.
 * Draw goes the other way: ComputeOutline projects the viewport's corners onto the ground and into
 * m_Outline, then ClipLine cuts each edge to the view. The outline is kept between draws, and the
 * file-wide camera position and movement flag decide when it is worked out again.
 */
#include "gui/ZGUIMiniMapView.h"

#include "core/ZFloatToInt.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUISelectionBox.h"
#include "render/IGameHost.h"
#include "render/ZCamera.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"
#include "render/ZViewport.h"
#include "scene/ZSceneManager.h"
#include "world/ZMap.h"
#include "world/ZMiniMap.h"

#include "D3D9Types.h"

#include <cmath>
#include <cstdint>

namespace {
// The camera position when the outline was last worked out, and whether the GUI moved then.
ZVector3 g_OutlineCamera(-1.0e9f, -1.0e9f, -1.0e9f);
// Starts true so that the first draw with a camera works the outline out.
bool g_WasMoving = true;

constexpr uint32_t OutlineColour = 0xFF00FF00u;
constexpr uint32_t ArmedMove = 1;
constexpr uint32_t ArmedAttack = 4;

bool Inside(const ZRect& rect, ZGUIMiniMapView::Point p)
{
    // The position is cut to whole pixels before the test, so 10.9 counts as 10.
    return rect.IsInside(SaturatingTruncate(p.X), SaturatingTruncate(p.Y));
}

// Where segments p-p2 and q-q2 meet; parallel segments on one line meet where they overlap.
bool Intersect(ZGUIMiniMapView::Point p, ZGUIMiniMapView::Point p2, ZGUIMiniMapView::Point q, ZGUIMiniMapView::Point q2,
               ZGUIMiniMapView::Point& at)
{
    const double rx = p2.X - p.X, ry = p2.Y - p.Y;
    const double sx = q2.X - q.X, sy = q2.Y - q.Y;
    // Zero for parallel segments. Otherwise t and u are the fractions along p-p2 and q-q2 where
    // the lines meet, and both must lie in 0 to 1. For (0,0)-(10,0) and (4,-2)-(4,2), cross is 40,
    // t is 16/40 = 0.4 and u is 20/40 = 0.5, so they meet at (4,0).
    const double cross = rx * sy - ry * sx;
    const double qpx = q.X - p.X, qpy = q.Y - p.Y;
    if (std::fabs(cross) >= 1e-8) {
        const double t = (qpx * sy - qpy * sx) / cross;
        const double u = (qpx * ry - qpy * rx) / cross;
        if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
            return false;
        at = {static_cast<float>(p.X + t * rx), static_cast<float>(p.Y + t * ry)};
        return true;
    }
    if (std::fabs(qpx * ry - qpy * rx) >= 1e-8)
        return false; // parallel, not on one line
    const double length = rx * rx + ry * ry;
    // A p-p2 without length has no direction to measure along and would divide by zero below.
    if (length == 0.0)
        return false;
    // Places q and q2 as fractions along p-p2, then cuts that span to 0 to 1; the overlap's end
    // nearer p is the answer. For (0,0)-(10,0) and (15,0)-(5,0), t0 is 1.5 and t1 is 0.5, so lo is
    // 0.5 and the point is (5,0).
    const double t0 = (qpx * rx + qpy * ry) / length;
    const double t1 = t0 + (sx * rx + sy * ry) / length;
    const double lo = std::fmax(0.0, std::fmin(t0, t1));
    const double hi = std::fmin(1.0, std::fmax(t0, t1));
    if (lo > hi)
        return false;
    at = {static_cast<float>(p.X + lo * rx), static_cast<float>(p.Y + lo * ry)};
    return true;
}
} // namespace

ZGUIMiniMapView::ZGUIMiniMapView(const ZGUI_CONTROL_DESC& description)
    : ZGUIControl(description)
{}

ZCamera* ZGUIMiniMapView::Camera()
{
    ZViewport* viewport = ZGetGameHost().GetActiveViewport();
    return viewport ? viewport->GetCamera() : nullptr;
}

ZVector3 ZGUIMiniMapView::MapPoint(long x, long y, float height) const
{
    const float width = static_cast<float>(GetWidth());
    const float tall = static_cast<float>(GetHeight());
    const float px = static_cast<float>(x - m_Rect.MinX);
    const float py = static_cast<float>(y - m_Rect.MinY);
    // Subtracting from 512 turns the axis round. With a range of 56 to 456 and a view 100 wide, px
    // 25 gives 512 - (25 * 400 / 100 + 56) = 356.
    const float mapX = 512.0f - (px * (ZCamera::RangeXMax - ZCamera::RangeXMin) / width + ZCamera::RangeXMin);
    const float mapZ = 512.0f - (py * (ZCamera::RangeZMax - ZCamera::RangeZMin) / tall + ZCamera::RangeZMin);
    return ZVector3(mapX, height, mapZ);
}

void ZGUIMiniMapView::Update(float& elapsed)
{
    if (m_MovementState == 1 || m_MovementState == 2)
        AnimateMovement(elapsed);
    UpdateChildControls(elapsed);
}

bool ZGUIMiniMapView::ProcessMessage(ZMessage message)
{
    const long x = ZGUIGeometry::PositionX(message.Param1);
    const long y = ZGUIGeometry::PositionY(message.Param1);
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
    case ZGUIM_LEFTDRAG: {
        // A drag that has left the view is still taken but no longer moves the camera. A press is
        // not tested here.
        if (message.Type == ZGUIM_LEFTDRAG && !m_Rect.IsInside(static_cast<int32_t>(x), static_cast<int32_t>(y)))
            return true;
        if (ZCamera* camera = Camera()) {
            // The target is given the look-at point's own height, so the offset passed to
            // Translate has a y of 0.
            const ZVector3 lookAt = camera->GetLookAt();
            camera->Translate(MapPoint(x, y, lookAt.y) - lookAt, 1, 1);
        }
        return true;
    }
    case ZGUIM_RIGHTPRESS: {
        ZCamera* camera = Camera();
        const ZVector3 point = MapPoint(x, y, camera ? camera->GetLookAt().y : 0.0f);
        const auto action = static_cast<uint32_t>(ZGUI::DefaultAction);
        if (action == ArmedMove)
            ZGUISelectionBox::MoveSelected(point);
        else if (action == ArmedAttack)
            ZGUISelectionBox::AttackPointSelected(point);
        // Runs whatever was armed, so an armed order serves for one right press, and a press with
        // another action armed drops that action.
        ZGUI::ResetDefaultAction();
        return true;
    }
    case ZGUIM_RIGHTDRAG:
    case ZGUIM_ENTER:
    case ZGUIM_LEAVE:
        return true;
    default:
        return false;
    }
}

void ZGUIMiniMapView::ComputeOutline()
{
    ZSceneManager* scene = ZSceneManager::FindInstance();
    ZMap* map = scene ? scene->GetMap() : nullptr;
    ZViewport* viewport = ZGetGameHost().GetActiveViewport();
    if (!map || !viewport)
        return;
    const float level = map->GetAverageHeight();
    const float width = static_cast<float>(viewport->GetWidth());
    const float height = static_cast<float>(viewport->GetHeight());
    // The corners run round the screen (top right, top left, bottom left, bottom right), because
    // Draw joins each one to the next. Another order would make the outline cross itself.
    const Point corners[4] = {{width, 0.0f}, {0.0f, 0.0f}, {0.0f, height}, {width, height}};
    const float rangeX = ZCamera::RangeXMax - ZCamera::RangeXMin;
    const float rangeZ = ZCamera::RangeZMax - ZCamera::RangeZMin;
    if (!(rangeX > 0.0f) || !(rangeZ > 0.0f))
        return; // a camera range without width or depth has no outline to scale to
    for (int i = 0; i < 4; ++i) {
        ZVector3 origin;
        ZVector3 direction;
        // A corner that cannot be projected, or whose ray runs level and never meets the ground
        // plane, keeps its value from the last time.
        if (viewport->Unproject(corners[i].X, corners[i].Y, origin, direction) < 0 || direction.y == 0.0f)
            continue;
        // Steps along the ray to the plane at the average height: from y 100 with direction y -0.5
        // down to level 20, t is -80 / -0.5 = 160.
        const float t = (level - origin.y) / direction.y;
        const float mapX = origin.x + direction.x * t;
        const float mapZ = origin.z + direction.z * t;
        // The reverse of MapPoint: with a range of 56 to 456 and a width of 100, map x 356 gives
        // 100 * (1 - 300 / 400) = 25. The two agree as long as the range's minimum and maximum add
        // up to 512, so change them together.
        m_Outline[static_cast<size_t>(i)] = {
            static_cast<float>(m_Rect.MinX) +
                static_cast<float>(GetWidth()) * (1.0f - (mapX - ZCamera::RangeXMin) / rangeX),
            static_cast<float>(m_Rect.MinY) +
                static_cast<float>(GetHeight()) * (1.0f - (mapZ - ZCamera::RangeZMin) / rangeZ)};
    }
}

bool ZGUIMiniMapView::ClipLine(const ZRect& rect, Point a, Point b, Point& from, Point& to)
{
    const bool aIn = Inside(rect, a);
    const bool bIn = Inside(rect, b);
    if (aIn && bIn) {
        from = a;
        to = b;
        return true;
    }
    if (!aIn && !bIn)
        return false;
    // Orders the ends so that the line starts at the one inside; from is therefore b when only b
    // is inside.
    const Point inside = aIn ? a : b;
    const Point outside = aIn ? b : a;
    const float l = static_cast<float>(rect.MinX), t = static_cast<float>(rect.MinY);
    const float r = static_cast<float>(rect.MaxX), btm = static_cast<float>(rect.MaxY);
    const Point sides[4][2] = {{{l, t}, {r, t}}, {{r, t}, {r, btm}}, {{l, btm}, {r, btm}}, {{l, t}, {l, btm}}};
    // In a view from 0 to 100, a line from (50,50) to (150,50) is parallel to the top and misses
    // it, then meets the right side at (100,50).
    for (const auto& side : sides) {
        Point at{};
        if (Intersect(inside, outside, side[0], side[1], at)) {
            from = inside;
            to = at;
            return true;
        }
    }
    return false;
}

void ZGUIMiniMapView::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const ZRect rect(static_cast<int32_t>(m_Rect.MinX + x), static_cast<int32_t>(m_Rect.MinY + y),
                     static_cast<int32_t>(m_Rect.MaxX + x), static_cast<int32_t>(m_Rect.MaxY + y));
    ZRenderDevice* device = ZGUI::GetDrawDevice();
    // Picks the part of a texture that shows the camera's range, taking the whole width and height
    // as 512 map units and adding 5 texels on each side. For a width of 256 and a range of 64 to
    // 448, that is 32 - 5 = 27 to 224 + 5 = 229.
    const auto sourceOf = [](float w, float h) {
        return ZRect(SaturatingTruncate(w * ZCamera::RangeXMin / 512.0f - 5.0f),
                     SaturatingTruncate(h * ZCamera::RangeZMin / 512.0f - 5.0f),
                     SaturatingTruncate(w * ZCamera::RangeXMax / 512.0f + 5.0f),
                     SaturatingTruncate(h * ZCamera::RangeZMax / 512.0f + 5.0f));
    };
    if (device) {
        if (ZTexture* texture = GetTexture()) {
            ZRect source = sourceOf(static_cast<float>(m_CurrentTextureRect.MaxX - m_CurrentTextureRect.MinX),
                                    static_cast<float>(m_CurrentTextureRect.MaxY - m_CurrentTextureRect.MinY));
            device->DrawSprite(texture, rect.MinX, rect.MinY, rect.MaxX, rect.MaxY, &source, true, 1.0f);
        }
        // Drawn after the map picture so that it lies on top, and skipped while there is no such
        // texture.
        if (ZTexture* units = ZMiniMap::ViewTexture) {
            ZRect source = sourceOf(static_cast<float>(units->GetWidth()), static_cast<float>(units->GetHeight()));
            device->DrawSprite(units, rect.MinX, rect.MinY, rect.MaxX, rect.MaxY, &source, true, 1.0f);
        }
    }
    DrawChildControls(rect.MinX, rect.MinY);

    const auto isMoving = [](const ZGUIControl* control) {
        return control && (control->GetMovementState() == 1 || control->GetMovementState() == 2);
    };
    const bool moving = isMoving(this) || isMoving(m_Parent);
    ZCamera* camera = Camera();
    // Tests the flag of the previous draw, so the outline is worked out once more after a movement
    // has ended and fits the final rectangle.
    if (camera && (camera->GetPosition() != g_OutlineCamera || g_WasMoving)) {
        ComputeOutline();
        g_OutlineCamera = camera->GetPosition();
    }
    if (device) {
        // The outline is kept in the parent's coordinates: drawn at the parent's offset, clipped to the view.
        struct LineVertex
        {
            // The layout must match the D3DFVF_XYZRHW and D3DFVF_DIFFUSE flags below: a position
            // already in screen pixels, its reciprocal w, then the colour.
            float X, Y, Z, Rhw;
            uint32_t Colour;
        };
        for (size_t i = 0; i < 4; ++i) {
            const Point a{m_Outline[i].X + static_cast<float>(x), m_Outline[i].Y + static_cast<float>(y)};
            const Point b{m_Outline[(i + 1) % 4].X + static_cast<float>(x),
                          m_Outline[(i + 1) % 4].Y + static_cast<float>(y)};
            Point from{};
            Point to{};
            if (!ClipLine(rect, a, b, from, to))
                continue;
            const LineVertex line[2] = {{from.X, from.Y, 0.0f, 1.0f, OutlineColour},
                                        {to.X, to.Y, 0.0f, 1.0f, OutlineColour}};
            device->DrawUserPrimitive(D3DPT_LINELIST, 1, line, sizeof(LineVertex), D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        }
    }
    // Stored only after the test above, which needs the value of the draw before.
    g_WasMoving = moving;
}
