/*
 * Tests ZTPath's path rules and ZFile's buffered reading, writing, chunk scanning and saving
 * against real files in temporary folders. A ZFile opened for writing collects its bytes in
 * memory, and Close puts them on disk, so save results are checked after Close. Tests that expect
 * an error report create an ErrorCapture before the failing call; it hooks ZLog's global observer
 * and error log and gathers the messages in s_errors. Tests of pure buffer behaviour open a file
 * in write mode and look at it through Contents, without closing it themselves.
 */
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZTPath.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::TempFolder;
using fixtures::ToEngine;
using fixtures::WriteBytes;

namespace {
// Shared by all captures because the observer is a plain function without a context pointer.
std::vector<std::string> s_errors;
void Record(const ZLog&, const char* message)
{
    s_errors.push_back(message);
}

// Routes error reports to a list for the test's duration.
class ErrorCapture
{
public:
    // Members initialise in declaration order: the folder exists before SetRoot names it, and the
    // root is set before the log opens its file.
    ErrorCapture()
        : m_Rooted(ZFileSystem::SetRoot(m_Root.Path().string().c_str()))
        , m_Log("errors.log", "ELN error log\n")
    {
        // The list outlives each capture, so messages from an earlier test must go before this one
        // counts.
        s_errors.clear();
        ZLog::SetErrorLog(&m_Log);
        ZLog::SetObserver(Record);
    }
    // Both global hooks are cleared before m_Log is destroyed; otherwise ZLog would keep a pointer
    // to a dead log.
    ~ErrorCapture()
    {
        ZLog::SetObserver(nullptr);
        ZLog::SetErrorLog(nullptr);
    }
    bool Saw(const std::string& text) const
    {
        for (const std::string& message : s_errors)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    TempFolder m_Root; // the error log's own file goes here
    bool m_Rooted;
    ZLog m_Log;
};

// Reads through the file's own Read until it returns 0, then puts the position back, so a test can
// look at the contents between two writes. It needs an open file.
std::string Contents(ZFile& file)
{
    long position = file.Tell();
    file.Seek(0, ZFS_SET);
    std::string all;
    char block[256];
    while (unsigned long got = file.Read(block, sizeof block))
        all.append(block, got);
    file.Seek(position, ZFS_SET);
    return all;
}

// Builds the 8-byte chunk header: four id bytes, then the length with its lowest byte first, so 5
// becomes 05 00 00 00. Exactly four id characters are taken, so id must hold at least that many.
std::string Header(const char id[4], uint32_t length)
{
    std::string header(id, 4);
    for (int i = 0; i < 4; ++i)
        header += static_cast<char>((length >> (8 * i)) & 0xFF);
    return header;
}

// A file in write mode holding bytes, positioned at 0 (chunk scans work in write mode too).
void Fill(ZFile& file, const std::string& bytes)
{
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(file.Open("buffer", ZFM_WRITE));
    ASSERT_EQ(file.Write(bytes.data(), static_cast<long>(bytes.size())), bytes.size());
    file.Seek(0, ZFS_SET);
}
} // namespace

TEST(ZTPath, SetPathTurnsSeparatorsAndTellsArchives)
{
    struct Case
    {
        const char* in;
        bool result;
        const char* path;
        bool archive;
    };
    // A path without ".zfa" is a folder and gains a closing separator unless it has one; an
    // archive path gets none. Empty input is refused.
    const Case cases[] = {
        {"Data/Meshes", true, "Data\\Meshes\\", false},
        {"Data\\Meshes\\", true, "Data\\Meshes\\", false},
        {"Data/pack.zfa", true, "Data\\pack.zfa", true},
        {"Data/pack.zfa.old", true, "Data\\pack.zfa.old", true}, // ".zfa" anywhere
        {"Data/pack.ZFA", true, "Data\\pack.ZFA\\", false},      // case-sensitive
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        ZTPath path;
        EXPECT_EQ(path.SetPath(c.in, ZFSP_MESHES), c.result) << c.in;
        EXPECT_STREQ(path.GetPath(), c.path) << c.in;
        EXPECT_EQ(path.IsArchive(), c.archive) << c.in;
        EXPECT_EQ(path.GetKind(), ZFSP_MESHES);
    }
}

TEST(ZTPath, FolderAndRest)
{
    // The first text is always a folder, so a separator is added or kept after it; the second
    // follows the one-text rules. An empty second text leaves just the folder, but both empty is
    // refused.
    ZTPath path("C:/Games/Root", "Data/Meshes", ZFSP_MESHES);
    EXPECT_STREQ(path.GetPath(), "C:\\Games\\Root\\Data\\Meshes\\");
    EXPECT_TRUE(path.SetPath("/x/Root/", "Data/pack.zfa", ZFSP_TEXTURES));
    EXPECT_STREQ(path.GetPath(), "\\x\\Root\\Data\\pack.zfa");
    EXPECT_TRUE(path.IsArchive());
    EXPECT_TRUE(path.SetPath("/x/Root/", "", ZFSP_ROOT));
    EXPECT_STREQ(path.GetPath(), "\\x\\Root\\");
    EXPECT_FALSE(path.IsArchive());
    EXPECT_FALSE(path.SetPath("", "", ZFSP_ROOT));
}

TEST(ZTPath, OverlongTextsAreRefusedNotCut)
{
    ZTPath path;
    std::string fits(254, 'a'); // plus the appended separator: 255 characters
    EXPECT_TRUE(path.SetPath(fits.c_str(), ZFSP_ROOT));
    EXPECT_EQ(std::strlen(path.GetPath()), 255u);
    std::string tooLong(255, 'a');
    // 255 characters and the separator make 256, one too many. The refusal also clears the path
    // that the previous call had set.
    EXPECT_FALSE(path.SetPath(tooLong.c_str(), ZFSP_ROOT));
    EXPECT_STREQ(path.GetPath(), "");
    EXPECT_FALSE(path.SetPath(fits.c_str(), "more", ZFSP_ROOT));
    EXPECT_STREQ(path.GetPath(), "");
}

TEST(ZTPath, AssignmentCopiesTheTextWithKindZero)
{
    ZTPath source("Data/pack.zfa", ZFSP_TEXTURES);
    ZTPath target("Other", ZFSP_MESHES);
    target = source;
    EXPECT_STREQ(target.GetPath(), "Data\\pack.zfa");
    EXPECT_TRUE(target.IsArchive());
    // Neither the source's kind nor the target's earlier one survives the assignment.
    EXPECT_EQ(target.GetKind(), ZFSP_ASGIVEN);
    ZFile file;
    file.SetPath("Data/Meshes", ZFSP_MESHES);
    target = file;
    EXPECT_STREQ(target.GetPath(), "Data\\Meshes\\");
    EXPECT_EQ(target.GetKind(), ZFSP_ASGIVEN);
}

TEST(ZFile, OpensAFileFromItsOwnPathWithAZeroAfterTheData)
{
    TempFolder temp;
    WriteBytes(temp / "Ten.bin", "0123456789");
    ZFile file;
    file.SetPath(temp.EnginePath().c_str(), ZFSP_ASGIVEN);
    // The file is Ten.bin on disk; each call spells it differently to show that case doesn't
    // matter in the lookup.
    EXPECT_EQ(file.Length("ten.BIN"), 10u);
    ASSERT_TRUE(file.Open("TEN.bin", ZFM_READ));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Length(), 0u); // an open file does not search
    const char* data = static_cast<const char*>(file.GetDataPtr());
    EXPECT_EQ(std::string(data), "0123456789");
    EXPECT_EQ(data[10], '\0');
    EXPECT_FALSE(file.Eof());
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(file.Read(buffer, -1), 0u);
    // Only 6 of the 10 bytes remain after the first read, so the request for 100 is cut to them
    // and stays inside the 16-byte buffer.
    EXPECT_EQ(file.Read(buffer, 100), 6u);
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Write("x", 1), 0u); // read mode
    file.Close();
    EXPECT_EQ(file.GetDataPtr(), nullptr);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(buffer, 4), 0u);

    ErrorCapture errors;
    EXPECT_FALSE(file.Open("missing.bin", ZFM_READ));
    EXPECT_TRUE(errors.Saw("Can't find file"));
    // A mode outside the enumeration is refused even though the file exists.
    EXPECT_FALSE(file.Open("ten.bin", static_cast<ZTFILEMODE>(7)));
    WriteBytes(temp / "empty.bin", "");
    EXPECT_FALSE(file.Open("empty.bin", ZFM_READ));
}

