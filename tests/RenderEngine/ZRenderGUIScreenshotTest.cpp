// What a person sees of the menus: the engine started with ZRender.zp over OpenGL in a window of SDL's
// offscreen driver (Mesa's llvmpipe where there is no GPU), the demo sheet Data/GUI/mainmenu.gui loaded,
// activated, one frame drawn and saved with ZavexEngineScreenShot. Every control's
// picture must show where the sheet places it (its layout units are those of a 1024 x 768 screen, scaled to
// the window): the frame's colours there are those of the control's texture region, decoded here from the
// texture file. Skipped, with the reason, when no OpenGL 3.3 window can be made.
#include "support/OpenGLEngineRig.h"

#include "ZDDSImage.h"
#include "ZDynamicLibrary.h"
#include "ZImageFile.h"
#include "ZRenderPluginDriver.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZMessagePacket.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUITextBoxBase.h"
#include "render/ZRenderWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

// Mesa and SDL keep some memory for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX\nleak:libEGL\nleak:libGL\nleak:_dri.so\nleak:libgallium\nleak:libSDL2\nleak:libLLVM\n";
}

namespace {
const std::string BuildDir = ZAVEX_TEST_BUILD_DIR;

struct Colour
{
    double R = 0, G = 0, B = 0;
    double Distance(const Colour& other) const
    {
        return std::max({std::fabs(R - other.R), std::fabs(G - other.G), std::fabs(B - other.B)});
    }
};

std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

// A control as the sheet lays it out: its rectangle in 1024 x 768 units, its texture and texel region.
struct Placement
{
    const char* Name;
    ZRect Layout;
    const char* Texture;
    ZRect Source;
};

// Data/GUI/mainmenu.gui: the backdrop and the five entries in their normal state.
const Placement Backdrop{"backdrop", ZRect(0, 0, 1024, 768), "GUI/menu.dds", ZRect(0, 0, 256, 256)};
const Placement Entries[] = {
    {"Campaign", ZRect(384, 280, 640, 328), "GUI/buttons.dds", ZRect(0, 0, 256, 32)},
    {"Profile", ZRect(384, 344, 640, 392), "GUI/buttons.dds", ZRect(0, 0, 256, 32)},
    {"Options", ZRect(384, 408, 640, 456), "GUI/buttons.dds", ZRect(0, 0, 256, 32)},
    {"Credits", ZRect(384, 472, 640, 520), "GUI/buttons.dds", ZRect(0, 0, 256, 32)},
    {"Quit", ZRect(384, 536, 640, 584), "GUI/buttons.dds", ZRect(0, 0, 256, 32)},
};

bool Ignore(ZGUIControl*)
{
    return false;
}

class ZRenderGUIScreenshotTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Skip = rigs::StartOpenGLEngine("eln-gui-", s_Root);
        if (!s_Skip.empty())
            return;
        // The level gives the frame its viewport and camera; the menu's backdrop covers all of it.
        const std::string level = BuildDir + "/Data/Levels/main.map";
        if (ZavexEngineLoadLevel(const_cast<char*>(level.c_str())) != 0) {
            s_Skip = "the demo level did not load";
            return;
        }
        s_Scene = Frame();

