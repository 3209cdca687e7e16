/*
 * Moves pointer positions and rectangles between coordinate origins, scales rectangles to the
 * screen and draws texture parts through the GUI's current draw device.
 */
#include "gui/ZGUIGeometry.h"

#include "core/ZFloatToInt.h"
#include "gui/ZGUI.h"
#include "render/ZRenderDevice.h"

namespace ZGUIGeometry {
uint32_t Relative(uint32_t position, int32_t dx, int32_t dy)
{
    // Unpacking first keeps a borrow in x away from y: (5, 7) moved by dx 10 gives x -5, stored as
    // 0xFFFB, and y stays 7.
    return PackedPosition(PositionX(position) - dx, PositionY(position) - dy);
}

ZRect Moved(const ZRect& r, long x, long y)
{
    return ZRect(static_cast<int32_t>(r.MinX + x), static_cast<int32_t>(r.MinY + y), static_cast<int32_t>(r.MaxX + x),
                 static_cast<int32_t>(r.MaxY + y));
}

ZRect Scaled(const ZRect& r)
{
    return ZRect(RoundToInt(static_cast<float>(r.MinX) * ZGUI::GetScaleX()),
                 RoundToInt(static_cast<float>(r.MinY) * ZGUI::GetScaleY()),
                 RoundToInt(static_cast<float>(r.MaxX) * ZGUI::GetScaleX()),
                 RoundToInt(static_cast<float>(r.MaxY) * ZGUI::GetScaleY()));
}

void DrawPart(ZTexture* texture, const ZRect& where, const ZRect& part)
{
    ZRenderDevice* device = ZGUI::GetDrawDevice();
    if (!device || !texture)
        return;
    ZRect source = part;
    device->DrawSprite(texture, where.MinX, where.MinY, where.MaxX, where.MaxY, &source, true, 1.0f);
}
} // namespace ZGUIGeometry
