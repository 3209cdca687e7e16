/*
 * Checks textures from construction through loading, sharing and release, using files that the rig
 * writes for each test. A load goes through the class farm or straight to the texture manager,
 * which tries a file name carrying the detail suffix and then the plain name. The suffix and shift
 * are static and outlive a single call, so tests that depend on them set a level after building
 * the rig. Pointers returned by a successful load carry a reference that the test releases.
 */
#include "Tools/TextureGen/DDSWriter.h"
#include "support/ResourceTestRig.h"

#include "IDirect3DTexture9.h"
#include "core/ZClassFarm.h"
#include "render/ZTexture.h"
#include "render/ZTextureManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
using TextureManager = ZTypedObjectManager<ZTexture>;

// Goes through the farm as a caller would, so repeated names can be answered with the texture
// already held. The result is null on failure; otherwise the caller owes one Release.
ZTexture* Load(const char* name)
{
    return static_cast<ZTexture*>(ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, name));
}

TEST(ZTextureTest, ConstructionAndFlags)
{
    ZTexture unnamed;
    EXPECT_EQ(19u, unnamed.GetClassID());
    EXPECT_EQ(0xFFFFFFFFul, unnamed.GetHandle());
    EXPECT_EQ(nullptr, unnamed.GetSourceName());
    EXPECT_EQ(0ul, unnamed.GetWidth());
    EXPECT_EQ(nullptr, unnamed.GetCustomData());
    EXPECT_EQ(0, unnamed.SetFileSource());

    // A writable array lets the test change the caller's text after construction; the texture must
    // have taken its own copy to keep reporting the old name.
    char name[] = "grass.dds";
    ZTexture named(name);
    name[0] = 'X';
    EXPECT_STREQ("grass.dds", named.GetSourceName());

    // CheckFlag needs the full mask: with only 2 set, asking for 6 (4 + 2) fails. SetFlag adds
    // bits without clearing others, so 2 followed by 5 gives 7.
    named.SetFlag(2);
    EXPECT_TRUE(named.CheckFlag(ZTexture::FlagAlpha));
    EXPECT_FALSE(named.CheckFlag(6));
    named.SetFlag(5);
    EXPECT_TRUE(named.CheckFlag(6));
    EXPECT_EQ(7ul, named.GetTextureFlags());
}

TEST(ZTextureTest, CopiesOwnTheirSourceNameAndTheirReferenceOnTheNativeTexture)
{
    ResourceTestRig rig;
    rig.WriteTexture("wall.dds", 8, 4);
    ZTexture* original = Load("wall.dds");
    ASSERT_NE(nullptr, original);
    auto* native = static_cast<IDirect3DTexture9*>(original->GetCustomData());
    // The count is compared relative to this value, since the loaded texture already holds
    // references of its own.
    const unsigned long before = native->GetRefCount();
    {
        // The inner scope destroys the copy before the last count is read. The copy shares the
        // native texture through one more reference, while its name is a separate string with
        // equal text.
        ZTexture copy(*original);
        EXPECT_EQ(native, copy.GetCustomData());
        EXPECT_EQ(before + 1, native->GetRefCount());
        EXPECT_NE(original->GetSourceName(), copy.GetSourceName());
        EXPECT_STREQ(original->GetSourceName(), copy.GetSourceName());
        EXPECT_EQ(8ul, copy.GetWidth());
    }
    EXPECT_EQ(before, native->GetRefCount());
    original->Release();
}

TEST(ZTextureTest, DetailLevelsSetSuffixAndShift)
{
    ResourceTestRig rig;
    EXPECT_STREQ("", TextureManager::DetailSuffix); // cleared by the manager's constructor
    const struct
    {
        unsigned long level;
        const char* suffix;
        int shift;
    } levels[] = {{0, "ul", 0}, {1, "hi", 0}, {2, "me", 1}, {3, "lo", 2}};
    // Levels 0 and 1 differ in suffix only; the shift stays 0 until level 2.
    for (const auto& row : levels) {
        EXPECT_TRUE(TextureManager::SetDetailLevel(row.level));
        EXPECT_STREQ(row.suffix, TextureManager::DetailSuffix);
        EXPECT_EQ(row.shift, TextureManager::DetailShift);
    }
    // A level above the last is accepted and treated as 3, so 7 gives "lo" and a shift of 2.
    EXPECT_TRUE(TextureManager::SetDetailLevel(7));
    EXPECT_STREQ("lo", TextureManager::DetailSuffix);
    EXPECT_EQ(2, TextureManager::DetailShift);
}

TEST(ZTextureTest, DetailFileNameReplacesTheExtension)
{
    ResourceTestRig rig;
    EXPECT_EQ("grass.dds", TextureManager::DetailFileName("grass.dds")); // empty starting suffix
    TextureManager::SetDetailLevel(2);
    // The last four characters are cut, whatever they are, and the suffix and ".dds" are appended:
    // "tex.png" becomes "tex" + "me" + ".dds". A name of exactly four characters leaves an empty
    // stem, and a shorter one gives an empty result.
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"grass.dds", "grassme.dds"},
        {"Anim\\soldier.DDS", "Anim\\soldierme.dds"},
        {"tex.png", "texme.dds"},
        {".dds", "me.dds"},
        {"abc", ""}, // shorter than an extension: no variant
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.file, TextureManager::DetailFileName(c.name)) << c.name;
    EXPECT_EQ("", TextureManager::DetailFileName(nullptr));
}