        ZavexPGUIInit();
        for (const char* name : {"MISSION", "PROFILE", "OPTIONS", "CREDITS", "ESCAPE"})
            ZavexRegisterPGUICallbackFunction(name, &Ignore);
        ZavexGUISetScaleFactor(static_cast<float>(ZavexGetScreenWidth()) / 1024.0f,
                               static_cast<float>(ZavexGetScreenHeight()) / 768.0f);
        if (ZavexSetActiveGUI("mainmenu") != 0) {
            s_Skip = "the main menu sheet did not load";
            return;
        }
        s_Menu = Frame();
    }

    static void TearDownTestSuite() { rigs::StopOpenGLEngine(s_Root); }

    void SetUp() override
    {
        if (!s_Skip.empty())
            GTEST_SKIP() << "OpenGL screenshot tests skipped: " << s_Skip;
    }

    static ZImage Frame()
    {
        ZavexSetFadeFactor(0.0f);
        for (int i = 0; i < 2; ++i)
            ZavexEngineRender(true, nullptr);
        return rigs::Screenshot(s_Root);
    }

    static const ZDDSImage& Texture(const std::string& name)
    {
        static std::map<std::string, ZDDSImage> textures;
        auto found = textures.find(name);
        if (found != textures.end())
            return found->second;
        std::ifstream in(BuildDir + "/Data/Textures/" + name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ZDDSImage& image = textures[name];
        EXPECT_TRUE(image.Decode(bytes.data(), bytes.size())) << name << ": " << image.GetError();
        return image;
    }

    // Where a rectangle of layout units lands in the window.
    static ZRect OnScreen(const ZRect& layout)
    {
        const double sx = ZavexGetScreenWidth() / 1024.0;
        const double sy = ZavexGetScreenHeight() / 768.0;
        return ZRect(
            static_cast<int32_t>(std::lround(layout.MinX * sx)), static_cast<int32_t>(std::lround(layout.MinY * sy)),
            static_cast<int32_t>(std::lround(layout.MaxX * sx)), static_cast<int32_t>(std::lround(layout.MaxY * sy)));
    }

    // The mean colour of the window pixels [x0, x1) x [y0, y1) of the frame.
    static Colour Seen(const ZImage& image, int x0, int y0, int x1, int y1)
    {
        Colour sum;
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                sum.R += p[0];
                sum.G += p[1];
                sum.B += p[2];
                ++n;
            }
        }
        return n ? Colour{sum.R / n, sum.G / n, sum.B / n} : sum;
    }

    // The mean colour the control's texture puts on the same window pixels (the texel under each centre).
    static Colour Expected(const Placement& control, int x0, int y0, int x1, int y1)
    {
        const ZDDSImage& texture = Texture(control.Texture);
        const ZRect dest = OnScreen(control.Layout);
        const ZRect& src = control.Source;
        Colour sum;
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const double u = src.MinX + (x + 0.5 - dest.MinX) * (src.MaxX - src.MinX) / (dest.MaxX - dest.MinX);
                const double v = src.MinY + (y + 0.5 - dest.MinY) * (src.MaxY - src.MinY) / (dest.MaxY - dest.MinY);
                const uint32_t tx = static_cast<uint32_t>(std::clamp(u, 0.0, texture.GetWidth() - 1.0));
                const uint32_t ty = static_cast<uint32_t>(std::clamp(v, 0.0, texture.GetHeight() - 1.0));
                const uint32_t argb = texture.GetPixels()[ty * texture.GetWidth() + tx];
                sum.R += (argb >> 16) & 0xff;
                sum.G += (argb >> 8) & 0xff;
                sum.B += argb & 0xff;
                ++n;
            }
        }
        return n ? Colour{sum.R / n, sum.G / n, sum.B / n} : sum;
    }

    static inline std::filesystem::path s_Root;
    static inline std::string s_Skip;
    static inline ZImage s_Scene;
    static inline ZImage s_Menu;
};

constexpr double Tolerance = 10.0;
} // namespace

TEST_F(ZRenderGUIScreenshotTest, EachEntryShowsItsButtonPictureWhereTheSheetPlacesIt)
{
    ASSERT_EQ(s_Menu.Width, ZavexGetScreenWidth());
    ASSERT_EQ(s_Menu.Height, ZavexGetScreenHeight());
    for (const Placement& entry : Entries) {
        const ZRect r = OnScreen(entry.Layout);
        const int w = r.MaxX - r.MinX;
        const int h = r.MaxY - r.MinY;
        // The title is centred: the left and right ends of the entry show the picture alone. Each end is
        // sampled in a top and a bottom half (the picture darkens downwards and has a bevelled rim).
        const int xs[][2] = {{r.MinX + 3, r.MinX + w / 5}, {r.MaxX - w / 5, r.MaxX - 3}};
        const int ys[][2] = {{r.MinY + 3, r.MinY + h / 2}, {r.MinY + h / 2, r.MaxY - 3}};
        for (const auto& x : xs) {
            for (const auto& y : ys) {
                const Colour seen = Seen(s_Menu, x[0], y[0], x[1], y[1]);
                const Colour expected = Expected(entry, x[0], y[0], x[1], y[1]);
                EXPECT_LT(seen.Distance(expected), Tolerance)
                    << entry.Name << " at " << x[0] << "," << y[0] << ": seen " << seen << ", texture " << expected;
            }
        }
    }
}

