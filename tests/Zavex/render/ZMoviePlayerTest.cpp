// The movie player: the demo movie decoded into a texture with its colours, its sound handed to the sound
// driver, stop and restart, looping, the end report, and bad files. The decoder thread runs in every test
// (the thread-sanitizer build runs these too).
#include "render/ZMoviePlayer.h"

#include "IDirect3DTexture9.h"
#include "ZMovieWriter.h"
#include "render/ZTexture.h"
#include "sound/ZRecordingSoundDriver.h"
#include "support/FileFixtures.h"
#include "render/ZRenderDriver.h"
#include "support/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// The folder comes from a build definition, so the test finds the movie whatever directory it is
// started in.
const std::string DemoMovie = std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/Movies/Trailer.mpg";
// At 25 pictures a second this is the three seconds that the duration check expects.
constexpr uint32_t DemoPictures = 75;

// Channels run from 0 to 255 and are held as int, so the expected colours can be written as plain
// numbers.
struct Colour
{
    int R, G, B;
};

// Reads straight from level 0 of the texture, four bytes a texel, and does no range check: x and y
// must lie inside the picture. The cast goes through the base texture type before stepping down to
// the 2D texture.
Colour TexelAt(const ZTexture* texture, uint32_t x, uint32_t y)
{
    auto* native = static_cast<IDirect3DTexture9*>(static_cast<IDirect3DBaseTexture9*>(texture->GetCustomData()));
    // Rows are stepped by the pitch, which may be larger than width * 4. Texel (80, 120) starts
    // 320 bytes into row 120.
    const uint8_t* p = native->GetLevelData(0) + y * native->GetLevelPitch(0) + x * 4;
    // The bytes lie in memory as blue, green, red, so red is read from offset 2.
    return Colour{p[2], p[1], p[0]};
}

// MPEG coding is lossy, so a pure 255 may come back somewhat lower; each channel may be off by 24.
void ExpectNear(Colour actual, Colour expected)
{
    EXPECT_NEAR(actual.R, expected.R, 24);
    EXPECT_NEAR(actual.G, expected.G, 24);
    EXPECT_NEAR(actual.B, expected.B, 24);
}

// Takes pictures until the movie ends (or limit pictures); calls check after each with its number from 1.
template <class Check> uint32_t PlayThrough(ZMoviePlayer& player, uint32_t limit, Check check)
{
    uint32_t taken = 0;
    // The deadline turns a decoder that delivers nothing into a wrong count instead of a test that
    // hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!player.HasEnded() && taken < limit && std::chrono::steady_clock::now() < deadline) {
        // Update tells whether a new picture was taken. The check runs on this same thread right
        // after it, so the texture and the position it reads belong to that picture.
        if (player.Update())
            check(++taken);
        else
            player.WaitForEnd(1);
    }
    return taken;
}

// A small silent movie of count pictures of one colour each, written by the test.
std::string WriteSmallMovie(const fixtures::TempFolder& folder, uint32_t count)
{
    const std::string path = (folder / "small.mpg").string();
    std::string error;
    // The last number, 0, leaves out the sound; LoopingStartsOverInsteadOfEnding relies on that.
    std::unique_ptr<ZMovieWriter> writer(ZMovieWriter::Create(path, 32, 32, 25, 0, error));
    EXPECT_TRUE(writer) << error;
    std::vector<uint8_t> pixels(32 * 32 * 4, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // Five pictures get green 0, 40, 80, 120 and 160. From the eighth picture on the value
        // would wrap: 7 * 40 = 280 is stored as 24.
        for (size_t p = 0; p < pixels.size(); p += 4)
            pixels[p + 1] = static_cast<uint8_t>(i * 40); // green grows
        writer->WritePicture(pixels.data());
    }
    EXPECT_TRUE(writer->Finish());
    return path;
}

// The device and the sound driver are members, so they outlive the players, which are locals of
// the test bodies and are gone before TearDown runs.
class MoviePlayerTest : public ::testing::Test
{
protected:
    // The engine's device while the test runs, as in the engine: textures give their memory back to it.
    void SetUp() override { ZRenderDriver::RenderDevice = &device; }
    // The global pointer is cleared before the device member is destroyed, so it does not dangle
    // into the next test.
    void TearDown() override { ZRenderDriver::RenderDevice = nullptr; }