TEST(ZTextureTest, TheDetailVariantIsPreferredAndTheNameIsTheFallback)
{
    ResourceTestRig rig;
    rig.WriteTexture("tree.dds", 16, 8);
    rig.WriteTexture("treelo.dds", 4, 2);
    rig.WriteTexture("bush.dds", 8, 8);

    // The widths tell which file was read: 4 can only come from treelo.dds and 16 only from
    // tree.dds. The upper-case name also shows that the file is found regardless of case.
    const struct
    {
        unsigned long level;
        const char* name;
        unsigned long width;
    } cases[] = {
        {3, "tree.dds", 4},  // treelo.dds
        {2, "TREE.DDS", 16}, // no treeme.dds: the name itself
        {3, "bush.dds", 8},
    };
    for (const auto& c : cases) {
        TextureManager::SetDetailLevel(c.level);
        // This calls the manager's loader directly, and the reference it returns is given back at
        // the end of the pass.
        auto* texture = static_cast<ZTexture*>(ZTextureManager::GetInstance().LoadObject(c.name));
        ASSERT_NE(nullptr, texture) << c.name;
        EXPECT_STREQ(c.name, texture->GetName()); // never the detail suffix
        EXPECT_EQ(c.width, texture->GetWidth()) << c.name;
        EXPECT_NE(nullptr, texture->GetCustomData());
        texture->Release();
    }
    // The factory itself says nothing about a missing variant (the file layer may report its search).
    for (const std::string& e : rig.Errors())
        EXPECT_EQ(std::string::npos, e.find("Can't find texture")) << e;
}

TEST(ZTextureTest, TexturesAreSharedByName)
{
    ResourceTestRig rig;
    rig.WriteTexture("rock.dds", 8, 8, true);
    ZTexture* first = Load("rock.dds");
    ZTexture* second = Load("ROCK.dds");
    ASSERT_NE(nullptr, first);
    // Names differing only in case give the same object, and the manager counts one texture. The
    // alpha flag comes from the file, which was written with alpha.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first->CheckFlag(ZTexture::FlagAlpha));
    EXPECT_EQ(1ul, ZTextureManager::GetInstance().GetObjectCount());

    ZObject* clone = ZClassFarm::GetInstance().CloneObject(first, nullptr);
    // Cloning a texture hands back the same object with another reference, which is why three
    // releases follow for a single pointer.
    EXPECT_EQ(first, clone);
    clone->Release();
    second->Release();
    first->Release();

    // The manager's reference is the last one: clearing hands the native texture back.
    const size_t released = rig.Driver().GetLog()->Count("ReleaseTexture");
    ZTextureManager::GetInstance().RemoveAllObjects();
    EXPECT_EQ(released + 1, rig.Driver().GetLog()->Count("ReleaseTexture"));
}

TEST(ZTextureTest, MissingAndUnfitNamesGiveNoTexture)
{
    ResourceTestRig rig;
    rig.WriteTexture("ab", 2, 2);
    // Level 2 puts a suffix in play, so the names below pass through the variant step as well as
    // the plain one.
    TextureManager::SetDetailLevel(2);

    EXPECT_EQ(nullptr, Load("nothing.dds"));
    ASSERT_FALSE(rig.Errors().empty());
    const std::string& last = rig.Errors().back();
    EXPECT_EQ(0u, last.find("Can't find texture ")) << last;
    EXPECT_NE(std::string::npos, last.find("Textures/nothing.dds (no such file)")) << last; // path with '/'
    EXPECT_EQ(std::string::npos, last.find('\\')) << last;

    // Shorter than an extension: only the name itself is tried.
    ZTexture* shortName = Load("ab");
    ASSERT_NE(nullptr, shortName);
    EXPECT_EQ(2ul, shortName->GetWidth());
    shortName->Release();
    EXPECT_EQ(nullptr, Load("a"));
    EXPECT_EQ(nullptr, Load(""));

    // With its extension this name has 84 characters. It and the two names leading out of the
    // texture folder, by parent steps or by an absolute path, must give null.
    const std::string tooLong(80, 'x');
    EXPECT_EQ(nullptr, Load((tooLong + ".dds").c_str()));
    EXPECT_EQ(nullptr, Load("..\\..\\secret.dds"));
    EXPECT_EQ(nullptr, Load("/etc/passwd.dds"));

    // Files that are not images, told as damaged with the reason.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } damaged[] = {
        {"broken.dds", "DDS not really", "DDS data shorter than its header"},
        {"cut.dds", ddswriter::MakeSolidDDS(8, 8, 0xFF808080u, false).substr(0, 200), "DDS data truncated"},
    };
    for (const auto& d : damaged) {
        rig.Write("Textures", d.name, d.bytes);
        EXPECT_EQ(nullptr, Load(d.name));
        const std::string& told = rig.Errors().back();
        EXPECT_EQ(0u, told.find("Can't load texture ")) << told;
        EXPECT_NE(std::string::npos, told.find(std::string(d.name) + ": damaged (" + d.reason + ")")) << told;
    }
}

TEST(ZTextureTest, NoRenderDeviceMeansNoTexture)
{
    ResourceTestRig rig;
    rig.WriteTexture("lonely.dds", 4, 4);
    ZRenderDevice* device = ZRenderDriver::RenderDevice;
    // The device pointer is global, so it is saved and put back before the rig is torn down. The
    // check in between is an EXPECT because a failing ASSERT would leave the test before the
    // restore.
    ZRenderDriver::RenderDevice = nullptr;
    EXPECT_EQ(nullptr, ZTextureManager::GetInstance().LoadObject("lonely.dds"));
    ZRenderDriver::RenderDevice = device;
}
} // namespace
