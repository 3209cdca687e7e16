// The game over OpenGL, as a player sees it: the Game program plays a short input script in a window of
// SDL's offscreen driver and saves the main menu, the mission choice, a briefing and a mission with its
// panel, the first frames of missions 2 and 3, mission 3 with the camera centred on its selected squad, with
// the compass, with the pointer on a command icon, and its options with a switch turned off, and missions 2
// and 3 seen from high up; regions of the saved frames are compared. Skipped when no OpenGL window can be
// made (the program then says the screenshots were not written).
#include "ZImageFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct Mean
{
    double R = 0, G = 0, B = 0;
};

// The mean colour of a rectangle of the picture (right and bottom edges excluded).
Mean MeanOf(const ZImage& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    Mean mean;
    double count = 0;
    for (uint32_t y = top; y < bottom && y < image.Height; ++y)
        for (uint32_t x = left; x < right && x < image.Width; ++x) {
            const uint8_t* p = image.At(x, y);
            mean.R += p[0];
            mean.G += p[1];
            mean.B += p[2];
            ++count;
        }
    if (count > 0) {
        mean.R /= count;
        mean.G /= count;
        mean.B /= count;
    }
    return mean;
}

// How many pixels of the rectangle (right and bottom edges excluded) the test accepts.
template <typename Test>
long CountOf(const ZImage& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, Test test)
{
    long count = 0;
    for (uint32_t y = top; y < bottom && y < image.Height; ++y)
        for (uint32_t x = left; x < right && x < image.Width; ++x) {
            const uint8_t* p = image.At(x, y);
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return count;
}

bool White(int r, int g, int b)
{
    return r > 170 && g > 170 && b > 170;
}

// A unit's health bar at full health: brighter and purer than the sunlit grass.
bool HealthGreen(int r, int g, int b)
{
    return g >= 200 && r <= 60 && b <= 80;
}

bool Amber(int r, int g, int b)
{
    return r > 170 && g > 120 && b < 150;
}

double Distance(const Mean& a, const Mean& b)
{
    return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
}

class GameScreenshots : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Folder = fs::temp_directory_path() / ("game-shots-" + std::to_string(::getpid()));
        fs::create_directories(s_Folder);
        // A profile that has reached mission 2, which the mission choice offers and Start plays.
        std::ofstream(s_Folder / "registry.txt") << "ELNREG 1\n"
                                                    "key \"SOFTWARE\\\\Brinmoor Interactive\\\\Ember Line\"\n"
                                                    "dword \"default player\" 0\n"
                                                    "dword \"players count\" 1\n"
                                                    "key \"SOFTWARE\\\\Brinmoor Interactive\\\\Ember "
                                                    "Line\\\\player 0\"\n"
                                                    "text \"name\" \"Corin Ember\"\n"
                                                    "dword \"status\" 2\n";
        std::ofstream(s_Folder / "shots.txt") << "@menu move 1 0\n"
                                                 "20 screenshot menu.png\n"
                                                 "1 key down Return\n"
                                                 "2 key up Return\n"
                                                 "10 screenshot missions.png\n"
                                                 "1 key down Return\n"
                                                 "2 key up Return\n"
                                                 "10 screenshot briefing.png\n"
                                                 "1 key down Return\n"
                                                 "@mission key up Return\n"
                                                 "1 screenshot first-2.png\n"
                                                 "29 screenshot mission.png\n"
                                                 "1 quit\n";
        const std::string command = "cd '" + s_Folder.string() +
                                    "' && ELN_REGISTRY_FILE=registry.txt ELN_SOUND_DRIVER=recording "
                                    "SDL_VIDEODRIVER=offscreen ZAVEX_RENDER_DEVICE=opengl '" +
                                    std::string(ZAVEX_TEST_BIN_DIR) +
                                    "/Game' --skipintro --trace --frames 3000 --replay shots.txt > out.txt 2>&1";
        s_Status = std::system(command.c_str());
        // Mission 3 straight from the command line: its first frame, then its squad selected (Ctrl+A) and
        // the camera centred on the selection (C).
        std::ofstream(s_Folder / "first.txt") << "@mission key up Return\n"
                                                 "1 screenshot first-3.png\n"
                                                 "1 key down Left_Ctrl\n"
                                                 "1 key down A\n"
                                                 "2 key up A\n"
                                                 "1 key up Left_Ctrl\n"
                                                 "2 key down C\n"
                                                 "2 key up C\n"
                                                 "20 screenshot centred-3.png\n"
                                                 // T: the compass instead of the minimap.
                                                 "1 key down T\n"
                                                 "2 key up T\n"
                                                 "3 screenshot compass.png\n"
                                                 // The pointer to the corner, then onto the Attack icon.
                                                 "1 move -2000 -2000\n"
                                                 "1 move 107 596\n"
                                                 "5 screenshot tooltip.png\n"
                                                 // The options from the escape panel; Music switched off.
                                                 "1 key down Escape\n"
                                                 "2 key up Escape\n"
                                                 "2 key down O\n"
                                                 "2 key up O\n"
                                                 "5 move -2000 -2000\n"
                                                 "1 move 230 243\n"
                                                 "1 button down left\n"
                                                 "1 button up left\n"
                                                 "1 move 100 0\n"
                                                 "5 screenshot options.png\n"
                                                 "1 quit\n";
        if (s_Status == 0)
            s_Status =
                std::system(("cd '" + s_Folder.string() +
                             "' && ELN_REGISTRY_FILE=registry.txt ELN_SOUND_DRIVER=recording "
                             "SDL_VIDEODRIVER=offscreen ZAVEX_RENDER_DEVICE=opengl '" +
                             std::string(ZAVEX_TEST_BIN_DIR) +
                             "/Game' --skipintro --trace --mission 3 --frames 3000 --replay first.txt >> out.txt "
                             "2>&1")
                                .c_str());
        std::ifstream in(s_Folder / "out.txt");
        std::ostringstream text;
        text << in.rdbuf();
        s_Output = text.str();
    }
    static void TearDownTestSuite() { fs::remove_all(s_Folder); }

    void SetUp() override
    {
        if (s_Output.find("not written (headless)") != std::string::npos)
            GTEST_SKIP() << "no OpenGL window could be made: the game ran headless";
        ASSERT_EQ(s_Status, 0) << s_Output;
    }

    static ZImage Shot(const char* name)
    {
        ZImage image;
        std::string error;
        EXPECT_TRUE(ZImageFile::Read((s_Folder / name).string(), image, &error)) << name << ": " << error;
        return image;
    }

    static fs::path s_Folder;
    static int s_Status;
    static std::string s_Output;
};