    RecordingRenderDevice device{640, 480, nullptr};
    ZRecordingSoundDriver sound;
};

TEST_F(MoviePlayerTest, DemoMovieDecodesIntoTheTextureWithItsColours)
{
    std::string error;
    std::unique_ptr<ZMoviePlayer> player(ZMoviePlayer::Open(&device, DemoMovie.c_str(), error));
    ASSERT_TRUE(player) << error;
    EXPECT_EQ(player->GetWidth(), 320u);
    EXPECT_EQ(player->GetHeight(), 240u);
    EXPECT_NEAR(player->GetDuration(), 3.0, 0.2);
    ZTexture* texture = player->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 320u);
    // Without pacing the pictures are not held to the clock, which is what allows an exact count
    // of 75 below.
    player->SetPaced(false);
    ASSERT_EQ(player->Run(&sound), 0);
    int checked = 0;
    const uint32_t taken = PlayThrough(*player, 1000, [&](uint32_t n) {
        // Picture 1 is at time 0, so picture 13 is at 12 / 25 = 0.48 s, far from the change of
        // scene at 1 s.
        if (n == 13) { // first second: red left, blue right
            ExpectNear(TexelAt(texture, 80, 120), {255, 0, 0});
            ExpectNear(TexelAt(texture, 240, 120), {0, 0, 255});
            EXPECT_NEAR(player->GetPosition(), 12.0 / 25.0, 0.05);
            ++checked;
        }
        // Picture 38 is at 37 / 25 = 1.48 s; rows 60 and 180 are the middles of the upper and
        // lower halves.
        if (n == 38) { // second second: green top, white bottom
            ExpectNear(TexelAt(texture, 160, 60), {0, 255, 0});
            ExpectNear(TexelAt(texture, 160, 180), {255, 255, 255});
            ++checked;
        }
    });
    EXPECT_EQ(taken, DemoPictures);
    // Shows that both colour checks really ran; a short playback would otherwise skip them
    // silently.
    EXPECT_EQ(checked, 2);
    EXPECT_TRUE(player->HasEnded());
    EXPECT_TRUE(player->WaitForEnd(0));

    // The sound reached the driver's PCM stream: about three seconds of a tone at the movie's rate.
    player->Stop();
    // The samples are read only after Stop, when the decoder thread no longer adds to them.
    ASSERT_EQ(sound.GetPcmStreams().size(), 1u);
    const ZRecordingSoundDriver::PcmStreamRecord& stream = sound.GetPcmStreams()[0];
    EXPECT_EQ(stream.SampleRate, 44100u);
    EXPECT_EQ(stream.Channels, 1u);
    EXPECT_FALSE(stream.Open);
    // With one channel a sample is a frame, so 3 s is 132300 samples, give or take 8820.
    EXPECT_NEAR(static_cast<double>(stream.Samples.size()) / 44100.0, 3.0, 0.2);
    // The peak tells a real tone from a stream of the right length that holds only silence.
    int peak = 0;
    for (int16_t s : stream.Samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 4000);
}

TEST_F(MoviePlayerTest, StopJoinsAndRunStartsAgainFromTheFirstPicture)
{
    std::string error;
    std::unique_ptr<ZMoviePlayer> player(ZMoviePlayer::Open(&device, DemoMovie.c_str(), error));
    ASSERT_TRUE(player) << error;
    player->SetPaced(false);
    ASSERT_EQ(player->Run(&sound), 0);
    // Thirty pictures reach 1.16 s, past the red and blue scene, so finding red again after the
    // second Run proves the rewind.
    EXPECT_EQ(PlayThrough(*player, 30, [](uint32_t) {}), 30u);
    player->Stop();
    player->Stop(); // again: nothing happens
    // Being stopped half way does not count as having ended.
    EXPECT_FALSE(player->HasEnded());
    // A movie that has sound must also play when no sound driver is given.
    ASSERT_EQ(player->Run(nullptr), 0);
    EXPECT_EQ(PlayThrough(*player, 1, [](uint32_t) {}), 1u);
    EXPECT_NEAR(player->GetPosition(), 0.0, 0.01);
    ExpectNear(TexelAt(player->GetTexture(), 80, 120), {255, 0, 0});
    // Deleting a player whose decoder still runs stops it first.
}

