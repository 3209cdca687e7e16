// The sound file reader: good files decode whatever their names say; missing, cut-short, damaged and
// unplayable files give a clear reason and no data.
#include "ZSoundFile.h"

#include "support/FileFixtures.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::Tone;

TEST(ZSoundFile, ReadsAToneWithItsFormat)
{
    fixtures::TempFolder folder;
    // A quarter of a second at 22050 Hz is 5512.5 frames, cut to 5512. The last two numbers are
    // the levels of the left and right channels, kept different so that swapped channels would
    // show.
    fixtures::WriteToneWav(folder / "tone.wav", Tone{440.0, 0.25, 22050, 2, 0.5, 0.25});
    ZSoundFile file;
    ASSERT_TRUE(file.Open((folder / "tone.wav").c_str())) << file.GetError();
    EXPECT_EQ(file.GetChannels(), 2);
    EXPECT_EQ(file.GetSampleRate(), 22050);
    EXPECT_EQ(file.GetFrameCount(), 5512);
    std::vector<int16_t> pcm;
    ASSERT_TRUE(file.ReadAll(pcm)) << file.GetError();
    ASSERT_EQ(pcm.size(), 5512u * 2);
    int16_t left = 0;
    int16_t right = 0;
    // Samples are interleaved, left then right, so 5512 frames fill 11024 entries and the step is
    // 2.
    for (size_t i = 0; i < pcm.size(); i += 2) {
        left = std::max(left, pcm[i]);
        right = std::max(right, pcm[i + 1]);
    }
    // Half of full scale 32767 is about 16383 and a quarter about 8191. The tolerance is there
    // because samples need not fall exactly on the wave's peak.
    EXPECT_NEAR(left, 16383, 200);
    EXPECT_NEAR(right, 8191, 200);

    // Reading again after a complete read must start from the first frame, and the result replaces
    // the old contents of pcm: one sample per frame instead of two.
    ASSERT_TRUE(file.ReadAllMono(pcm));
    EXPECT_EQ(pcm.size(), 5512u);
}

TEST(ZSoundFile, FindsTheFormatFromTheContentsNotTheName)
{
    fixtures::TempFolder folder;
    // WAV bytes under an OGG name: a reader that picked its decoder by extension would fail here.
    fixtures::WriteToneWav(folder / "music.ogg", Tone{});
    ZSoundFile file;
    ASSERT_TRUE(file.Open((folder / "MUSIC.OGG").c_str())) << file.GetError(); // names are found case-blind
    std::vector<int16_t> pcm;
    EXPECT_TRUE(file.ReadAll(pcm));

    // A real OGG of the demo data, whatever it is called, decodes too.
    ZSoundFile ogg;
    ASSERT_TRUE(ogg.Open(ZAVEX_TEST_SOURCE_DIR "/Data/Sounds/music_calm.ogg")) << ogg.GetError();
    EXPECT_GT(ogg.GetFrameCount(), 0);
    EXPECT_TRUE(ogg.ReadAll(pcm)) << ogg.GetError();
}

TEST(ZSoundFile, BadFilesGiveAReasonAndNoData)
{
    fixtures::TempFolder folder;
    const std::string wav = fixtures::ToneWav(Tone{});
    // The header survives and still promises the full length, so the loss shows only when the data
    // is measured against it. The 44-byte cut below is the extreme case, a plain WAV header with
    // no samples.
    fixtures::WriteBytes(folder / "cut.wav", wav.substr(0, wav.size() / 3));
    fixtures::WriteBytes(folder / "text.wav", "this is not a sound at all, only words in a file");
    fixtures::WriteBytes(folder / "empty.wav", "");
    fixtures::WriteBytes(folder / "header.wav", wav.substr(0, 44));
    fixtures::WriteToneWav(folder / "slow.wav", Tone{440.0, 0.1, 200, 1, 0.5, 0.5});
    const std::string ogg = fixtures::ReadBytes(ZAVEX_TEST_SOURCE_DIR "/Data/Sounds/music_calm.ogg");
    fixtures::WriteBytes(folder / "cut.ogg", ogg.substr(0, 200)); // its headers cut

    struct Case
    {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"missing.wav", "no such file"},   {"cut.wav", "cut short"},    {"text.wav", "not a sound file"},
        {"empty.wav", "not a sound file"}, {"header.wav", "cut short"}, {"slow.wav", "sample rate"},
        {"cut.ogg", "not a sound file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZSoundFile file;
        std::vector<int16_t> pcm;
        const std::string path = (folder / c.name).string();
        // Either step may be the one that refuses. If Open fails, ReadAll is not called and pcm
        // stays empty as it was made.
        const bool read = file.Open(path.c_str()) && file.ReadAll(pcm);
        EXPECT_FALSE(read);
        EXPECT_TRUE(pcm.empty());
        EXPECT_NE(file.GetError().find(c.reason), std::string::npos) << file.GetError();
        // The message must name the file as well as the reason.
        EXPECT_NE(file.GetError().find(c.name), std::string::npos) << file.GetError();
    }
}

TEST(ZSoundFile, ReadsFromMemoryAndRefusesGarbage)
{
    const std::string wav = fixtures::ToneWav(Tone{});
    ZSoundFile file;
    ASSERT_TRUE(file.OpenMemory(wav.data(), wav.size())) << file.GetError();
    std::vector<int16_t> pcm;
    EXPECT_TRUE(file.ReadAll(pcm));
    EXPECT_EQ(pcm.size(), 11025u);

    const std::string garbage(300, '\x7f');
    EXPECT_FALSE(file.OpenMemory(garbage.data(), garbage.size()));
    EXPECT_FALSE(file.GetError().empty());
    EXPECT_FALSE(file.OpenMemory(nullptr, 10));
    // The wav opened earlier on this object must not remain readable after a failed open: Read
    // gives -1, not old samples. The buffer still has its 11025 entries, so the request for 10
    // fits.
    EXPECT_EQ(file.Read(pcm.data(), 10), -1);
}