TEST_F(ZRenderGUIScreenshotTest, EachEntrysEdgeLiesOnTheSheetsBoundaryAgainstTheBackdrop)
{
    // The button picture's bright rim starts at the entry's top and left edges; the backdrop lies just
    // outside. A picture drawn a few pixels off, or not at all, fails one side.
    for (const Placement& entry : Entries) {
        const ZRect r = OnScreen(entry.Layout);
        struct Edge
        {
            const char* Name;
            int Inside[4];
            int Outside[4];
        };
        const Edge edges[] = {
            {"top", {r.MinX + 8, r.MinY + 1, r.MaxX - 8, r.MinY + 2}, {r.MinX + 8, r.MinY - 5, r.MaxX - 8, r.MinY - 1}},
            {"left",
             {r.MinX + 1, r.MinY + 8, r.MinX + 2, r.MaxY - 8},
             {r.MinX - 5, r.MinY + 8, r.MinX - 1, r.MaxY - 8}},
        };
        for (const Edge& e : edges) {
            const int* in = e.Inside;
            const int* out = e.Outside;
            const Colour inside = Seen(s_Menu, in[0], in[1], in[2], in[3]);
            const Colour outside = Seen(s_Menu, out[0], out[1], out[2], out[3]);
            EXPECT_LT(inside.Distance(Expected(entry, in[0], in[1], in[2], in[3])), Tolerance)
                << entry.Name << " " << e.Name << " inside " << inside;
            EXPECT_LT(outside.Distance(Expected(Backdrop, out[0], out[1], out[2], out[3])), Tolerance)
                << entry.Name << " " << e.Name << " outside " << outside;
            EXPECT_GT(inside.Distance(outside), 3 * Tolerance)
                << entry.Name << " " << e.Name << ": inside " << inside << ", outside " << outside;
        }
    }
}

TEST_F(ZRenderGUIScreenshotTest, TheBackdropFillsTheWindowOutsideTheEntries)
{
    const int width = static_cast<int>(s_Menu.Width);
    const int height = static_cast<int>(s_Menu.Height);
    const ZRect first = OnScreen(Entries[0].Layout);
    const ZRect second = OnScreen(Entries[1].Layout);
    const ZRect last = OnScreen(Entries[4].Layout);
    struct Sample
    {
        const char* Where;
        int X0, Y0, X1, Y1;
    };
    const Sample samples[] = {
        {"top left corner", 4, 4, 40, 40},
        {"the lighter band, left", 40, height * 96 / 256 - 4, 120, height * 96 / 256 + 4},
        {"left of the entries", first.MinX - 60, first.MinY, first.MinX - 10, last.MaxY},
        {"right of the entries", last.MaxX + 10, first.MinY, last.MaxX + 60, last.MaxY},
        {"between two entries", first.MinX + 20, first.MaxY + 3, first.MaxX - 20, second.MinY - 3},
        {"below the entries", width / 2 - 40, last.MaxY + 20, width / 2 + 40, last.MaxY + 40},
        {"bottom right corner", width - 40, height - 40, width - 4, height - 4},
    };
    for (const Sample& s : samples) {
        const Colour seen = Seen(s_Menu, s.X0, s.Y0, s.X1, s.Y1);
        const Colour expected = Expected(Backdrop, s.X0, s.Y0, s.X1, s.Y1);
        EXPECT_LT(seen.Distance(expected), Tolerance)
            << s.Where << " at " << s.X0 << "," << s.Y0 << ": seen " << seen << ", texture " << expected;
    }
}

TEST_F(ZRenderGUIScreenshotTest, TheMenuHidesTheLevelDrawnBeneathIt)
{
    // Without the sheet the frame shows the level's lit ground; with it, the backdrop's dark blue-grey.
    const int x = static_cast<int>(s_Menu.Width / 2);
    const int y = static_cast<int>(s_Menu.Height * 5 / 6);
    const Colour scene = Seen(s_Scene, x - 40, y - 10, x + 40, y + 10);
    const Colour menu = Seen(s_Menu, x - 40, y - 10, x + 40, y + 10);
    EXPECT_GT(scene.Distance(menu), 3 * Tolerance) << "scene " << scene << ", menu " << menu;
    EXPECT_LT(menu.Distance(Expected(Backdrop, x - 40, y - 10, x + 40, y + 10)), Tolerance);
}

namespace {
// Window pixels of the rectangle whose colour lies far from the colour the texture (or the plain frame)
// puts there: the pixels some text or overlay changed.
int ChangedPixels(const ZImage& image, const ZImage& plain, const ZRect& r)
{
    int changed = 0;
    for (int y = r.MinY; y < r.MaxY; ++y) {
        for (int x = r.MinX; x < r.MaxX; ++x) {
            const uint8_t* p = image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const uint8_t* q = plain.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            changed += d > 3 * Tolerance ? 1 : 0;
        }
    }
    return changed;
}

// Window pixels of the rectangle that are near white (text in 0xFFFFFFFF or 0xFFF0F0FF).
int LightPixels(const ZImage& image, const ZRect& r)
{
    int light = 0;
    for (int y = r.MinY; y < r.MaxY; ++y) {
        for (int x = r.MinX; x < r.MaxX; ++x) {
            const uint8_t* p = image.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            light += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
        }
    }
    return light;
}
} // namespace

