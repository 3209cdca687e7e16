/*
 * Checks the file system that looks up names in an ordered list of paths, each of them a folder or
 * a zip archive tagged with a kind. An open tries the paths in the order they were added, can be
 * narrowed to one kind and ignores case. Writing through an archive path changes the archive, and
 * a separate walk lists the names under one kind. Root, path list and walk position belong to a
 * process-wide singleton, so the fixture deletes it before and after each test and sets the root
 * first.
 */
#include "core/ZFile.h"
#include "core/ZFileSystem.h"

#include "support/FileFixtures.h"
#include "ZFileIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::RunIn;
using fixtures::TempFolder;
using fixtures::ToEngine;
using fixtures::WriteBytes;

namespace {
// The path is cut in place, so the text is copied into a writable buffer first. The buffer takes
// 255 characters, which the inputs here fit.
std::string Cut(const char* program)
{
    char text[256];
    std::strcpy(text, program);
    ZFileSystem::CutProgramPath(text);
    return text;
}

// The walk position is kept inside the file system and not in a handle, so just one walk can run
// at a time. The names are copied as they come.
std::vector<std::string> Walk(ZFileSystem& fs, ZTFILESYSPATH kind)
{
    std::vector<std::string> names;
    for (const char* name = fs.GetFirstFileName(kind); name; name = fs.GetNextFileName())
        names.push_back(name);
    return names;
}

// Runs the zip program inside the folder, so that entry names are relative to it; an archive name
// with "../" lands beside the folder.
void Zip(const std::filesystem::path& folder, const std::string& archive, const std::string& files)
{
    std::string out;
    ASSERT_EQ(RunIn(folder, "zip -q -r " + archive + " " + files, &out), 0) << out;
}

// A file system over a temporary root; the instance is the process-wide singleton.
class ZFileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ZFileSystem::DeleteInstance();
        // The root is set before the instance is fetched, so that its ZFSP_ROOT path is the
        // temporary folder.
        ASSERT_TRUE(ZFileSystem::SetRoot(m_Root.Path().string().c_str()));
        m_Fs = ZFileSystem::GetInstancePtr();
        ASSERT_NE(m_Fs, nullptr);
    }
    // Runs before the members are destroyed, so the file system is gone before its temporary
    // folder.
    void TearDown() override { ZFileSystem::DeleteInstance(); }

    std::string Read(const char* name, ZTFILESYSPATH filter = ZFSP_ASGIVEN)
    {
        // The file is handed back to the file system that created it, also when the open fails and
        // the function returns early.
        std::unique_ptr<ZFile, void (*)(ZFile*)> file(m_Fs->Create(),
                                                      [](ZFile* f) { ZFileSystem::GetInstance().Destroy(f); });
        file->SetPathFilter(filter);
        if (!file->Open(name, ZFM_READ))
            return "<none>";
        // Copies the data as zero-terminated text, and does so before Close, after which the
        // pointer is not used.
        std::string text(static_cast<const char*>(file->GetDataPtr()));
        file->Close();
        return text;
    }

    TempFolder m_Root;
    ZFileSystem* m_Fs = nullptr;
};
} // namespace

TEST(ZFileSystemRoot, IsTwoFoldersAboveTheProgramsFolder)
{
    // Cuts behind the third separator from the end: those before Game.exe, ELN and Bin are
    // counted, and the last one found is kept.
    EXPECT_EQ(Cut("C:\\Games\\Title\\Bin\\ELN\\Game.exe"), "C:\\Games\\Title\\");
    EXPECT_EQ(Cut("/x/Root/Bin/ELN/Game"), "/x/Root/");
    // Both slash kinds count as separators, even mixed in one path, and they are not converted.
    EXPECT_EQ(Cut("/x\\Root/Bin\\ELN/Game"), "/x\\Root/");
    EXPECT_EQ(Cut("C:\\a"), "C:\\a");                   // 4 characters: left whole
    EXPECT_EQ(Cut("Bin\\ELN\\Game"), "Bin\\ELN\\Game"); // fewer than three separators

    char program[256];
    ASSERT_TRUE(ZPlatformProgramPath(program, sizeof program));
    // Compares the default root, so it has to come before the SetRoot calls below replace it.
    EXPECT_EQ(std::string(ZFileSystem::Root()), Cut(program));

    EXPECT_FALSE(ZFileSystem::SetRoot(""));
    EXPECT_FALSE(ZFileSystem::SetRoot(std::string(300, 'r').c_str()));
    ASSERT_TRUE(ZFileSystem::SetRoot("/some/root"));
    // A missing final separator is added in the style of the path: a slash here, a backslash for
    // the path below.
    EXPECT_STREQ(ZFileSystem::Root(), "/some/root/");
    ASSERT_TRUE(ZFileSystem::SetRoot("C:\\Games\\Title"));
    EXPECT_STREQ(ZFileSystem::Root(), "C:\\Games\\Title\\");
}

