// What a new user sees of the engine demo: the program run as they run it, over OpenGL in a window of SDL's
// offscreen driver (Mesa's llvmpipe where there is no GPU), its last frame saved as a PNG and read back.
// Skipped, with the reason, when no OpenGL window can be made.
#include "ZImageFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const std::string Demo = std::string(ZAVEX_TEST_BIN_DIR) + "/EngineDemo";
const fs::path Levels = fs::path(ZAVEX_TEST_BUILD_DIR) / "Data" / "Levels";

class EngineDemoScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("eln-demo-shot-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_Folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    // Runs the demo over OpenGL with the arguments and a screenshot of its last frame; its standard output
    // (standard error is left to the test's log). Empty picture and a skip reason when there is no OpenGL.
    std::string Run(const std::string& arguments, ZImage& picture)
    {
        const std::string shot = (m_Folder / "frame.png").string();
        fs::remove(shot);
        const std::string command =
            "SDL_VIDEODRIVER=offscreen ZAVEX_RENDER_DEVICE=opengl ELN_SOUND_DRIVER=recording '" + Demo + "' " +
            arguments + " --screenshot '" + shot + "' 2>&1";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 512> buffer{};
            while (std::fgets(buffer.data(), buffer.size(), pipe))
                output += buffer.data();
            EXPECT_EQ(pclose(pipe), 0) << output;
        }
        if (output.find("render device: OpenGL") == std::string::npos)
            m_Skip = "no OpenGL window: " + output;
        std::string error;
        if (m_Skip.empty()) {
            EXPECT_TRUE(ZImageFile::Read(shot, picture, &error)) << error << "\n" << output;
        }
        return output;
    }

    // The bundled level NAME (under Data/Levels, without ".map") copied into the test's folder as
    // COPY.map with its companion, its map script with extra lines appended; the copy's path.
    std::string CopyLevel(const std::string& name, const std::string& copy, const std::string& extraLines)
    {
        fs::copy_file(Levels / (name + ".map"), m_Folder / (copy + ".map"));
        fs::copy_file(Levels / (name + ".mapb"), m_Folder / (copy + ".mapb"));
        std::ifstream in(Levels / (name + ".mapent"), std::ios::binary);
        std::ostringstream script;
        script << in.rdbuf() << "\n" << extraLines;
        std::ofstream(m_Folder / (copy + ".mapent"), std::ios::binary) << script.str();
        return (m_Folder / (copy + ".map")).string();
    }

    fs::path m_Folder;
    std::string m_Skip;
};

double Brightness(const uint8_t* p)
{
    return (p[0] + p[1] + p[2]) / (3.0 * 255.0);
}

double MeanBrightness(const ZImage& image)
{
    double sum = 0.0;
    for (uint32_t y = 0; y < image.Height; ++y)
        for (uint32_t x = 0; x < image.Width; ++x)
            sum += Brightness(image.At(x, y));
    return image.Width && image.Height ? sum / (static_cast<double>(image.Width) * image.Height) : 0.0;
}

// The mean brightness of a rectangle of a picture.
double MeanBrightness(const ZImage& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    double sum = 0.0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            sum += Brightness(image.At(x, y));
    return sum / (static_cast<double>(right - left) * (bottom - top));
}

// The mean difference of two pictures of one size, per channel, 0 to 1.
double MeanDifference(const ZImage& a, const ZImage& b)
{
    if (a.Pixels.size() != b.Pixels.size() || a.Pixels.empty())
        return 1.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.Pixels.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(static_cast<int>(a.Pixels[i]) - static_cast<int>(b.Pixels[i]));
    return sum / (a.Pixels.size() * 3.0 / 4.0) / 255.0;
}

TEST_F(EngineDemoScreenshotTest, TheDefaultLevelIsLitAndSteadyFromTheFirstFrame)
{
    std::vector<ZImage> frames(6);
    for (size_t n = 0; n < frames.size(); ++n) {
        Run("--frames " + std::to_string(n + 1), frames[n]);
        if (!m_Skip.empty())
            GTEST_SKIP() << m_Skip;
    }
    for (size_t n = 0; n < frames.size(); ++n) {
        EXPECT_GE(MeanBrightness(frames[n]), 0.15) << "frame " << n + 1;
        // The same picture every frame: the ground does not blink away while the fog of war is uploaded.
        EXPECT_LT(MeanDifference(frames[n], frames.back()), 0.01) << "frame " << n + 1 << " against frame 6";
    }
}

