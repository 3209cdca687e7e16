#pragma once
// ZLoadingScreen: the full-screen loading picture with its progress bar, drawn and presented straight from the
// loading code while a level loads on the main thread (the map script's progress and the terrain build).
//
// Pictures: "GUI/loading.DDS" holds the background in its top 1024 x 768 texels and the bar in the rows 768 to
// 800 below; "GUI/loading2.DDS" is the picture shown while the main menu is active (no bar). The map's Create
// loads them (with "GUI/crno.DDS", which nothing draws) and releases them at its end.
//
// Progress is a pair (a, b): the script phase passes (percent, 0), the build phase (100, 0..100), so the bar
// is ((a + b) * 688) / 200 layout pixels long, from (167, 418) to (167 + length, 450) of a 1024 x 768 layout
// scaled by the GUI scale factors. A frame is drawn only when the pair differs from the last one drawn.
//
// The frame goes through an output (the engine's flat render functions by default); tests give their own.
// Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZRect;
class ZTexture;

class ZAVEX_API ZLoadingScreen
{
public:
    static constexpr long BarLeft = 167;
    static constexpr long BarTop = 418;
    static constexpr long BarBottom = 450;
    static constexpr long BarWidth = 688;
    static constexpr long PictureWidth = 1024;
    static constexpr long PictureHeight = 768;
    static constexpr long BarSourceBottom = 800;

    // Where a loading frame goes.
    class Output
    {
    public:
        /* 0 */ virtual ~Output() = default;
        /* 1 */ virtual unsigned long ScreenWidth() = 0;
        /* 2 */ virtual unsigned long ScreenHeight() = 0;
        /* 3 */ virtual bool IsMenuActive() = 0;
        // The GUI scale factors, horizontal and vertical.
        /* 4 */ virtual float ScaleX() = 0;
        /* 5 */ virtual float ScaleY() = 0;
        /* 6 */ virtual void Clear() = 0;
        /* 7 */ virtual void Begin() = 0;
        /* 8 */ virtual void DrawSprite(ZTexture* texture, long left, long top, long right, long bottom,
                                        ZRect* source) = 0;
        /* 9 */ virtual void End() = 0;
        /* 10 */ virtual void Blit() = 0;
    };

    // The bar length of the pair (a, b), in layout pixels.
    static long BarLength(long a, long b) { return ((a + b) * BarWidth) / 200; }

    // Draws and presents one frame when (a, b) differs from the pair drawn last, and remembers the pair.
    // The third value is not read. Textures may be null (their sprites are then left out).
    static void DrawLoadingProgress(long a, long b, long unused = 0);

    // Loads "GUI/crno.DDS", "GUI/loading.DDS" and "GUI/loading2.DDS" (replacing any held) and draws with
    // the second and third; ReleasePictures gives them back. A picture that does not load is left out.
    static void LoadPictures();
    static void ReleasePictures();
    // The pictures drawn (borrowed; by default those of LoadPictures).
    static void SetTextures(ZTexture* loading, ZTexture* menuPicture);
    // Forgets the pair drawn last, so the next call draws whatever its values.
    static void ResetLastPair();
    // The output of the following frames; null restores the engine's flat render functions. Borrowed.
    static void SetOutput(Output* output);

private:
    static ZTexture* s_Held[3]; // the loaded pictures, one reference each
    static ZTexture* s_Loading;
    static ZTexture* s_MenuPicture;
    static long s_LastA;
    static long s_LastB;
    static Output* s_Output;
};
