#pragma once
// ZGUIFont: the text output of the GUI: control titles and tooltips. The facade supplies the engine's fonts
// at start-up; tests give their own. Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZRect;

class ZAVEX_API ZGUIFont
{
public:
    // Format flags of DrawText.
    static constexpr uint32_t AlignLeftTop = 0;
    static constexpr uint32_t AlignRight = 2;
    static constexpr uint32_t AlignVCenter = 4;
    static constexpr uint32_t AlignCenter = 5; // both centres

    /* 0 */ virtual ~ZGUIFont() = default;

    // Draws text in the rectangle with the font (0: the default font), the format flags and an ARGB colour.
    /* 1 */ virtual void DrawText(int32_t font, const char* text, const ZRect& rect, uint32_t format,
                                  uint32_t colour) = 0;
    // Draws a tooltip box with its text, its top-left corner at screen (x, y).
    /* 2 */ virtual void DrawToolTip(const char* text, long x, long y, uint32_t background, uint32_t colour) = 0;
};
