/*
 * Checks the platform file calls against real temporary folders: finding a path whatever its case,
 * replacing a file whole, reading, listing and naming the running program. The tests create files
 * under their exact names, turn the folder's path into engine form and pass it to the ZPlatform
 * calls with backslashes or other casing, then look at the disk directly. Resolved and List wrap
 * the two calls with awkward results, so that a miss can be compared as ordinary text or as an
 * empty list. Each test that touches files has its own TempFolder, so none depends on another's
 * files.
 */
#include "ZFileIO.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::TempFolder;
using fixtures::ToEngine;
using fixtures::WriteBytes;

namespace {
// Gives the on-disk path, or "<missing>" when the resolve fails, so that hits and misses go
// through the same string comparison.
std::string Resolved(const std::string& enginePath)
{
    std::string out;
    return ZPlatformResolve(enginePath.c_str(), out) ? out : std::string("<missing>");
}

// Collects the names in the order the search returns them, with "/" added to folders so that one
// text shows both name and kind.
std::vector<std::string> List(const std::string& pattern)
{
    std::vector<std::string> names;
    ZFindData data{};
    intptr_t handle = ZPlatformFindFirst(pattern.c_str(), &data);
    // Nothing matched, so there is no search to close.
    if (handle == ZFIND_NONE)
        return names;
    // ZPlatformFindFirst has already filled in the first match, so the body must run before
    // ZPlatformFindNext replaces it.
    do
        names.push_back(std::string(data.name) + (data.folder ? "/" : ""));
    while (ZPlatformFindNext(handle, &data));
    ZPlatformFindClose(handle);
    return names;
}
} // namespace

TEST(ZFileIO, ResolvesEngineTextsWithoutRegardToCase)
{
    TempFolder temp;
    WriteBytes(temp / "Data/Textures/RangeDecal.DDS", "x");
    const std::string root = temp.Path().string();
    struct Case
    {
        std::string engine;
        std::string expected; // relative to the temp folder, or "<missing>"
    };
    // Besides casing, the rows cover mixed separators, doubled ones, a "." part and a trailing
    // separator. A miss in the last part and a miss in a folder on the way both fail the whole
    // path.
    const Case cases[] = {
        {"Data\\Textures\\RangeDecal.DDS", "/Data/Textures/RangeDecal.DDS"},
        {"data\\textures\\rangedecal.dds", "/Data/Textures/RangeDecal.DDS"},
        {"DATA/TEXTURES/rangedecal.DDS", "/Data/Textures/RangeDecal.DDS"},
        {"Data\\\\Textures\\.\\RangeDecal.dds", "/Data/Textures/RangeDecal.DDS"},
        {"Data\\Textures\\", "/Data/Textures"},
        {"Data\\Textures\\missing.dds", "<missing>"},
        {"Data\\Nope\\RangeDecal.DDS", "<missing>"},
    };
    for (const Case& c : cases) {
        // The marker for a miss is no path, so the root goes only before real results.
        std::string expected = c.expected == "<missing>" ? c.expected : root + c.expected;
        EXPECT_EQ(Resolved(ToEngine(root + "/") + c.engine), expected) << c.engine;
    }
}

TEST(ZFileIO, PrefersTheExactNameThenTheFirstInByteOrder)
{
    TempFolder temp;
    WriteBytes(temp / "a.txt", "lower");
    WriteBytes(temp / "A.TXT", "upper");
    WriteBytes(temp / "A.txt", "mixed");
    const std::string base = ToEngine(temp.Path().string() + "/");
    EXPECT_EQ(Resolved(base + "a.txt"), (temp / "a.txt").string());
    // The exact name wins even though "A.TXT" comes earlier in byte order.
    EXPECT_EQ(Resolved(base + "A.txt"), (temp / "A.txt").string());
    EXPECT_EQ(Resolved(base + "a.TXT"), (temp / "A.TXT").string()); // "A.TXT" < "A.txt" < "a.txt"
}

TEST(ZFileIO, WritesResolveFoldersAndCreateTheFileAsNamed)
{
    TempFolder temp;
    WriteBytes(temp / "Data/Objects/Rock.lua", "old");
    const std::string base = ToEngine(temp.Path().string() + "/");

    // An existing file keeps its casing: one file, not two differing in case.
    ASSERT_TRUE(ZPlatformWriteFile((base + "data\\objects\\ROCK.LUA").c_str(), "new", 3));
    EXPECT_EQ(ReadBytes(temp / "Data/Objects/Rock.lua"), "new");
    EXPECT_FALSE(std::filesystem::exists(temp / "Data/Objects/ROCK.LUA"));

    // Only the folders take their casing from the disk here; a new file keeps the "Tree.lua" it
    // was asked for.
    ASSERT_TRUE(ZPlatformWriteFile((base + "DATA\\Objects\\Tree.lua").c_str(), "t", 1));
    EXPECT_EQ(ReadBytes(temp / "Data/Objects/Tree.lua"), "t");

    // A missing folder is not created on the way, and a path ending in a separator names no file
    // to write.
    EXPECT_FALSE(ZPlatformWriteFile((base + "Data\\Missing\\x.lua").c_str(), "x", 1));
    EXPECT_FALSE(ZPlatformWriteFile((base + "Data\\Objects\\").c_str(), "x", 1));
    EXPECT_FALSE(ZPlatformWriteFile((base + "Data\\Objects").c_str(), "x", 1)); // a folder is not replaced
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Data/Objects"));
}

