/*
 * Supplies the fallbacks of the font service: no font of its own and a fixed-size text measure.
 */
#include "gui/ZGUIFont.h"

#include "core/ZRect.h"

#include <cstring>

int32_t ZGUIFont::CreateFont(int, int, int)
{
    return 0;
}

void ZGUIFont::MeasureText(int32_t, const char* text, ZRect& extents)
{
    MeasureDefault(text, extents);
}

void ZGUIFont::MeasureDefault(const char* text, ZRect& extents)
{
    // Null text measures like empty text.
    const size_t length = text ? std::strlen(text) : 0;
    extents.MaxX = extents.MinX + static_cast<int32_t>(length) * 8;
    extents.MaxY = extents.MinY + 16;
}