fs::path GameScreenshots::s_Folder;
int GameScreenshots::s_Status = -1;
std::string GameScreenshots::s_Output;

TEST_F(GameScreenshots, TheMainMenuShowsItsNameAndItsColumnOfLabelledEntriesOverItsBackdrop)
{
    const ZImage menu = Shot("menu.png");
    ASSERT_EQ(menu.Width, 800u);
    ASSERT_EQ(menu.Height, 600u);
    // Five entries from y 219 to 456, x 300 to 500 (the sheet's 1024 x 768 layout at 800 x 600).
    for (uint32_t top : {222u, 272u, 322u, 372u, 422u}) {
        const Mean entry = MeanOf(menu, 320, top + 10, 480, top + 25);
        const Mean beside = MeanOf(menu, 60, top + 10, 220, top + 25);
        EXPECT_GT(Distance(entry, beside), 20.0) << "entry at " << top;
        // Between two entries the backdrop shows through: nearer the backdrop beside than an entry is.
        const Mean gap = MeanOf(menu, 320, top + 40, 480, top + 46);
        EXPECT_LT(Distance(gap, MeanOf(menu, 60, top + 40, 220, top + 46)), Distance(entry, beside)) << top;
        // Each entry's label: white letters in its middle.
        EXPECT_GT(CountOf(menu, 360, top + 8, 440, top + 30, White), 20) << "label at " << top;
    }
    // The game's name in amber letters above the entries.
    EXPECT_GT(CountOf(menu, 250, 100, 550, 150, Amber), 500);
}

