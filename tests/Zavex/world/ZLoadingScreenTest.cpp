/*
 * Checks when the loading screen draws a frame and what goes into it, by replacing its output with
 * one that records each call as a line of text. The output, the textures and the last drawn pair
 * of values are static, so the fixture sets them before each test and clears them after it. Tests
 * then compare the recorded lines in order.
 */
#include "world/ZLoadingScreen.h"

#include "core/ZRect.h"
#include "render/ZRenderDriver.h"
#include "render/ZTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// Records every frame call as text.
class RecordingOutput final : public ZLoadingScreen::Output
{
public:
    unsigned long ScreenWidth() override { return Width; }
    unsigned long ScreenHeight() override { return Height; }
    bool IsMenuActive() override { return Menu; }
    float ScaleX() override { return Sx; }
    float ScaleY() override { return Sy; }
    void Clear() override { Calls.push_back("Clear"); }
    void Begin() override { Calls.push_back("Begin"); }
    void DrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source) override
    {
        char line[160];
        // Destination first, then the source rectangle, in the form the expected strings below
        // use; a missing texture is written as "-".
        std::snprintf(line, sizeof line, "%s %ld,%ld,%ld,%ld src %d,%d,%d,%d", texture ? texture->GetSourceName() : "-",
                      left, top, right, bottom, source->MinX, source->MinY, source->MaxX, source->MaxY);
        Calls.push_back(line);
    }
    void End() override { Calls.push_back("End"); }
    void Blit() override { Calls.push_back("Blit"); }

    unsigned long Width = 1024;
    unsigned long Height = 768;
    bool Menu = false;
    float Sx = 1.0f;
    float Sy = 1.0f;
    std::vector<std::string> Calls;
};

class LoadingScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZLoadingScreen::SetOutput(&output);
        ZLoadingScreen::SetTextures(&loading, &menu);
        // Without this, a pair left from an earlier test could equal the first one drawn here and
        // suppress its frame.
        ZLoadingScreen::ResetLastPair();
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so the static pointer must not
        // outlive the test.
        ZLoadingScreen::SetOutput(nullptr);
        ZLoadingScreen::SetTextures(nullptr, nullptr);
        ZLoadingScreen::ResetLastPair();
    }

    RecordingOutput output;
    ZTexture loading{"loading"};
    ZTexture menu{"loading2"};
};

TEST_F(LoadingScreenTest, AFrameIsDrawnOnlyWhenTheValuesChange)
{
    // Set to a nonzero colour so that the sum of 0 at the end shows drawing has reset it.
    ZRenderDriver::R = ZRenderDriver::G = ZRenderDriver::B = 0.5f;
    ZLoadingScreen::DrawLoadingProgress(10, 0);
    ZLoadingScreen::DrawLoadingProgress(10, 0, 7);
    ZLoadingScreen::DrawLoadingProgress(10, 1);
    ZLoadingScreen::DrawLoadingProgress(10, 1);
    // Four calls give two frames of six entries: the third argument does not count as a change,
    // and a repeated pair draws nothing.
    EXPECT_EQ(output.Calls.size(), 2u * 6u);
    EXPECT_EQ(output.Calls.front(), "Clear");
    EXPECT_EQ(output.Calls[1], "Begin");
    EXPECT_EQ(output.Calls[4], "End");
    EXPECT_EQ(output.Calls[5], "Blit");
    EXPECT_EQ(ZRenderDriver::R + ZRenderDriver::G + ZRenderDriver::B, 0.0f);
}

TEST_F(LoadingScreenTest, BarSpritesFollowTheValuesAndTheGuiScale)
{
    // The full bar is 688 long for a + b = 200, so 50 and 0 give 688 * 50 / 200 = 172 and a right
    // edge of 167 + 172 = 339. Scaling affects the destination alone and drops fractions: 167 *
    // 1.25 = 208.75 becomes 208.
    const struct
    {
        long a, b;
        float sx, sy;
        const char* bar;
    } cases[] = {
        {50, 0, 1.0f, 1.0f, "loading 167,418,339,450 src 0,768,172,800"},
        {100, 100, 1.0f, 1.0f, "loading 167,418,855,450 src 0,768,688,800"},
        {150, 0, 1.0f, 1.0f, "loading 167,418,683,450 src 0,768,516,800"}, // beyond half in the script phase
        {0, 0, 1.0f, 1.0f, "loading 167,418,167,450 src 0,768,0,800"},
        {100, 100, 1.25f, 1.5f, "loading 208,627,1068,675 src 0,768,688,800"},
    };
    for (const auto& c : cases) {
        output.Calls.clear();
        output.Sx = c.sx;
        output.Sy = c.sy;
        output.Width = static_cast<unsigned long>(1024 * c.sx);
        output.Height = static_cast<unsigned long>(768 * c.sy);
        ZLoadingScreen::ResetLastPair();
        ZLoadingScreen::DrawLoadingProgress(c.a, c.b);
        // An assertion, because the entries at 2 and 3 are read next and a skipped frame would
        // leave the list empty.
        ASSERT_EQ(output.Calls.size(), 6u);
        EXPECT_EQ(output.Calls[2], "loading 0,0," + std::to_string(output.Width) + "," + std::to_string(output.Height) +
                                       " src 0,0,1024,768");
        EXPECT_EQ(output.Calls[3], c.bar) << c.a << "," << c.b;
    }
    EXPECT_EQ(ZLoadingScreen::BarLength(50, 0), 172);
    EXPECT_EQ(ZLoadingScreen::BarLength(100, 100), 688);
}

TEST_F(LoadingScreenTest, TheMenuShowsOnlyItsPicture)
{
    // With the menu active the frame has five entries instead of six: the second texture is drawn
    // and the bar is left out, whatever the values.
    output.Menu = true;
    ZLoadingScreen::DrawLoadingProgress(100, 50);
    EXPECT_EQ(output.Calls,
              (std::vector<std::string>{"Clear", "Begin", "loading2 0,0,1024,768 src 0,0,1024,768", "End", "Blit"}));
}
} // namespace
