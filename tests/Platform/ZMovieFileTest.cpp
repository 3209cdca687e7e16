// The movie reader's libraries: FFmpeg and the codec libraries under it are loaded by the first movie opened, not
// with the engine, so that a program that shows no movie never loads or relocates them. The test is alone in its
// program so that nothing opened a movie before it.
#include "ZMovieFile.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <memory>
#include <string>

namespace {
bool ModuleLoaded(const char* name)
{
    struct Search
    {
        const char* Name;
        bool Found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* wanted = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, wanted->Name))
                wanted->Found = true;
            return 0;
        },
        &search);
    return search.Found;
}

TEST(MovieFileTest, FfmpegIsLoadedByTheFirstMovie)
{
    EXPECT_FALSE(ModuleLoaded("/libavformat.so"));
    EXPECT_FALSE(ModuleLoaded("/libavcodec.so"));

    std::string error;
    EXPECT_EQ(nullptr, ZMovieFile::Open("/no/such/folder/intro.mpg", error));
    EXPECT_NE(std::string::npos, error.find("file not found")) << error;

    std::unique_ptr<ZMovieFile> movie(
        ZMovieFile::Open(std::string(ZAVEX_TEST_SOURCE_DIR) + "/Data/Movies/Trailer.mpg", error));
    ASSERT_NE(nullptr, movie) << error;
    EXPECT_TRUE(ModuleLoaded("/libavformat.so"));
    EXPECT_TRUE(ModuleLoaded("/libavcodec.so"));
    ZMovieFile::Item item = ZMovieFile::Item::Sound;
    while (item == ZMovieFile::Item::Sound)
        item = movie->Next();
    EXPECT_EQ(ZMovieFile::Item::Picture, item);
    EXPECT_EQ(movie->GetWidth() * movie->GetHeight() * 4, movie->GetPicture().size());
}
} // namespace