TEST_F(GameScreenshots, TheBriefingIsAPanelOverTheMenuLevel)
{
    const ZImage briefing = Shot("briefing.png");
    ASSERT_EQ(briefing.Width, 800u);
    // The panel (x 166 to 634, y 125 to 475) is the bluish menu picture; around it the level shows.
    const Mean panel = MeanOf(briefing, 200, 300, 600, 380);
    EXPECT_GT(panel.B, panel.R + 10.0);
    const Mean outside = MeanOf(briefing, 0, 500, 160, 600);
    EXPECT_GT(Distance(panel, outside), 30.0);
    // Its two entries stand out from the panel.
    EXPECT_GT(Distance(MeanOf(briefing, 240, 415, 370, 435), panel), 15.0);
    EXPECT_GT(Distance(MeanOf(briefing, 430, 415, 560, 435), panel), 15.0);
}

TEST_F(GameScreenshots, TheMissionChoiceShowsTheNewestMissionWithItsTitleAndMap)
{
    const ZImage missions = Shot("missions.png");
    ASSERT_EQ(missions.Width, 800u);
    // The profile's newest mission is mission 2: its button (x 142 to 392, y 227 to 261) pressed in amber
    // with its name in white, and mission 1's place above it empty.
    const Mean button = MeanOf(missions, 150, 230, 385, 258);
    EXPECT_GT(button.R, button.B + 40.0);
    EXPECT_GT(CountOf(missions, 150, 230, 385, 258, White), 30);
    EXPECT_EQ(CountOf(missions, 150, 190, 385, 210, White), 0);
    // The title picture (x 423 to 655, y 180 to 227) has light block letters; the map (x 443 to 638, y 234
    // to 430) is green ground with the objective ringed in red.
    EXPECT_GT(CountOf(missions, 423, 180, 655, 227, [](int r, int g, int b) { return r > 200 && g > 200 && b > 150; }),
              500);
    const Mean map = MeanOf(missions, 446, 237, 635, 427);
    EXPECT_GT(map.G, map.R);
    EXPECT_GT(map.G, map.B + 20.0);
    EXPECT_GT(CountOf(missions, 446, 237, 635, 427, [](int r, int g, int b) { return r > 180 && g < 80 && b < 80; }),
              100);
}

TEST_F(GameScreenshots, TheBriefingShowsTheMissionsNameAndOrdersAsText)
{
    const ZImage briefing = Shot("briefing.png");
    ASSERT_EQ(briefing.Width, 800u);
    // The mission's name in amber letters (y 148 to 187), its three lines of orders in white (y 211 to
    // 305), both centred in the panel; beside them, at the same heights, only the panel shows, which is
    // never that bright.
    EXPECT_GT(CountOf(briefing, 250, 148, 550, 187, Amber), 300);
    EXPECT_EQ(CountOf(briefing, 170, 148, 250, 187, Amber), 0);
    for (uint32_t top : {211u, 242u, 273u}) {
        EXPECT_GT(CountOf(briefing, 270, top, 530, top + 25, White), 150) << "line at " << top;
        EXPECT_EQ(CountOf(briefing, 170, top, 250, top + 25, White), 0) << "beside the line at " << top;
    }
    // The buttons are labelled too: white letters on each.
    EXPECT_GT(CountOf(briefing, 240, 412, 370, 440, White), 30);
    EXPECT_GT(CountOf(briefing, 430, 412, 560, 440, White), 30);
}

TEST_F(GameScreenshots, TheMissionShowsTheSceneBetweenThePanelStrips)
{
    const ZImage mission = Shot("mission.png");
    ASSERT_EQ(mission.Width, 800u);
    // The command bar's first picture: a yellow mark on a dark key.
    const Mean mark = MeanOf(mission, 38, 553, 50, 567);
    EXPECT_GT(mark.R, 150.0);
    EXPECT_GT(mark.G, 120.0);
    EXPECT_LT(mark.B, 100.0);
    // The strips differ from the scene between them, which is lit terrain.
    const Mean scene = MeanOf(mission, 200, 200, 600, 400);
    EXPECT_GT(Distance(MeanOf(mission, 100, 5, 700, 25), scene), 20.0);
    EXPECT_GT(scene.R + scene.G + scene.B, 30.0);
    EXPECT_NE(s_Output.find("game state: InGame"), std::string::npos);
}

