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
    // Makes a font of its own for a control (height and width in pixels, weight 0 to 1000); its id, 0 when
    // none could be made (the default font is used then). Fonts live until the font service empties its table.
    /* 3 */ virtual int32_t CreateFont(int height, int width, int weight);
    // Measures the text in the font: the rectangle keeps its left and top, its right and bottom become those
    // of the text. Here: 8 pixels a character, 16 high.
    /* 4 */ virtual void MeasureText(int32_t font, const char* text, ZRect& extents);

    // The measure without a font service.
    static void MeasureDefault(const char* text, ZRect& extents);
};
