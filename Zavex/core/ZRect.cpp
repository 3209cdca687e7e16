/*
 * Does the edge arithmetic of an integer rectangle held as two corners. Set can sort the edges;
 * Intersect, GetWidth and GetHeight accept them in either order, while Add relies on sorted ones.
 * Sums and differences that leave the 32-bit range wrap around.
 */
#include "core/ZRect.h"

#include "core/ZFloatToInt.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Edge arithmetic is done in 64 bits and wrapped back to 32, so hostile edges cannot overflow.
int32_t Wrap(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
} // namespace

void ZRect::Set(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool sort)
{
    if (sort) {
        MinX = std::min(x1, x2);
        MaxX = std::max(x1, x2);
        MinY = std::min(y1, y2);
        MaxY = std::max(y1, y2);
    } else {
        MinX = x1;
        MinY = y1;
        MaxX = x2;
        MaxY = y2;
    }
}

bool ZRect::Intersect(const ZRect& r) const
{
    // The test compares the distance of the centres with half the summed sizes on both axes. Spans
    // 0 to 10 and 10 to 20 have centres 5 and 15 and a limit of 10, so rectangles that merely
    // touch give false.
    const int64_t cx1 = (int64_t{MinX} + MaxX) >> 1;
    const int64_t cy1 = (int64_t{MinY} + MaxY) >> 1;
    const int64_t cx2 = (int64_t{r.MinX} + r.MaxX) >> 1;
    const int64_t cy2 = (int64_t{r.MinY} + r.MaxY) >> 1;
    const int64_t halfWidths = (std::llabs(int64_t{MaxX} - MinX) + std::llabs(int64_t{r.MaxX} - r.MinX)) >> 1;
    const int64_t halfHeights = (std::llabs(int64_t{MaxY} - MinY) + std::llabs(int64_t{r.MaxY} - r.MinY)) >> 1;
    return std::llabs(cx1 - cx2) < halfWidths && std::llabs(cy1 - cy2) < halfHeights;
}

void ZRect::Move(int32_t dx, int32_t dy)
{
    MinX = Wrap(int64_t{MinX} + dx);
    MaxX = Wrap(int64_t{MaxX} + dx);
    MinY = Wrap(int64_t{MinY} + dy);
    MaxY = Wrap(int64_t{MaxY} + dy);
}

void ZRect::MoveTo(int32_t x, int32_t y)
{
    // The size is taken before the edges are overwritten. It is signed, so unsorted edges keep
    // their order.
    const int64_t width = int64_t{MaxX} - MinX;
    const int64_t height = int64_t{MaxY} - MinY;
    MinX = x;
    MinY = y;
    MaxX = Wrap(x + width);
    MaxY = Wrap(y + height);
}

int32_t ZRect::GetWidth() const
{
    return Wrap(std::llabs(int64_t{MaxX} - MinX));
}

int32_t ZRect::GetHeight() const
{
    return Wrap(std::llabs(int64_t{MaxY} - MinY));
}

void ZRect::Resize(int32_t dw, int32_t dh)
{
    // The halves round down, so a dw of 5 moves both edges by 2 and a width of 10 becomes 14.
    const int32_t hw = dw >> 1;
    const int32_t hh = dh >> 1;
    MinX = Wrap(int64_t{MinX} - hw);
    MaxX = Wrap(int64_t{MaxX} + hw);
    MinY = Wrap(int64_t{MinY} - hh);
    MaxY = Wrap(int64_t{MaxY} + hh);
}

void ZRect::Add(int32_t x, int32_t y)
{
    MinX = std::min(MinX, x);
    MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y);
    MaxY = std::max(MaxY, y);
}

void ZRect::Scale(float sx, float sy)
{
    // Edges scale about the origin, so the rectangle moves as well: 10 to 20 scaled by 2 gives 20
    // to 40. A negative factor leaves sorted edges in reverse order.
    MinX = RoundToInt(static_cast<float>(MinX) * sx);
    MaxX = RoundToInt(static_cast<float>(MaxX) * sx);
    MinY = RoundToInt(static_cast<float>(MinY) * sy);
    MaxY = RoundToInt(static_cast<float>(MaxY) * sy);
}