TEST_F(GameScreenshots, AMissionsFirstFrameShowsThePlayersSquad)
{
    // The squad's full health bars stand above its units, which the camera looks at from the start: in the
    // middle of the scene (the whole frame is the scene then, but for the strips and the minimap). In both
    // missions the enemy waits out of view; mission 2's squad has its car beside it.
    const struct
    {
        const char* Shot;
        long Units;
        bool Enemy;
    } missions[] = {{"first-2.png", 6, false}, {"first-3.png", 6, false}};
    for (const auto& mission : missions) {
        const ZImage first = Shot(mission.Shot);
        ASSERT_EQ(first.Width, 800u) << mission.Shot;
        const long middle = CountOf(first, 160, 120, 640, 420, HealthGreen);
        EXPECT_GT(middle, 25 * mission.Units) << mission.Shot;
        EXPECT_LT(middle, 100 * mission.Units) << mission.Shot;
        const long scene = CountOf(first, 0, 35, 800, 510, HealthGreen);
        if (mission.Enemy)
            EXPECT_GT(scene, middle + 20) << mission.Shot;
        else
            EXPECT_EQ(scene, middle) << mission.Shot;
    }
}

TEST_F(GameScreenshots, CentringOnTheSelectionBringsItsFirstUnitToTheMiddleOfTheView)
{
    // Mission 3's first unit stands left of the middle at the start; after C its health bar is in the
    // middle, a white ring marks it selected below the bar, and the panel lists the squad with full health.
    const ZImage first = Shot("first-3.png");
    const ZImage centred = Shot("centred-3.png");
    ASSERT_EQ(centred.Width, 800u);
    EXPECT_EQ(CountOf(first, 360, 200, 440, 300, HealthGreen), 0);
    EXPECT_GT(CountOf(centred, 360, 200, 440, 300, HealthGreen), 25);
    EXPECT_GT(CountOf(centred, 360, 260, 440, 320, White), 25);
    EXPECT_GT(CountOf(centred, 5, 440, 130, 460, HealthGreen), 2 * 25);
}
// The camera's outline on the minimap: pure green.
bool Outline(int r, int g, int b)
{
    return g > 200 && r < 60 && b < 60;
}

bool NeedleRed(int r, int g, int b)
{
    return r > 180 && g < 90 && b < 80;
}

TEST_F(GameScreenshots, TheCompassTakesTheMinimapsPlace)
{
    // The bar's right corner (x 688 to 794, y 522 to 598): the minimap with the camera's outline, then after
    // T the compass with its red needle and no minimap.
    const ZImage map = Shot("centred-3.png");
    const ZImage compass = Shot("compass.png");
    ASSERT_EQ(compass.Width, 800u);
    EXPECT_GT(CountOf(map, 688, 522, 794, 598, Outline), 20);
    EXPECT_EQ(CountOf(map, 688, 522, 794, 598, NeedleRed), 0);
    EXPECT_EQ(CountOf(compass, 688, 522, 794, 598, Outline), 0);
    EXPECT_GT(CountOf(compass, 703, 522, 779, 598, NeedleRed), 20);
}

TEST_F(GameScreenshots, ACommandIconTellsItsNameUnderThePointer)
{
    // The pointer on the Attack icon (x 75 to 125, y 535 to 585): the tool tip's light letters on their
    // translucent amber plate right of the pointer's arrow; with the pointer away neither.
    const ZImage tip = Shot("tooltip.png");
    const ZImage away = Shot("centred-3.png");
    ASSERT_EQ(tip.Width, 800u);
    const auto light = [](int r, int g, int b) { return r > 215 && g > 215 && b > 215; };
    const auto plate = [](int r, int g, int b) {
        return r >= 100 && r <= 215 && g >= 70 && g <= 170 && b < 70 && r - g >= 20 && r - g <= 60;
    };
    EXPECT_GT(CountOf(tip, 95, 550, 230, 590, plate), 150);
    EXPECT_LT(CountOf(away, 95, 550, 230, 590, plate), 60);
    EXPECT_GT(CountOf(tip, 125, 550, 230, 600, light), 5);
    EXPECT_EQ(CountOf(away, 125, 550, 230, 600, light), 0);
}