TEST_F(ZRenderGUIScreenshotTest, AShownTitleIsWrittenInWhiteAcrossTheEntrysMiddle)
{
    ZGUIControl* menu = ZGUI::GetActiveGUI()->FindControl("MainMenu");
    ASSERT_NE(menu, nullptr);
    ZGUIControl* campaign = menu->GetChild("Campaign");
    ASSERT_NE(campaign, nullptr);
    campaign->ShowTitle(true);
    const ZImage titled = Frame();
    campaign->ShowTitle(false);
    const ZRect r = OnScreen(Entries[0].Layout);
    const int w = r.MaxX - r.MinX;
    // The middle third holds the centred word: many of its pixels turn near white; the ends stay the picture.
    const ZRect middle(r.MinX + w / 3, r.MinY + 2, r.MaxX - w / 3, r.MaxY - 2);
    EXPECT_GT(LightPixels(titled, middle), 20) << "no title pixels in the entry's middle";
    EXPECT_EQ(LightPixels(s_Menu, middle), 0);
    EXPECT_GT(ChangedPixels(titled, s_Menu, middle), 20);
    const ZRect left(r.MinX + 3, r.MinY + 3, r.MinX + w / 8, r.MaxY - 3);
    EXPECT_EQ(ChangedPixels(titled, s_Menu, left), 0);
    // The other entries keep no title.
    EXPECT_EQ(ChangedPixels(titled, s_Menu, OnScreen(Entries[1].Layout)), 0);
}

TEST_F(ZRenderGUIScreenshotTest, AToolTipShowsBesideThePointerOverAnEntry)
{
    // The pointer rests in the middle of "Profile": the entry notes it, and the tip's box is drawn below
    // right of the pointer in its translucent orange with the tip's text.
    const ZRect r = OnScreen(Entries[1].Layout);
    const long x = (r.MinX + r.MaxX) / 2;
    const long y = (r.MinY + r.MaxY) / 2;
    Zavex::GetInstance().SetCursorPos(static_cast<unsigned long>(x), static_cast<unsigned long>(y));
    ZMessagePacket moved;
    moved.Message = ZMessage{ZGUIM_POINTERMOVED, static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x), 0};
    ZavexGUIHandleMessage(&moved);
    const ZImage tipped = Frame();
    ZMessagePacket left;
    left.Message = ZMessage{ZGUIM_POINTERMOVED, 5u << 16 | 5u, 0};
    ZavexGUIHandleMessage(&left);

    const double sx = ZavexGetScreenWidth() / 1024.0;
    const double sy = ZavexGetScreenHeight() / 768.0;
    const long tipLeft = x - (r.MaxX - r.MinX) + 2 * std::lround(32.0 * sx);
    const long tipTop = y - (r.MaxY - r.MinY) + 2 * std::lround(32.0 * sy);
    // Inside the box, clear of its outline and its centred text: the background over the picture.
    const int x0 = static_cast<int>(tipLeft + 3), y0 = static_cast<int>(tipTop + 2);
    const Colour under = Seen(s_Menu, x0, y0, x0 + 3, y0 + 1);
    const Colour seen = Seen(tipped, x0, y0, x0 + 3, y0 + 1);
    const double a = 0x9F / 255.0;
    const Colour expected{a * 0xAF + (1 - a) * under.R, a * 0x7F + (1 - a) * under.G, a * 0x1F + (1 - a) * under.B};
    EXPECT_LT(seen.Distance(expected), 2 * Tolerance) << "seen " << seen << ", expected " << expected;
    // The tip's text: light pixels inside the box, none there without the tip.
    const ZRect box(static_cast<int32_t>(tipLeft), static_cast<int32_t>(tipTop), static_cast<int32_t>(tipLeft + 120),
                    static_cast<int32_t>(tipTop + 16));
    EXPECT_GT(ChangedPixels(tipped, s_Menu, box), 100);
    EXPECT_GT(LightPixels(tipped, box), 5);
    EXPECT_EQ(LightPixels(s_Menu, box), 0);
}