TEST_F(ZFileSystemTest, StartsWithTheGivenAndTheRootPaths)
{
    ASSERT_EQ(m_Fs->GetNumberOfPaths(), 2u);
    EXPECT_STREQ(m_Fs->GetPath(ZFSP_ASGIVEN)->GetPath(), "");
    EXPECT_EQ(m_Fs->GetPathIndexed(0), m_Fs->GetPath(ZFSP_ASGIVEN));
    EXPECT_EQ(std::string(m_Fs->GetPath(ZFSP_ROOT)->GetPath()), m_Root.EnginePath());
    EXPECT_EQ(m_Fs->GetPathIndexed(1)->GetKind(), ZFSP_ROOT);
    // An index outside the list, negative or too high, gives null, as does a kind without a path.
    EXPECT_EQ(m_Fs->GetPathIndexed(2), nullptr);
    EXPECT_EQ(m_Fs->GetPathIndexed(-1), nullptr);
    EXPECT_EQ(m_Fs->GetPath(ZFSP_TEXTURES), nullptr);
    EXPECT_EQ(&ZFileSystem::GetInstance(), m_Fs);
}

TEST_F(ZFileSystemTest, AddsDuplicatesAndRemovesWithoutRegardToCase)
{
    m_Fs->AddPath(ZFileSystem::Root(), "Data/Meshes", ZFSP_MESHES);
    m_Fs->AddPath(ZFileSystem::Root(), "Data/Meshes", ZFSP_MESHES);
    m_Fs->AddPath(nullptr, ZFSP_MESHES);
    m_Fs->AddPath(ZFileSystem::Root(), nullptr, ZFSP_MESHES);
    m_Fs->AddPath("", ZFSP_TEXTURES); // kept, with an empty text
    // The two starting paths, the mesh path twice and the empty texture path make 5: duplicates
    // are kept, and calls with a null part add nothing.
    ASSERT_EQ(m_Fs->GetNumberOfPaths(), 5u);
    std::string meshes = m_Root.EnginePath() + "Data\\Meshes\\";
    EXPECT_EQ(std::string(m_Fs->GetPath(ZFSP_MESHES)->GetPath()), meshes);

    std::string upper = meshes;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_Fs->RemovePath(upper.c_str());
    // One call removes both copies, taking 5 down to 3, and the texture path moves up from index 4
    // to 2.
    EXPECT_EQ(m_Fs->GetNumberOfPaths(), 3u);
    EXPECT_EQ(m_Fs->GetPath(ZFSP_MESHES), nullptr);
    EXPECT_EQ(m_Fs->GetPathIndexed(2)->GetKind(), ZFSP_TEXTURES);
    m_Fs->RemovePaths();
    // Clearing the list also takes the two paths the file system started with.
    EXPECT_EQ(m_Fs->GetNumberOfPaths(), 0u);
}

