// The FreeType face wrapper: which DejaVu file a face name takes, glyph metrics against FreeType's own, and
// clear errors for a missing or broken font file.
#include "ZFontFace.h"

#include "support/FileFixtures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <climits>

#include <memory>
#include <string>

namespace {
// One request for a font and the file name expected for it, without the folder.
struct FaceCase
{
    const char* Face;
    unsigned int Weight;
    bool Italic;
    const char* File;
};

TEST(ZFontFaceTest, FaceNamesMapToDejaVuFiles)
{
    // Bold starts at weight 600: 599 still takes the regular file and 600 the bold one. An unknown
    // face and a null one both fall back to the sans family, while weight and slant still choose
    // the file within a family.
    const FaceCase cases[] = {
        {"Arial", 400, false, "DejaVuSans.ttf"},
        {"Tahoma", 700, false, "DejaVuSans-Bold.ttf"},
        {"Verdana", 700, false, "DejaVuSans-Bold.ttf"},
        {"Arial", 400, true, "DejaVuSans-Oblique.ttf"},
        {"Courier New", 700, false, "DejaVuSansMono-Bold.ttf"},
        {"Times New Roman", 400, true, "DejaVuSerif-Italic.ttf"},
        {"Unknown Face", 599, false, "DejaVuSans.ttf"},
        {nullptr, 600, false, "DejaVuSans-Bold.ttf"},
    };
    for (const FaceCase& c : cases) {
        // A null face name is one of the rows and cannot be printed as text.
        SCOPED_TRACE(c.Face ? c.Face : "(null)");
        EXPECT_EQ(ZFontFace::FaceFile(c.Face, c.Weight, c.Italic), std::string(ZFontFace::FontFolder) + c.File);
    }
}

// Metrics of our glyphs equal FreeType's for the same file and size request.
TEST(ZFontFaceTest, GlyphMetricsMatchFreeType)
{
    const std::string file = ZFontFace::FaceFile("Arial", 400, false);
    struct SizeCase
    {
        int Height; // negative: em height, positive: cell height
    };
    // Both signs are needed because they ask for different things: -20 is an em of 20 pixels, 18 a
    // whole cell of 18 pixels, which leaves a smaller em.
    for (const SizeCase size : {SizeCase{-20}, SizeCase{18}, SizeCase{-11}}) {
        SCOPED_TRACE(size.Height);
        std::string error;
        // Load hands over a face the caller must delete, or null with the reason in error.
        std::unique_ptr<ZFontFace> face(ZFontFace::Load(file, size.Height, 0, error));
        ASSERT_TRUE(face) << error;

        FT_Library library = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        FT_Face reference = nullptr;
        ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &reference), 0);
        if (size.Height < 0) {
            ASSERT_EQ(FT_Set_Pixel_Sizes(reference, 0, static_cast<FT_UInt>(-size.Height)), 0);
        } else {
            // A real-dimension request fits ascender minus descender to the height. FreeType takes
            // it in 1/64 pixel, so 18 pixels become 1152.
            FT_Size_RequestRec request{};
            request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
            request.height = size.Height * 64;
            ASSERT_EQ(FT_Request_Size(reference, &request), 0);
        }
        // Metrics are in 1/64 pixel and are rounded up so that no part of a glyph is cut: 65 gives
        // (65 + 63) >> 6 = 2. FreeType's descender is negative below the baseline, hence the sign
        // change in the next check.
        EXPECT_EQ(face->GetAscent(), (reference->size->metrics.ascender + 63) >> 6);
        EXPECT_EQ(face->GetDescent(), (-reference->size->metrics.descender + 63) >> 6);
        // The text includes descenders, a space without a bitmap and a character above ASCII.
        // Unsigned char keeps 0xE9 at 233; as a signed char it would turn negative.
        for (const unsigned char c : std::string("AgW.1 j\xE9")) {
            SCOPED_TRACE(static_cast<int>(c));
            ZFontFace::Glyph glyph;
            ASSERT_TRUE(face->RenderGlyph(c, glyph));
            ASSERT_EQ(FT_Load_Char(reference, c, FT_LOAD_RENDER), 0);
            const FT_GlyphSlot slot = reference->glyph;
            // Advances round to the nearest pixel, not up: 95 gives 1 and 96 gives 2.
            EXPECT_EQ(glyph.Advance, (slot->advance.x + 32) >> 6);
            EXPECT_EQ(glyph.BearingX, slot->bitmap_left);
            EXPECT_EQ(glyph.BearingY, slot->bitmap_top);
            EXPECT_EQ(glyph.Width, slot->bitmap.width);
            EXPECT_EQ(glyph.Height, slot->bitmap.rows);
            // Coverage holds one byte for each pixel with no padding between rows.
            ASSERT_EQ(glyph.Coverage.size(), static_cast<size_t>(glyph.Width) * glyph.Height);
            // A space has an empty bitmap, so there is no centre pixel to compare.
            if (glyph.Width > 0) {
                // The same centre pixel is found with two strides: our rows are Width bytes apart,
                // FreeType's are pitch bytes apart and may be padded.
                EXPECT_EQ(glyph.Coverage[glyph.Width / 2 + (glyph.Height / 2) * glyph.Width],
                          slot->bitmap.buffer[glyph.Width / 2 + (glyph.Height / 2) * slot->bitmap.pitch]);
            }
        }
        // The face belongs to the library and has to go first.
        FT_Done_Face(reference);
        FT_Done_FreeType(library);
    }
}