TEST_F(EngineDemoScreenshotTest, TheBattleShowsBothSquadsWithTheirHealthBars)
{
    ZImage picture;
    const std::string output = Run("--level battle --seed 4 --frames 420 --units", picture);
    if (!m_Skip.empty())
        GTEST_SKIP() << m_Skip;
    ASSERT_GT(picture.Width, 0u);

    const std::regex line(R"(^after: (\w+) unit \d+ at \(.*\) health (\d+) on screen \((-?\d+), (-?\d+)\)$)");
    std::istringstream lines(output);
    std::string text;
    int soldiers[2] = {0, 0};
    while (std::getline(lines, text)) {
        std::smatch match;
        if (!std::regex_match(text, match, line) || std::stoi(match[2]) == 0)
            continue;
        const int health = std::stoi(match[2]);
        const int cx = std::stoi(match[3]);
        const int cy = std::stoi(match[4]);
        ASSERT_TRUE(cx >= 20 && cy >= 40 && cx < static_cast<int>(picture.Width) - 20 &&
                    cy < static_cast<int>(picture.Height) - 20)
            << "the camera does not show the soldier: " << text;
        ++soldiers[match[1] == "US" ? 0 : 1];
        // The soldier: near where the camera projects its body, pixels unlike the ground around it (a
        // soldier lying down reaches further from its position than one standing).
        double ring = 0.0;
        int ringCount = 0;
        for (int y = cy - 16; y <= cy + 16; ++y)
            for (int x = cx - 16; x <= cx + 16; ++x)
                if (std::max(std::abs(x - cx), std::abs(y - cy)) >= 14) {
                    ring += Brightness(picture.At(x, y));
                    ++ringCount;
                }
        ring /= ringCount;
        double unlike = 0.0;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x)
                unlike = std::max(unlike, std::abs(Brightness(picture.At(x, y)) - ring));
        EXPECT_GT(unlike, 0.2) << "no soldier drawn at (" << cx << ", " << cy << "): " << text;
        // Its health bar above it, drawn with its texture: the full bar's bright green.
        if (health < 100)
            continue;
        bool bar = false;
        for (int y = cy - 36; y < cy - 2 && !bar; ++y)
            for (int x = cx - 16; x <= cx + 16 && !bar; ++x) {
                const uint8_t* p = picture.At(x, y);
                bar = p[1] >= 200 && p[0] <= 60 && p[2] <= 80;
            }
        EXPECT_TRUE(bar) << "no health bar above (" << cx << ", " << cy << "): " << text;
    }
    EXPECT_EQ(soldiers[0], 4) << output;
    EXPECT_GE(soldiers[1], 2) << "the enemy squad is not seen: " << output;
}
TEST_F(EngineDemoScreenshotTest, RainFallsInViewFromTheFirstFrames)
{
    // The default level with rain and the same level without it, the same seed and frames, seen from above
    // its middle: the rain's streaks are the difference, spread over the view.
    const std::string camera = "Z_AddCameraPosition(32, 48, 64, 32, 8, 28)\n";
    ZImage dry;
    ZImage wet;
    Run("--level '" + CopyLevel("main", "dry", camera) + "' --seed 3 --frames 20", dry);
    if (!m_Skip.empty())
        GTEST_SKIP() << m_Skip;
    Run("--level '" + CopyLevel("main", "wet", camera + "Z_AddWeather(\"Rain\")\n") + "' --seed 3 --frames 20", wet);
    ASSERT_EQ(dry.Width, wet.Width);
    ASSERT_EQ(dry.Height, wet.Height);
    int quarters[4] = {0, 0, 0, 0};
    for (uint32_t y = 0; y < wet.Height; ++y)
        for (uint32_t x = 0; x < wet.Width; ++x)
            if (std::abs(Brightness(wet.At(x, y)) - Brightness(dry.At(x, y))) > 0.08)
                ++quarters[(x * 2 / wet.Width) + 2 * (y * 2 / wet.Height)];
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(quarters[q], 300) << "no rain in quarter " << q << " of the view";
}

TEST_F(EngineDemoScreenshotTest, MissionsAreLitLikeTheBattleAndShowTheSkyPastTheMapsEdge)
{
    ZImage battle;
    Run("--level battle --frames 2", battle);
    if (!m_Skip.empty())
        GTEST_SKIP() << m_Skip;
    // The ground around the player's squad in the middle of the view (seen, so out of the fog of war): the
    // missions' sun stands above their ground as the battle's does.
    const double battleGround = MeanBrightness(battle, 300, 250, 500, 450);
    // Mission 3 opens looking down on its squad, the map's far edge at the very top: its sky is seen from the
    // same height and pitch moved north, towards that edge.
    const struct
    {
        const char* mission;
        const char* northCamera;
    } missions[] = {{"afghan/afgan0203", nullptr},
                    {"afghan/afgan0304", "Z_AddCameraPosition(31, 44, 50, 31, 8, 13)\n"}};
    for (const auto& m : missions) {
        SCOPED_TRACE(m.mission);
        ZImage picture;
        Run("--level '" + (Levels / (std::string(m.mission) + ".map")).string() + "' --frames 2", picture);
        ASSERT_GT(picture.Width, 0u);
        EXPECT_GT(MeanBrightness(picture, 300, 250, 500, 450), 0.8 * battleGround);
        if (m.northCamera) {
            Run("--level '" + CopyLevel(m.mission, "north", m.northCamera) + "' --frames 2", picture);
            ASSERT_GT(picture.Width, 0u);
        }
        // Past the map's far edge, along the top of the view: sky blue, not the clear colour's grey (at least a
        // quarter of the top 40 rows; the map's corner takes the rest).
        int sky = 0;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < picture.Width; ++x) {
                const uint8_t* p = picture.At(x, y);
                sky += p[2] > p[0] + 30 && Brightness(p) > 0.6 ? 1 : 0;
            }
        EXPECT_GT(sky, static_cast<int>(picture.Width) * 10) << "no sky along the top of the view";
    }
}
} // namespace
