// The display-mode query: modes from SDL's video when a display is named, the fixed list otherwise, and the
// video start it keeps for the window that follows until it is released.
#include "ZDisplayModes.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
bool VideoUp()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

class ZDisplayModesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        ZPlatformReleaseDisplay();
        while (VideoUp())
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
    }
};
} // namespace

TEST_F(ZDisplayModesTest, AQueryKeepsTheVideoItStartedUntilReleased)
{
    std::vector<ZDisplayMode> modes;
    ASSERT_TRUE(ZPlatformDisplayModes(modes));
    ASSERT_FALSE(modes.empty());
    EXPECT_GT(modes[0].Width, 0);
    EXPECT_TRUE(VideoUp()) << "the connection stays for the window";

    // A second query while held takes no second hold: one release ends it.
    ASSERT_TRUE(ZPlatformDisplayModes(modes));
    ZPlatformReleaseDisplay();
    EXPECT_FALSE(VideoUp());
    ZPlatformReleaseDisplay(); // nothing held: nothing happens
    EXPECT_FALSE(VideoUp());
}

TEST_F(ZDisplayModesTest, TheWindowsOwnStartOutlivesTheRelease)
{
    // The query holds the video; the window starts its own; the release leaves the window's.
    std::vector<ZDisplayMode> modes;
    ASSERT_TRUE(ZPlatformDisplayModes(modes));
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    ZPlatformReleaseDisplay();
    EXPECT_TRUE(VideoUp());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(VideoUp());
}

TEST_F(ZDisplayModesTest, AQueryOnVideoStartedElsewhereHoldsNothing)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    std::vector<ZDisplayMode> modes;
    ASSERT_TRUE(ZPlatformDisplayModes(modes));
    ZPlatformReleaseDisplay();
    EXPECT_TRUE(VideoUp()) << "a release must not end a start that is not the query's";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_FALSE(VideoUp());
}

TEST_F(ZDisplayModesTest, NoDisplayNamedGivesTheFixedListAndStartsNothing)
{
    unsetenv("SDL_VIDEODRIVER");
    std::vector<ZDisplayMode> modes;
    EXPECT_FALSE(ZPlatformDisplayModes(modes));
    const std::vector<ZDisplayMode> fixed = ZPlatformCommonDisplayModes();
    ASSERT_EQ(modes.size(), fixed.size());
    EXPECT_EQ(modes[0].Width, fixed[0].Width);
    EXPECT_FALSE(VideoUp());
}