TEST(ZFile, WriteGrowsTheBufferAndSeekClamps)
{
    ZFile file;
    ASSERT_TRUE(file.Open("x", ZFM_WRITE));
    EXPECT_EQ(file.Write("abc", 3), 3u);
    EXPECT_EQ(file.Capacity(), 6); // length 0 <= 3: 0 + 2 * 3
    EXPECT_EQ(file.Write("defg", 4), 4u);
    // Seven bytes don't fit in 6, so the buffer grows to the old length 3 plus twice the new 4,
    // which is 11.
    EXPECT_EQ(file.Capacity(), 3 + 2 * 4);
    EXPECT_EQ(Contents(file), "abcdefg");

    file.Seek(2, ZFS_SET);
    file.Seek(-5, ZFS_CURRENT);
    EXPECT_EQ(file.Tell(), 0);
    file.Seek(100, ZFS_SET);
    EXPECT_EQ(file.Tell(), 7);
    // Position 7 plus this offset would overflow a signed 64-bit long, so the clamp can't depend
    // on forming the sum first.
    file.Seek(0x7FFFFFFFFFFFFFFFL, ZFS_CURRENT);
    EXPECT_EQ(file.Tell(), 7);
    file.Seek(-0x7FFFFFFFFFFFFFFFL, ZFS_CURRENT);
    EXPECT_EQ(file.Tell(), 0);
    file.Seek(3, static_cast<ZTFILESEEK>(9)); // unknown origin: unchanged
    EXPECT_EQ(file.Tell(), 0);

    file.Seek(5, ZFS_SET);
    // Position 5 plus 3 is 8, one past the old length of 7, so the length becomes 8.
    EXPECT_EQ(file.Write("XYZ", 3), 3u); // overwrites two bytes, adds one
    EXPECT_EQ(Contents(file), "abcdeXYZ");
    EXPECT_EQ(file.Write("", 0), 0u);
    EXPECT_EQ(file.Write("neg", -3), 0u);
    EXPECT_FALSE(file.Eof()); // never at the end in write mode

    // Writing the buffer into itself stays correct while the buffer moves.
    file.Seek(8, ZFS_SET);
    // The source pointer is taken before the call. If growing released the old block before
    // copying from it, the second half would be read from freed memory.
    EXPECT_EQ(file.Write(file.GetDataPtr(), 8), 8u);
    EXPECT_EQ(Contents(file), "abcdeXYZabcdeXYZ");
}

