// The game's movie into a texture on the recording device: the renderer's media checks, its texture and the
// copy of 24-bit bottom-up pictures (widths that are and are not multiples of four), the player on a small
// movie written here (the picture lands upside down, the position reaches the duration, a restart), and
// the failures that send the game to the engine's video player.
#include "MovieInTexture.h"
#include "MoviePlayer.h"
#include "TextureRenderer.h"

#include "IDirect3DTexture9.h"
#include "ZD3DRecordingDevice.h"
#include "ZMovieWriter.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
class GameMovieFixture : public ::testing::Test
{
protected:
    void SetUp() override { m_Device = ZD3DRecordingDevice::Create(640, 480); }
    void TearDown() override { m_Device->Release(); }

    ZD3DRecordingDevice* m_Device = nullptr;
};

using TextureRendererTest = GameMovieFixture;
using GameMoviePlayerTest = GameMovieFixture;

uint32_t TexelAt(IDirect3DTexture9* texture, uint32_t x, uint32_t y)
{
    const uint8_t* row = texture->GetLevelData(0) + static_cast<size_t>(y) * texture->GetLevelPitch(0);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// A silent movie of count pictures, 32 x 32: red over the top half, blue over the bottom half.
std::string WriteHalvesMovie(const fixtures::TempFolder& folder, uint32_t count)
{
    const std::string path = (folder / "halves.mpg").string();
    std::string error;
    std::unique_ptr<ZMovieWriter> writer(ZMovieWriter::Create(path, 32, 32, 25, 0, error));
    EXPECT_TRUE(writer) << error;
    if (!writer)
        return path;
    std::vector<uint8_t> pixels(32 * 32 * 4, 0);
    for (size_t i = 0; i < 32 * 32; ++i)
        pixels[i * 4 + (i < 16 * 32 ? 2 : 0)] = 255;
    for (uint32_t i = 0; i < count; ++i)
        writer->WritePicture(pixels.data());
    EXPECT_TRUE(writer->Finish());
    return path;
}
} // namespace

TEST_F(TextureRendererTest, AcceptsOnly24BitRGBVideo)
{
    TextureRenderer renderer(m_Device);
    EXPECT_EQ(renderer.CheckMediaType(nullptr), E_POINTER);
    struct Case
    {
        ZMediaMajorType Major;
        ZMediaSubType Sub;
        ZMediaFormatType Format;
        long Expected;
    };
    const Case cases[] = {
        {ZMediaMajorType::Video, ZMediaSubType::RGB24, ZMediaFormatType::VideoInfo, 0},
        {ZMediaMajorType::Video, ZMediaSubType::RGB24, ZMediaFormatType::Other, E_INVALIDARG},
        {ZMediaMajorType::Video, ZMediaSubType::RGB32, ZMediaFormatType::VideoInfo, E_FAIL},
        {ZMediaMajorType::Audio, ZMediaSubType::RGB24, ZMediaFormatType::VideoInfo, E_FAIL},
    };
    for (const Case& c : cases) {
        ZMediaType type;
        type.MajorType = c.Major;
        type.SubType = c.Sub;
        type.FormatType = c.Format;
        type.Width = 8;
        type.Height = 8;
        EXPECT_EQ(renderer.CheckMediaType(&type), c.Expected) << static_cast<int>(c.Sub) << static_cast<int>(c.Major);
    }
}

TEST_F(TextureRendererTest, CopiesEachPictureRowByRowWithFullAlpha)
{
    for (int32_t width : {4, 5, 6, 7, 9}) {
        SCOPED_TRACE(width);
        TextureRenderer renderer(m_Device);
        ZMediaSample sample;
        EXPECT_EQ(renderer.DoRenderSample(nullptr), E_POINTER);
        std::vector<uint8_t> data(64, 0);
        sample.Data = data.data();
        sample.Size = data.size();
        EXPECT_EQ(renderer.DoRenderSample(&sample), E_UNEXPECTED) << "no texture yet";

        ZMediaType type;
        type.Width = width;
        type.Height = -3; // the height counts as its absolute value
        ASSERT_EQ(renderer.SetMediaType(&type), 0);
        EXPECT_EQ(renderer.GetVideoHeight(), 3);
        EXPECT_EQ(renderer.GetPitch(), (width * 3 + 3) & ~3);
        IDirect3DTexture9* texture = renderer.GetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), static_cast<UINT>(width));
        EXPECT_EQ(texture->GetHeight(), 3u);
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        EXPECT_EQ(renderer.GetTextureFormat(), D3DFMT_X8R8G8B8);

        // Every pixel different: blue x, green row, red 100 + x + row; the pad bytes of a row are junk.
        const int32_t pitch = renderer.GetPitch();
        data.assign(static_cast<size_t>(pitch) * 3, 0xEE);
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = data.data() + row * pitch + x * 3;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(10 * row);
                p[2] = static_cast<uint8_t>(100 + x + row);
            }
        }
        sample.Data = data.data();
        sample.Size = data.size() - 1;
        EXPECT_EQ(renderer.DoRenderSample(&sample), E_FAIL) << "a sample shorter than a picture";
        sample.Size = data.size();
        ASSERT_EQ(renderer.DoRenderSample(&sample), 0);
        for (int32_t row = 0; row < 3; ++row) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t expected = 0xFF000000u | (static_cast<uint32_t>(100 + x + row) << 16) |
                                          (static_cast<uint32_t>(10 * row) << 8) | static_cast<uint32_t>(x);
                EXPECT_EQ(TexelAt(texture, static_cast<uint32_t>(x), static_cast<uint32_t>(row)), expected)
                    << x << "," << row;
            }
        }
    }
}

