#pragma once
// ZRect: an integer rectangle of four signed 32-bit edges, in order MinX, MinY, MaxX, MaxY (left, top,
// right, bottom on screen). Edges are inclusive. Nothing keeps Min <= Max except Set(..., sort = true).
#include "ZExport.h"

#include <cstdint>

class ZAVEX_API ZRect
{
public:
    int32_t MinX;
    int32_t MinY;
    int32_t MaxX;
    int32_t MaxY;

    ZRect(int32_t minX = 0, int32_t minY = 0, int32_t maxX = 0, int32_t maxY = 0)
        : MinX(minX)
        , MinY(minY)
        , MaxX(maxX)
        , MaxY(maxY)
    {}
    ZRect(const ZRect& other) = default;
    ZRect& operator=(const ZRect& other) = default;

    int32_t GetMinX() const { return MinX; }
    int32_t GetMinY() const { return MinY; }
    int32_t GetMaxX() const { return MaxX; }
    int32_t GetMaxY() const { return MaxY; }
    void SetMinX(int32_t value) { MinX = value; }
    void SetMinY(int32_t value) { MinY = value; }
    void SetMaxX(int32_t value) { MaxX = value; }
    void SetMaxY(int32_t value) { MaxY = value; }

    // With sort, the smaller of each pair becomes the minimum; without, the values are stored as given.
    void Set(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool sort);
    // MinX <= x <= MaxX and MinY <= y <= MaxY.
    bool IsInside(int32_t x, int32_t y) const { return MinX <= x && x <= MaxX && MinY <= y && y <= MaxY; }
    // Both corners of r inside this rectangle.
    bool IsInside(const ZRect& r) const { return IsInside(r.MaxX, r.MaxY) && IsInside(r.MinX, r.MinY); }
    // Strict overlap of centre distances against half the summed sizes (integer arithmetic): rectangles
    // that only share an edge do not intersect.
    bool Intersect(const ZRect& r) const;
    void Move(int32_t dx, int32_t dy);
    // Min corner to (x, y), keeping the signed extents.
    void MoveTo(int32_t x, int32_t y);
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // Each x edge moves out by dw >> 1, each y edge by dh >> 1 (arithmetic shift; negative shrinks).
    void Resize(int32_t dw, int32_t dh);
    // Grows the rectangle to contain (x, y).
    void Add(int32_t x, int32_t y);
    // Each x edge becomes RoundToInt(edge * sx), each y edge RoundToInt(edge * sy).
    void Scale(float sx, float sy);
};

static_assert(sizeof(ZRect) == 16);