TEST_F(ZFileSystemTest, FindsFilesInPathOrderThroughFoldersAndArchives)
{
    WriteBytes(m_Root / "First/Tank.lua", "first");
    WriteBytes(m_Root / "Second/Tank.lua", "second");
    WriteBytes(m_Root / "Second/Units/Heavy/Tank2.lua", "deep");
    WriteBytes(m_Root / "Second/Zip.lua", "folder copy");
    WriteBytes(m_Root / "pack/tank.lua", "zipped");
    WriteBytes(m_Root / "pack/Zip.LUA", "zipped only");
    WriteBytes(m_Root / "Other/Other.lua", "other kind");
    // The pack folder is never added as a path, so its files can be reached just through the
    // archive.
    Zip(m_Root / "pack", "../Data.zfa", "tank.lua Zip.LUA");

    m_Fs->AddPath(ZFileSystem::Root(), "First", ZFSP_ENTITIES);
    m_Fs->AddPath(ZFileSystem::Root(), "data.zfa", ZFSP_ENTITIES); // "Data.zfa" on disk
    m_Fs->AddPath(ZFileSystem::Root(), "SECOND", ZFSP_ENTITIES);   // "Second" on disk
    m_Fs->AddPath(ZFileSystem::Root(), "Other", ZFSP_LEVELS);

    EXPECT_EQ(Read("TANK.LUA"), "first");      // the first folder shadows the archive
    EXPECT_EQ(Read("zip.lua"), "zipped only"); // the archive shadows the later folder
    EXPECT_EQ(Read("Units\\heavy\\TANK2.lua"), "deep");
    EXPECT_EQ(Read("units/Heavy/tank2.LUA"), "deep");
    // With the default filter, ZFSP_ASGIVEN, paths of other kinds are searched too, so this finds
    // the level file.
    EXPECT_EQ(Read("other.lua"), "other kind");
    EXPECT_EQ(Read("other.lua", ZFSP_ENTITIES), "<none>"); // the filter keeps other kinds out
    EXPECT_EQ(Read("Tank.lua", ZFSP_LEVELS), "<none>");

    // A folder is stored with a closing separator and an archive without one, so the texts to
    // remove differ in that.
    m_Fs->RemovePath((m_Root.EnginePath() + "First\\").c_str());
    EXPECT_EQ(Read("tank.lua"), "zipped");
    m_Fs->RemovePath((m_Root.EnginePath() + "data.zfa").c_str());
    EXPECT_EQ(Read("tank.lua"), "second");
    EXPECT_EQ(Read("zip.lua"), "folder copy");

    std::unique_ptr<ZFile> file(m_Fs->Create());
    file->SetPathFilter(ZFSP_ENTITIES);
    EXPECT_EQ(file->Length("TANK.lua"), 6u);
    char buffer[16] = {};
    // Loads at most the given 3 bytes of "second" and returns the number read. No terminator is
    // counted on: the buffer was zeroed beforehand.
    EXPECT_EQ(file->Load("tank.lua", buffer, 3), 3u);
    EXPECT_STREQ(buffer, "sec");
    EXPECT_EQ(file->Load("tank.lua", nullptr, 3), 0u);
}

TEST_F(ZFileSystemTest, SetPathPicksTheFirstPathOfAKind)
{
    m_Fs->AddPath(ZFileSystem::Root(), "Objects", ZFSP_ENTITIES);
    m_Fs->AddPath(ZFileSystem::Root(), "Later", ZFSP_ENTITIES);
    std::unique_ptr<ZFile> file(m_Fs->Create());
    file->SetPath(ZFSP_ENTITIES);
    // With two paths of the same kind, the one added first is chosen.
    EXPECT_EQ(std::string(file->GetPath()), m_Root.EnginePath() + "Objects\\");
    EXPECT_EQ(file->GetKind(), ZFSP_ENTITIES);
    file->SetPath(ZFSP_TEXTURES); // no such path: unchanged
    EXPECT_EQ(std::string(file->GetPath()), m_Root.EnginePath() + "Objects\\");
    file->SetPath(ZFSP_ASGIVEN);
    EXPECT_STREQ(file->GetPath(), "");

    ZFile loose; // without a file system the path becomes empty
    loose.SetPath("Somewhere", ZFSP_MESHES);
    loose.SetPath(ZFSP_TEXTURES);
    EXPECT_STREQ(loose.GetPath(), "");
    EXPECT_EQ(loose.GetKind(), ZFSP_TEXTURES);
}

TEST_F(ZFileSystemTest, WritingIntoAnArchivePathAddsTheEntry)
{
    WriteBytes(m_Root / "pack/Old.lua", "old = 1\n");
    WriteBytes(m_Root / "pack/Other.lua", "other = 1\n");
    Zip(m_Root / "pack", "../Objects.zfa", "Old.lua Other.lua");
    m_Fs->AddPath(ZFileSystem::Root(), "Objects.zfa", ZFSP_ENTITIES);

    ZFile* file = m_Fs->Create();
    file->SetPath(ZFSP_ENTITIES);
    ASSERT_TRUE(file->IsArchive());
    ASSERT_TRUE(file->Open("New.lua", ZFM_WRITE));
    file->WriteF("new = %d\n", 2);
    file->Close();
    // The result is asked for after Close, when the entry has been written to the archive.
    EXPECT_TRUE(file->LastSaveSucceeded());
    ASSERT_TRUE(file->Open("old.lua", ZFM_WRITE));
    file->WriteS("old = 3\n");
    file->Close();
    m_Fs->Destroy(file);
    m_Fs->Destroy(nullptr);

    std::string listing;
    ASSERT_EQ(RunIn(m_Root.Path(), "unzip -Z1 Objects.zfa", &listing), 0);
    // The archive starts as Old, Other. New.lua is appended, then writing old.lua drops Old.lua
    // despite the different case and appends the new entry under the new spelling: Other, New,
    // old.
    EXPECT_EQ(listing, "Other.lua\nNew.lua\nold.lua\n");
    EXPECT_EQ(Read("NEW.LUA", ZFSP_ENTITIES), "new = 2\n");
    EXPECT_EQ(Read("Old.lua", ZFSP_ENTITIES), "old = 3\n");
    EXPECT_EQ(Read("other.lua", ZFSP_ENTITIES), "other = 1\n");
}