TEST_F(MoviePlayerTest, LoopingStartsOverInsteadOfEnding)
{
    fixtures::TempFolder folder;
    const std::string path = WriteSmallMovie(folder, 5);
    std::string error;
    std::unique_ptr<ZMoviePlayer> player(ZMoviePlayer::Open(&device, path.c_str(), error));
    ASSERT_TRUE(player) << error;
    EXPECT_FALSE(player->HasEnded());
    player->SetPaced(false);
    player->SetLooping(true);
    ASSERT_EQ(player->Run(&sound), 0);
    int restarts = 0;
    // Starts below zero so that the first picture, at position 0, is not taken for a restart.
    double last = -1.0;
    // Five pictures a round make 17 = 5 + 5 + 5 + 2, so the position falls back three times.
    EXPECT_EQ(PlayThrough(*player, 17,
                          [&](uint32_t) {
                              if (player->GetPosition() < last)
                                  ++restarts;
                              last = player->GetPosition();
                          }),
              17u);
    EXPECT_EQ(restarts, 3);
    EXPECT_FALSE(player->HasEnded());
    EXPECT_TRUE(sound.GetPcmStreams().empty()); // a silent movie opens no sound stream
}

TEST_F(MoviePlayerTest, PacedPlaybackReportsItsEnd)
{
    fixtures::TempFolder folder;
    const std::string path = WriteSmallMovie(folder, 5);
    std::string error;
    std::unique_ptr<ZMoviePlayer> player(ZMoviePlayer::Open(&device, path.c_str(), error));
    ASSERT_TRUE(player) << error;
    // SetPaced is not called here, so this is the player's default, paced playback.
    ASSERT_EQ(player->Run(&sound), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        player->Update();
        ended = player->WaitForEnd(23);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(player->HasEnded());
    // Against the clock a busy machine may pass over pictures, so only the bounds are checked.
    EXPECT_GE(player->GetPictureCount(), 1u);
    EXPECT_LE(player->GetPictureCount(), 5u);
}

TEST_F(MoviePlayerTest, BadFilesGiveClearErrors)
{
    fixtures::TempFolder folder;
    const std::string demo = fixtures::ReadBytes(DemoMovie);
    ASSERT_GT(demo.size(), 4096u);
    fixtures::WriteBytes(folder / "text.mpg", "This is a text file that only claims to be a movie.\n");
    fixtures::WriteBytes(folder / "noise.mpg", std::string(5000, '\x5A'));
    fixtures::WriteBytes(folder / "empty.mpg", "");
    // The first 6000 bytes keep the real start of the movie, so opening may succeed and the
    // failure may only show while decoding.
    fixtures::WriteBytes(folder / "truncated.mpg", demo.substr(0, 6000));
    struct Case
    {
        std::string Path;
        const char* Reason; // expected in the error; null when the file may open (and must then end early)
    };
    const Case cases[] = {
        {(folder / "missing.mpg").string(), "not found"}, {(folder / "text.mpg").string(), "not a movie"},
        {(folder / "noise.mpg").string(), "not a movie"}, {(folder / "empty.mpg").string(), "not a movie"},
        {(folder / "truncated.mpg").string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        std::string error;
        std::unique_ptr<ZMoviePlayer> player(ZMoviePlayer::Open(&device, c.Path.c_str(), error));
        if (c.Reason) {
            EXPECT_FALSE(player);
            // The message must name the file as well as the reason.
            EXPECT_NE(error.find(c.Path), std::string::npos) << error;
            EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
            continue;
        }
        // A cut file may be refused or opened; refusal needs an error text, and opening needs an
        // early end with fewer than 75 pictures.
        if (!player) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        player->SetPaced(false);
        ASSERT_EQ(player->Run(&sound), 0);
        EXPECT_LT(PlayThrough(*player, 1000, [](uint32_t) {}), DemoPictures);
        EXPECT_TRUE(player->HasEnded());
    }
    std::string error;
    // A missing device is refused with an error even though the movie itself is good.
    EXPECT_EQ(ZMoviePlayer::Open(nullptr, DemoMovie.c_str(), error), nullptr);
    EXPECT_FALSE(error.empty());
}
} // namespace