TEST_F(TextureRendererTest, ATextureThatCannotBeMadeFailsWithTheDevicesStatus)
{
    TextureRenderer renderer(m_Device);
    ZMediaType type;
    type.Width = 0;
    type.Height = 16;
    EXPECT_TRUE(FAILED(renderer.SetMediaType(&type)));
    EXPECT_EQ(renderer.GetTexture(), nullptr);
}

TEST_F(GameMoviePlayerTest, PlaysThePictureUpsideDownIntoTheTextureUntilThePositionReachesTheDuration)
{
    fixtures::TempFolder folder;
    const std::string path = WriteHalvesMovie(folder, 8);
    MoviePlayer player;
    ASSERT_EQ(player.Open(m_Device, path), 0);
    EXPECT_EQ(player.GetVideoWidth(), 32);
    EXPECT_EQ(player.GetVideoHeight(), 32);
    EXPECT_EQ(player.GetPitch(), 96);
    EXPECT_GT(player.Duration(), 0.0);
    IDirect3DTexture9* texture = player.Texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetRefCount(), 2u);
    EXPECT_EQ(player.Run(), 0) << "already running";

    // The main thread copies the texels while the streaming thread fills them, as the device does.
    uint32_t top = 0, bottom = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player.Position() < player.Duration() && std::chrono::steady_clock::now() < deadline) {
        texture->ReadUnlocked([&] {
            top = TexelAt(texture, 16, 4);
            bottom = TexelAt(texture, 16, 28);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(player.Position(), player.Duration());
    texture->ReadUnlocked([&] {
        top = TexelAt(texture, 16, 4);
        bottom = TexelAt(texture, 16, 28);
    });
    // The texture's first rows hold the picture's bottom (blue), its last rows the top (red).
    EXPECT_GT(top & 0xFF, 200u) << std::hex << top;
    EXPECT_LT((top >> 16) & 0xFF, 40u) << std::hex << top;
    EXPECT_GT((bottom >> 16) & 0xFF, 200u) << std::hex << bottom;
    EXPECT_LT(bottom & 0xFF, 40u) << std::hex << bottom;
    EXPECT_EQ(top >> 24, 0xFFu);

    // Run after the end plays it again from the start.
    ASSERT_EQ(player.Run(), 0);
    EXPECT_LT(player.Position(), player.Duration());
    EXPECT_EQ(player.Stop(), 0);
    EXPECT_EQ(player.Stop(), 0);
    texture->Release();
}

TEST_F(GameMoviePlayerTest, FailuresLeaveTheGameToTheEnginesPlayer)
{
    fixtures::TempFolder folder;
    const std::string notMovie = (folder / "notes.mpg").string();
    std::ofstream(notMovie) << "not a movie at all";
    MoviePlayer player;
    EXPECT_EQ(player.Open(nullptr, notMovie), E_FAIL);
    EXPECT_EQ(player.Open(m_Device, (folder / "missing.mpg").string()), VFW_E_NOT_FOUND);
    EXPECT_EQ(player.Open(m_Device, notMovie), E_FAIL);
    EXPECT_EQ(player.Texture(), nullptr);
    EXPECT_EQ(player.Run(), E_FAIL);
    EXPECT_EQ(PlayMovieInTexture(m_Device, (folder / "missing.mpg").string()), VFW_E_NOT_FOUND);
    EXPECT_EQ(DrawMovieFrame(nullptr), E_FAIL) << "no engine";
}