TEST(ZFile, WriteFKeepsLongTextsWhole)
{
    ZFile file;
    ASSERT_TRUE(file.Open("x", ZFM_WRITE));
    std::string name(600, 'n');
    // The text comes to 620 characters: 13 before the name, 600 in it and 7 after. The returned
    // count leaves out the terminating zero.
    unsigned long written = file.WriteF("Z_AddEntity(\"%s\", %d)\n", name.c_str(), 42);
    std::string expected = "Z_AddEntity(\"" + name + "\", 42)\n";
    EXPECT_EQ(written, expected.size());
    EXPECT_EQ(Contents(file), expected);
    EXPECT_EQ(file.WriteS("tail"), 4u);
    EXPECT_EQ(Contents(file), expected + "tail");
    ZFile closed;
    EXPECT_EQ(closed.WriteF("%d", 1), 0u);
}

TEST(ZFile, ChunksRoundTrip)
{
    TempFolder temp;
    ZFile file;
    file.SetPath(temp.EnginePath().c_str(), ZFSP_ASGIVEN);
    EXPECT_FALSE(file.StartChunk("ABCD")); // closed
    ASSERT_TRUE(file.Open("map.ter", ZFM_WRITE));
    EXPECT_FALSE(file.EndChunk()); // no chunk started
    ASSERT_TRUE(file.StartChunk("ABCD"));
    // StartChunk is given no length, so the header's length field can only be settled once
    // EndChunk knows how much was written.
    EXPECT_EQ(file.Write("hello", 5), 5u);
    ASSERT_TRUE(file.EndChunk());
    // Stored lowest byte first, the number gives 54 49 4C 45, the letters T, I, L, E in file
    // order.
    ASSERT_TRUE(file.StartChunk(0x454C4954u)); // "TILE" as a number
    EXPECT_EQ(file.Write("\x01\x02", 2), 2u);
    ASSERT_TRUE(file.EndChunk());
    ASSERT_TRUE(file.StartChunk("NO")); // a short id is padded with zeros
    ASSERT_TRUE(file.EndChunk());
    file.Close();
    ASSERT_TRUE(file.LastSaveSucceeded());

    // Explicit sizes keep the embedded zeros, which would otherwise end the literals. ABCD takes
    // bytes 0 to 12, TILE 13 to 22 and NO 23 to 30.
    const std::string expected = "ABCD" + std::string("\x05\0\0\0", 4) + "hello" + "TILE" +
                                 std::string("\x02\0\0\0", 4) + "\x01\x02" + std::string("NO\0\0\0\0\0\0", 8);
    EXPECT_EQ(ReadBytes(temp / "map.ter"), expected);

    ASSERT_TRUE(file.Open("map.ter", ZFM_READ));
    ASSERT_TRUE(file.FindChunk("ABCD", 0));
    EXPECT_EQ(file.ChunkLength(), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(file.GetChunkPtr()), 5), "hello");
    ASSERT_TRUE(file.FindChunk(0x454C4954u, 0));
    EXPECT_EQ(file.ChunkLength(), 2);
    char data[2];
    EXPECT_EQ(file.LoadChunk(data, 2), 2u);
    EXPECT_EQ(std::string(data, 2), "\x01\x02");
    // "ABCD" lies behind the position: found by the second scan from start.
    ASSERT_TRUE(file.FindChunk("ABCD", 0));
    // A found chunk leaves the position on its data, just past the 8-byte header.
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_TRUE(file.FindChunk("NO", 0));
    EXPECT_EQ(file.ChunkLength(), 0);
    // Ids are compared over all four bytes, so the stored NO with two zeros doesn't match NONE.
    EXPECT_FALSE(file.FindChunk("NONE", 0));
    EXPECT_EQ(file.ChunkLength(), 0);
    // A start offset skips leading bytes.
    EXPECT_FALSE(file.FindChunk("ABCD", 13));
    // Offset 13 is where TILE's header begins. The second scan restarts at this offset and not at
    // 0, which is why ABCD wasn't found above.
    EXPECT_TRUE(file.FindChunk("TILE", 13));
    file.Close();
    EXPECT_FALSE(file.FindChunk("ABCD", 0));
    EXPECT_EQ(file.ChunkLength(), 0);
    EXPECT_EQ(file.GetChunkPtr(), nullptr);
}