TEST(ZFileIO, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempFolder temp;
    WriteBytes(temp / "save.dat", "precious");
    const std::string target = ToEngine((temp / "save.dat").string());
    {
        // 4096 bytes cannot fit under a limit of 1024, so the write fails. The block ends the
        // limit before the later write of the same size, which must succeed.
        fixtures::ScopedFileSizeLimit limit(1024);
        std::string big(4096, 'x');
        EXPECT_FALSE(ZPlatformWriteFile(target.c_str(), big.data(), big.size()));
    }
    EXPECT_EQ(ReadBytes(temp / "save.dat"), "precious");
    EXPECT_EQ(List(temp.EnginePath() + "*").size(), 1u); // the temporary was removed

    std::string fresh(4096, 'y');
    ASSERT_TRUE(ZPlatformWriteFile(target.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(ReadBytes(temp / "save.dat"), fresh);
}

// Three temporaries lie in the folder before the save: two from a killed child, for save.dat and
// other.dat, and one of save.dat under the id of a live process. Only the first may go, so both
// the target's name and the owner's state matter.
TEST(ZFileIO, ASaveRemovesTheTemporaryOfAKilledSaveOfTheSameFile)
{
    TempFolder temp;
    WriteBytes(temp / "save.dat", "old");
    WriteBytes(temp / "other.dat", "other");
    const std::string target = (temp / "save.dat").string();
    const std::string other = (temp / "other.dat").string();

    // A process killed between making its temporary files and renaming them over the targets.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string made;
        // Both temporaries are made but never renamed, which is the state a kill in mid-save
        // leaves behind.
        ZPlatformMakeTempBeside(target, made);
        ZPlatformMakeTempBeside(other, made);
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    // The child must be reaped before the save: until then its process id still exists as a
    // zombie.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // A save in progress in a process that still runs (this test's parent stands in for it).
    const std::string running = (temp / (".save.dat." + std::to_string(::getppid()) + ".Ab12Cd")).string();
    WriteBytes(running, "partial");
    // Two targets, the child's two temporaries and the running one make five.
    ASSERT_EQ(List(temp.EnginePath() + "*").size(), 5u);

    ASSERT_TRUE(ZPlatformWriteFile(ToEngine(target).c_str(), "new", 3));
    EXPECT_EQ(ReadBytes(temp / "save.dat"), "new");
    const std::vector<std::string> names = List(temp.EnginePath() + "*");
    ASSERT_EQ(names.size(), 4u); // only the dead save's temporary of save.dat is gone
    EXPECT_TRUE(std::filesystem::exists(running));
    // "." sorts before letters and ".o" before ".s", so the leftover of other.dat comes first;
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(names[0].rfind(".other.dat.", 0), 0u) << names[0];
}

TEST(ZFileIO, LengthAndReadOfFilesOnly)
{
    TempFolder temp;
    WriteBytes(temp / "Ten.bin", "0123456789");
    std::filesystem::create_directories(temp / "Folder");
    const std::string base = temp.EnginePath();
    EXPECT_EQ(ZPlatformFileLength((base + "ten.BIN").c_str()), 10);
    // A folder gives -1 just as a missing name does, which keeps both apart from an empty file's
    // length of 0.
    EXPECT_EQ(ZPlatformFileLength((base + "folder").c_str()), -1);
    EXPECT_EQ(ZPlatformFileLength((base + "none").c_str()), -1);
    char buffer[16] = {};
    EXPECT_EQ(ZPlatformReadFile((base + "TEN.bin").c_str(), buffer, 4), 4);
    // The buffer began as zeros and only 4 bytes were read, so the text is terminated.
    EXPECT_EQ(std::string(buffer), "0123");
    // Room for 16 bytes but a file of 10: the result is the count read, not the count asked for.
    EXPECT_EQ(ZPlatformReadFile((base + "ten.bin").c_str(), buffer, sizeof buffer), 10);
}

TEST(ZFileIO, FindListsMatchingNamesInByteOrder)
{
    TempFolder temp;
    WriteBytes(temp / "b.txt", "");
    WriteBytes(temp / "a.TXT", "");
    WriteBytes(temp / "Plugin.zp", "");
    WriteBytes(temp / "noext", "");
    std::filesystem::create_directories(temp / "Sub");
    const std::string base = temp.EnginePath();
    // "*.*" also takes names without a dot, such as "noext" and "Sub". Capitals come before small
    // letters in byte order, so "Sub/" precedes "a.TXT".
    EXPECT_EQ(List(base + "*.*"), (std::vector<std::string>{"Plugin.zp", "Sub/", "a.TXT", "b.txt", "noext"}));
    EXPECT_EQ(List(base + "*.txt"), (std::vector<std::string>{"a.TXT", "b.txt"}));
    EXPECT_EQ(List(base + "*.ZP"), (std::vector<std::string>{"Plugin.zp"}));
    EXPECT_TRUE(List(base + "*.none").empty());
    EXPECT_TRUE(List(base + "missing\\*.*").empty());
    // An empty folder lists nothing, not even "." or "..".
    EXPECT_EQ(List(ToEngine(temp.Path().string()) + "\\SUB\\*.*").size(), 0u);
}

TEST(ZFileIO, ProgramPathIsThisTestProgram)
{
    char path[4096];
    ASSERT_TRUE(ZPlatformProgramPath(path, sizeof path));
    EXPECT_EQ(std::filesystem::path(path).filename(), "ZFileIOTest");
    // Four bytes cannot hold the path, and the call must fail rather than give a cut one.
    char tiny[4];
    EXPECT_FALSE(ZPlatformProgramPath(tiny, sizeof tiny));
}