TEST(ZFontFaceTest, CellHeightGivesLinesOfAboutThatHeight)
{
    std::string error;
    std::unique_ptr<ZFontFace> face(ZFontFace::Load(ZFontFace::FaceFile("Tahoma", 700, false), 16, 0, error));
    ASSERT_TRUE(face) << error;
    // Rounding to whole pixels may make the line slightly taller than the 16 asked for, but never
    // shorter.
    EXPECT_GE(face->GetLineHeight(), 16);
    EXPECT_LE(face->GetLineHeight(), 18);
}

TEST(ZFontFaceTest, SizesBeyondTheLimitAreRefusedWithTheReason)
{
    const std::string file = ZFontFace::FaceFile("Arial", 400, false);
    // INT_MIN is a case of its own because its negation does not fit an int. The last two rows
    // have a valid height and fail on width alone.
    const struct
    {
        int height;
        unsigned width;
    } refused[] = {
        {INT_MIN, 0}, {INT_MAX, 0}, {-ZFontFace::MaxPixels - 1, 0}, {12, ZFontFace::MaxPixels + 1}, {-12, UINT_MAX}};
    for (const auto& size : refused) {
        std::string error;
        EXPECT_EQ(ZFontFace::Load(file, size.height, size.width, error), nullptr) << size.height;
        // The message quotes the height with its sign, even when the width is what was refused.
        EXPECT_NE(error.find("cannot be sized to " + std::to_string(size.height)), std::string::npos) << error;
    }
    // The limit itself is still allowed, for cell and em heights alike.
    for (const int height : {ZFontFace::MaxPixels, -ZFontFace::MaxPixels}) {
        std::string error;
        std::unique_ptr<ZFontFace> face(ZFontFace::Load(file, height, 0, error));
        EXPECT_TRUE(face) << error;
    }
}

TEST(ZFontFaceTest, MissingOrBrokenFileGivesAClearError)
{
    fixtures::TempFolder folder;
    std::string error;
    const std::string missing = (folder / "NoSuchFont.ttf").string();
    EXPECT_EQ(ZFontFace::Load(missing, 16, 0, error), nullptr);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;

    const auto broken = folder / "Broken.ttf";
    fixtures::WriteBytes(broken, "this is not a font file at all");
    // Emptied so that the check below sees only the second load's message.
    error.clear();
    EXPECT_EQ(ZFontFace::Load(broken.string(), 16, 0, error), nullptr);
    EXPECT_NE(error.find("not a usable"), std::string::npos) << error;
}
} // namespace