TEST(ZFile, HostileChunkLengthsAreRefused)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* id;
    };
    // Each length tries to lead the scan astray. 0xFFFFFFF8 is -8 as a signed number, which
    // cancels the 8-byte header step and would visit the same header forever. A length of 100
    // points to byte 108 of a 16-byte file. In the last case, reading just "WA" over the previous
    // header would leave its "NT" and length 2 in place; searching for NONE makes the scan pass
    // the real WANT and reach that tail.
    const Case cases[] = {
        {"length that points back at its own header", Header("SKIP", 0xFFFFFFF8u) + Header("WANT", 0), "WANT"},
        {"negative as a signed length", Header("SKIP", 0x80000000u) + Header("WANT", 0), "WANT"},
        {"length past the end", Header("SKIP", 100) + Header("WANT", 0), "WANT"},
        {"matching chunk longer than the file", Header("WANT", 9) + "abc", "WANT"},
        {"tail shorter than a header", Header("SKIP", 0) + "WANT", "WANT"},
        {"tail with stale header bytes", Header("WANT", 2) + "ab" + "WA", "NONE"},
    };
    ErrorCapture errors;
    for (const Case& c : cases) {
        ZFile file;
        Fill(file, c.bytes);
        EXPECT_FALSE(file.FindChunk(c.id, 0)) << c.what;
        EXPECT_EQ(file.ChunkLength(), 0) << c.what;
        EXPECT_LE(file.Tell(), static_cast<long>(c.bytes.size())) << c.what;
    }
    EXPECT_TRUE(errors.Saw("Bad chunk length"));

    // A chunk behind a zero-length one is still found.
    ZFile file;
    // ZERO's length adds nothing, so the scan moves on by the header alone, to WANT at byte 8.
    Fill(file, Header("ZERO", 0) + Header("WANT", 1) + "x");
    EXPECT_TRUE(file.FindChunk("WANT", 0));
    EXPECT_EQ(file.ChunkLength(), 1);
}