TEST_F(ZFileSystemTest, WalksFoldersDepthFirstAndArchivesInDirectoryOrder)
{
    WriteBytes(m_Root / "A/a.txt", "");
    WriteBytes(m_Root / "A/sub/b.txt", "");
    WriteBytes(m_Root / "A/sub/deeper/c.txt", "");
    // Folders whose names begin with a dot are passed over: neither this file nor the one in
    // .hidden is expected below.
    WriteBytes(m_Root / "A/.svn/entries", "");
    WriteBytes(m_Root / "A/.hidden/x.txt", "");
    // The file is written just to get its folder made, then removed, which leaves an empty folder
    // that must add no name to the walk.
    WriteBytes(m_Root / "A/empty/.keep", "");
    std::filesystem::remove(m_Root / "A/empty/.keep");
    WriteBytes(m_Root / "B/z.txt", "");
    WriteBytes(m_Root / "pack/Meshes/Tank.mvo", "");
    WriteBytes(m_Root / "pack/Readme.TXT", "");
    // The order of the arguments sets the order of the archive's entries, which the walk follows;
    // zip also stores an entry for the Meshes folder itself.
    Zip(m_Root / "pack", "../Pack.zfa", "Readme.TXT Meshes");

    m_Fs->AddPath(ZFileSystem::Root(), "A", ZFSP_LEVELS);
    m_Fs->AddPath(ZFileSystem::Root(), "Pack.zfa", ZFSP_LEVELS);
    m_Fs->AddPath(ZFileSystem::Root(), "Missing", ZFSP_LEVELS);
    m_Fs->AddPath(ZFileSystem::Root(), "B", ZFSP_LEVELS);
    m_Fs->AddPath(ZFileSystem::Root(), "B", ZFSP_MOVIES);

    // Names in folders are joined with backslashes, while archive entries keep their own slashes.
    // The missing folder between Pack.zfa and B does not end the walk, so z.txt still follows.
    EXPECT_EQ(Walk(*m_Fs, ZFSP_LEVELS),
              (std::vector<std::string>{"a.txt", "sub\\b.txt", "sub\\deeper\\c.txt", "Readme.TXT", "Meshes/",
                                        "Meshes/Tank.mvo", "z.txt"}));
    EXPECT_EQ(Walk(*m_Fs, ZFSP_MOVIES), std::vector<std::string>{"z.txt"});
    EXPECT_TRUE(Walk(*m_Fs, ZFSP_VOICE).empty());
    EXPECT_EQ(m_Fs->GetNextFileName(), nullptr);

    // Closing in the middle ends the walk.
    ASSERT_NE(m_Fs->GetFirstFileName(ZFSP_LEVELS), nullptr);
    m_Fs->CloseFileFind();
    EXPECT_EQ(m_Fs->GetNextFileName(), nullptr);
}

TEST_F(ZFileSystemTest, WalkStopsAtSixtyFourOpenLevels)
{
    std::string deep;
    // Builds a chain of 64 nested folders below W, with a file in each of the two deepest.
    for (int level = 1; level <= 64; ++level) {
        deep += "d/";
        if (level == 63 || level == 64)
            WriteBytes(m_Root / ("W/" + deep + "at" + std::to_string(level) + ".txt"), "");
    }
    m_Fs->AddPath(ZFileSystem::Root(), "W", ZFSP_LEVELS);
    std::vector<std::string> names = Walk(*m_Fs, ZFSP_LEVELS);
    // W is the first open level and the 63rd d the 64th, so at63.txt is found. The file at64.txt
    // would need a 65th level and is left out without ending in an error.
    ASSERT_EQ(names.size(), 1u);
    std::string expected;
    for (int level = 1; level <= 63; ++level)
        expected += "d\\";
    EXPECT_EQ(names[0], expected + "at63.txt");
}