namespace {
void Send(uint32_t type, long x, long y, uint32_t param2 = 0)
{
    ZMessagePacket packet;
    packet.Message = ZMessage{type, static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x), param2};
    ZavexGUIHandleMessage(&packet);
}
} // namespace

TEST_F(ZRenderGUIScreenshotTest, APressedEntryShowsItsHeldDownPicture)
{
    const Placement& entry = Entries[2];
    const ZRect r = OnScreen(entry.Layout);
    const long x = (r.MinX + r.MaxX) / 2;
    const long y = (r.MinY + r.MaxY) / 2;
    Send(ZGUIM_POINTERMOVED, x, y);
    Send(ZGUIM_LEFTPRESS, x, y);
    ZavexGUIUpdate(0.5f, nullptr); // the fade to the held-down picture is over
    const ZImage pressed = Frame();
    Send(ZGUIM_POINTERMOVED, 5, 5);
    Send(ZGUIM_LEFTRELEASE, 5, 5);

    Placement held = entry;
    held.Source = ZRect(0, 64, 256, 96); // the amber picture of GUI/buttons.dds
    const int w = r.MaxX - r.MinX;
    const int x0 = r.MinX + 3, x1 = r.MinX + w / 5, y0 = r.MinY + 3, y1 = r.MaxY - 3;
    const Colour seen = Seen(pressed, x0, y0, x1, y1);
    EXPECT_LT(seen.Distance(Expected(held, x0, y0, x1, y1)), Tolerance) << "seen " << seen;
    EXPECT_GT(seen.Distance(Seen(s_Menu, x0, y0, x1, y1)), 3 * Tolerance) << "the pressed entry looks as before";
    // The other entries keep their normal picture.
    EXPECT_EQ(ChangedPixels(pressed, s_Menu, OnScreen(Entries[0].Layout)), 0);
}

TEST_F(ZRenderGUIScreenshotTest, AVolumeBarsFillFollowsItsValue)
{
    ASSERT_EQ(ZavexSetActiveGUI("options"), 0);
    ZGUIProgressBar* bar = ZGUI::MusicProgress;
    ASSERT_NE(bar, nullptr);
    ZRect r;
    bar->GetAbsolutePosition(r);
    const int w = r.MaxX - r.MinX;
    const int y0 = r.MinY + 2, y1 = r.MaxY - 2;
    const auto green = [&](const ZImage& image, double from, double to) {
        return Seen(image, r.MinX + static_cast<int>(w * from), y0, r.MinX + static_cast<int>(w * to), y1).G;
    };
    bar->SetValue(0.0f);
    const ZImage empty = Frame();
    bar->SetValue(255.0f);
    const ZImage full = Frame();
    bar->SetValue(128.0f);
    const ZImage half = Frame();
    EXPECT_GT(green(full, 0.6, 0.8) - green(empty, 0.6, 0.8), 100.0);
    EXPECT_GT(green(half, 0.2, 0.4) - green(empty, 0.2, 0.4), 100.0); // filled up to the middle
    EXPECT_LT(std::fabs(green(half, 0.6, 0.8) - green(empty, 0.6, 0.8)), Tolerance);
    ASSERT_EQ(ZavexSetActiveGUI("mainmenu"), 0);
}

TEST_F(ZRenderGUIScreenshotTest, TypedTextAppearsInTheEditBox)
{
    ASSERT_EQ(ZavexSetActiveGUI("profile"), 0);
    ZGUIEditBoxBase* edit = ZGUI::ProfileEdit;
    ASSERT_NE(edit, nullptr);
    ZGUITextBoxBase* text = edit->GetTextBox();
    text->SetText("");
    ZRect box;
    text->GetAbsolutePosition(box);
    Send(ZGUIM_POINTERMOVED, (box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2);
    Send(ZGUIM_LEFTPRESS, (box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2);
    Send(ZGUIM_LEFTRELEASE, (box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2);
    ASSERT_TRUE(edit->IsEditing());
    const ZImage before = Frame();
    for (char c : std::string("HELLO"))
        Send(ZGUIM_CHARACTER, static_cast<uint8_t>(c), 0);
    EXPECT_STREQ(text->GetText(), "HELLO");
    const ZImage typed = Frame();
    EXPECT_GT(ChangedPixels(typed, before, box), 40);
    EXPECT_GT(LightPixels(typed, box), LightPixels(before, box) + 20) << "no white text in the edit box";
    ASSERT_EQ(ZavexSetActiveGUI("mainmenu"), 0);
}