TEST(ZFile, DiskSaveReplacesTheFileOnlyWhenTheWriteSucceeds)
{
    TempFolder temp;
    WriteBytes(temp / "Objects/Rock.lua", "old contents");
    ZFile file;
    file.SetPath((temp.EnginePath() + "objects").c_str(), ZFSP_ENTITIES);

    // Must resolve to the existing Rock.lua; on a case-sensitive disk a literal name would create
    // a second file.
    ASSERT_TRUE(file.Open("ROCK.LUA", ZFM_WRITE));
    file.WriteS("new contents");
    file.Close();
    EXPECT_TRUE(file.LastSaveSucceeded());
    EXPECT_EQ(ReadBytes(temp / "Objects/Rock.lua"), "new contents");

    ErrorCapture errors;
    ASSERT_TRUE(file.Open("rock.lua", ZFM_WRITE));
    std::string big(8192, 'b');
    file.Write(big.data(), static_cast<long>(big.size()));
    {
        // The 8192 buffered bytes exceed the limit, so the failure comes in Close, after Open and
        // Write have succeeded.
        fixtures::ScopedFileSizeLimit limit(1024);
        file.Close();
    }
    EXPECT_FALSE(file.LastSaveSucceeded());
    EXPECT_TRUE(errors.Saw("Can't save file"));
    EXPECT_EQ(ReadBytes(temp / "Objects/Rock.lua"), "new contents");
    // One entry means the failed save left no partial file behind, and the different spellings
    // made no extra one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "Objects"), {}), 1);

    EXPECT_TRUE(file.Save("Tree.lua", "tree", 4));
    EXPECT_EQ(ReadBytes(temp / "Objects/Tree.lua"), "tree");
    EXPECT_STREQ(file.GetName(), "rock.lua"); // the stored name is unchanged
    EXPECT_FALSE(file.Save("Tree.lua", "tree", -1));
}

TEST(ZFile, NamesMayNotLeaveTheirFolder)
{
    TempFolder temp;
    WriteBytes(temp / "secret.txt", "secret");
    WriteBytes(temp / "Data/ok.txt", "ok");
    ErrorCapture errors;
    ZFile file;
    file.SetPath((temp.EnginePath() + "Data").c_str(), ZFSP_ENTITIES);

    EXPECT_TRUE(file.Open("ok.txt", ZFM_READ));
    // The third name goes down one folder and up two, ending above Data although it starts inside
    // it.
    const char* refused[] = {"..\\secret.txt", "../secret.txt", "sub\\..\\..\\secret.txt"};
    for (const char* name : refused) {
        EXPECT_EQ(file.Length(name), 0u) << name;
        EXPECT_FALSE(file.Open(name, ZFM_READ)) << name;
        EXPECT_FALSE(file.Save(name, "x", 1)) << name;
        EXPECT_FALSE(file.Open(name, ZFM_WRITE)) << name;
    }
    std::string absolute = ToEngine((temp / "secret.txt").string());
    EXPECT_FALSE(file.Open(absolute.c_str(), ZFM_READ));
    EXPECT_FALSE(file.Save(absolute.c_str(), "x", 1));
    EXPECT_TRUE(errors.Saw("Refused file name outside the search folders"));
    EXPECT_EQ(ReadBytes(temp / "secret.txt"), "secret");

    // The empty path takes names as given, absolute ones included; ".." stays refused.
    file.SetPath(ZFSP_ASGIVEN);
    EXPECT_STREQ(file.GetPath(), "");
    EXPECT_TRUE(file.Open(absolute.c_str(), ZFM_READ));
    // Leads to the same file that just opened by its direct name, so the refusal is due to the
    // ".." and not to a missing file.
    std::string climbing = ToEngine((temp / "Data/../secret.txt").string());
    EXPECT_FALSE(file.Open(climbing.c_str(), ZFM_READ));
}