TEST_F(GameScreenshots, TheOptionsSwitchesShowOnAndOffPlainly)
{
    // The Master switch (x 207 to 224, y 173 to 189) is on: a green box with a white tick; the Music switch
    // below it (y 220 to 236), clicked off, is an empty dark box.
    const ZImage options = Shot("options.png");
    ASSERT_EQ(options.Width, 800u);
    const auto green = [](int r, int g, int b) { return g > 130 && r < 90 && b < 110; };
    EXPECT_GT(CountOf(options, 209, 175, 222, 187, green), 40);
    EXPECT_GT(CountOf(options, 209, 175, 222, 187, White), 5);
    EXPECT_EQ(CountOf(options, 209, 222, 222, 234, green), 0);
    EXPECT_EQ(CountOf(options, 211, 224, 220, 232, White), 0);
}
// Missions seen from high up, each in a run of its own: the squad selected (Ctrl+A) with the camera on it
// (C), its first unit's values shown by a click on its picture in the panel, then the camera raised (the
// wheel) and, in mission 2, a wait until its patrol has come into the squad's sight.
struct HighShot
{
    int Mission;
    int Wait;                              // input reads between raising the camera and the screenshot
    uint32_t Squad[4], Enemy[4], Empty[4]; // left, top, right, bottom of where the bars are and are not
};

class GameMissionScreenshot : public testing::TestWithParam<HighShot>
{
};

TEST_P(GameMissionScreenshot, FromHighUpAMissionShowsTheSquadAnEnemyTheLabelsAndTheSky)
{
    const HighShot& shot = GetParam();
    const fs::path folder = fs::temp_directory_path() / ("game-high-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "high.txt") << "@mission move -2000 -2000\n"
                                          "1 move 400 300\n"
                                          "5 key down Left_Ctrl\n"
                                          "1 key down A\n"
                                          "2 key up A\n"
                                          "1 key up Left_Ctrl\n"
                                          "1 key down C\n"
                                          "2 key up C\n"
                                          // The first unit's picture in the panel, then the pointer away.
                                          "5 move -2000 -2000\n"
                                          "1 move 39 464\n"
                                          "2 button down left\n"
                                          "2 button up left\n"
                                          "2 move 400 -200\n"
                                          "2 wheel -10\n"
                                       << shot.Wait << " screenshot high.png\n"
                                       << "1 quit\n";
    const int status =
        std::system(("cd '" + folder.string() +
                     "' && ELN_REGISTRY_FILE=registry.txt ELN_SOUND_DRIVER=recording "
                     "SDL_VIDEODRIVER=offscreen ZAVEX_RENDER_DEVICE=opengl '" +
                     std::string(ZAVEX_TEST_BIN_DIR) + "/Game' --skipintro --trace --mission " +
                     std::to_string(shot.Mission) + " --frames 600 --seed 1 --replay high.txt > out.txt 2>&1")
                        .c_str());
    std::ifstream in(folder / "out.txt");
    std::ostringstream text;
    text << in.rdbuf();
    ZImage high;
    std::string error;
    const bool read = ZImageFile::Read((folder / "high.png").string(), high, &error);
    fs::remove_all(folder);
    if (text.str().find("not written (headless)") != std::string::npos)
        GTEST_SKIP() << "no OpenGL window could be made: the game ran headless";
    ASSERT_EQ(status, 0) << text.str();
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(high.Width, 800u);
    // The squad's health bars, an enemy's away from them, and none where neither stands.
    const auto bars = [&high](const uint32_t(&r)[4]) { return CountOf(high, r[0], r[1], r[2], r[3], HealthGreen); };
    EXPECT_GT(bars(shot.Squad), 6 * 3);
    EXPECT_GT(bars(shot.Enemy), 2 * 3);
    EXPECT_EQ(bars(shot.Empty), 0);
    // The panel names the unit's values: white letters in the labels' column (Health to Rank).
    EXPECT_GT(CountOf(high, 75, 400, 130, 472, White), 100);
    // Past the map's edge along the top of the scene: sky blue.
    EXPECT_GT(CountOf(high, 0, 30, 800, 45, [](int r, int g, int b) { return b > r + 30 && r + g + b > 0.6 * 765; }),
              800);
}

// Mission 2's patrol comes into sight north-east of the squad ten seconds in; mission 3's enemy waits in
// the east from the start.
INSTANTIATE_TEST_SUITE_P(
    Missions, GameMissionScreenshot,
    testing::Values(HighShot{2, 300, {250, 200, 450, 300}, {480, 150, 600, 200}, {0, 150, 250, 330}},
                    HighShot{3, 20, {250, 150, 550, 330}, {600, 150, 800, 330}, {0, 150, 250, 330}}),
    [](const testing::TestParamInfo<HighShot>& param) { return "Mission" + std::to_string(param.param.Mission); });
} // namespace