TEST(ZFile, SizesBeyondTheBufferDoNotOpen)
{
    TempFolder temp;
    {
        std::ofstream create(temp / "huge.bin");
    }
    // 4 GiB plus 16 bytes: cut to 32 bits the size would be 16 and pass for a small file.
    std::filesystem::resize_file(temp / "huge.bin", 0x100000010ull); // sparse: no disk space used
    ErrorCapture errors;
    ZFile file;
    file.SetPath(temp.EnginePath().c_str(), ZFSP_ASGIVEN);
    EXPECT_EQ(file.Length("huge.bin"), 0u);
    EXPECT_FALSE(file.Open("huge.bin", ZFM_READ));
    EXPECT_TRUE(errors.Saw("File too large"));
}

TEST(ZFile, CopiesOwnTheirBuffer)
{
    ZFile file;
    ASSERT_TRUE(file.Open("x", ZFM_WRITE));
    file.WriteS("abc");
    ZFile copy(file);
    EXPECT_NE(copy.GetDataPtr(), file.GetDataPtr());
    EXPECT_EQ(Contents(copy), "abc");
    copy.Seek(0, ZFS_SET);
    // With a shared buffer this X would show up in the original too.
    copy.WriteS("X");
    EXPECT_EQ(Contents(file), "abc");
    file = copy;
    EXPECT_EQ(Contents(file), "Xbc");
    EXPECT_STREQ(file.GetName(), "x");
}

TEST(ZFile, SetNameCutsAt255AndOpenRefusesOverlongNames)
{
    ZFile file;
    std::string longName(300, 'n');
    file.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(file.GetName()), 255u);
    // Open refuses where SetName cuts, since a shortened name would mean a different file.
    EXPECT_FALSE(file.Open(longName.c_str(), ZFM_WRITE));
    EXPECT_EQ(file.Save(longName.c_str()), false);
}

TEST(ZFile, ACorruptArchiveEntryDoesNotOpen)
{
    TempFolder temp;
    WriteBytes(temp / "e.bin", std::string(1000, 'e'));
    std::string out;
    // -0 stores the data uncompressed and -X leaves out extra fields, so the entry's bytes sit at
    // a predictable place in the archive.
    ASSERT_EQ(fixtures::RunIn(temp.Path(), "zip -q -X -0 Pack.zfa e.bin", &out), 0) << out;
    ZFile file;
    file.SetPath((temp.EnginePath() + "Pack.zfa").c_str(), ZFSP_ASGIVEN);
    ASSERT_TRUE(file.IsArchive());
    ASSERT_TRUE(file.Open("E.BIN", ZFM_READ));
    EXPECT_EQ(std::string(static_cast<const char*>(file.GetDataPtr())), std::string(1000, 'e'));
    file.Close();

    std::string zip = ReadBytes(temp / "Pack.zfa");
    // The local header takes 30 bytes and the name e.bin 5, so data starts at byte 35 and this
    // changes its byte 500.
    zip[30 + 5 + 500] = 'X'; // a data byte of the stored entry: its CRC no longer matches
    WriteBytes(temp / "Pack.zfa", zip);
    ErrorCapture errors;
    // The size is still reported, as the damage shows only when the data is read and its CRC
    // compared.
    EXPECT_EQ(file.Length("e.bin"), 1000u);
    EXPECT_FALSE(file.Open("e.bin", ZFM_READ));
    EXPECT_EQ(file.GetDataPtr(), nullptr);
    EXPECT_TRUE(errors.Saw("Can't read file e.bin"));
    char buffer[1000];
    EXPECT_EQ(file.Load("e.bin", buffer, sizeof buffer), 0u);
}
