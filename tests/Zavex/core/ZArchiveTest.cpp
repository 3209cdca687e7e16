/*
 * Exercises ZArchive against the command-line zip and unzip programs: archives zip built are read
 * through it, and archives that Save rewrote are listed, tested or extracted by unzip. Lookups by
 * entry name need only SetName first, while listing goes through OpenWalk, GoToFirst, GoToNext and
 * Close in that order. Damaged archives are made by changing header or data bytes at fixed
 * distances from the PK signatures. Where a Save must fail, the tests compare the archive byte for
 * byte with its old contents, and some count the folder's files so that a left-over temporary
 * shows up.
 */
#include "core/ZArchive.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::RunIn;
using fixtures::TempFolder;
using fixtures::ToEngine;
using fixtures::WriteBytes;

namespace {
std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Blank lines are dropped, so the number of strings returned equals the number of names in the
// listing.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Entry names as the unzip program lists them, in central-directory order.
std::vector<std::string> Listed(const TempFolder& temp, const std::string& archive)
{
    std::string out;
    // EXPECT is used because ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a failure the caller gets whatever text the command left.
    EXPECT_EQ(RunIn(temp.Path(), "unzip -Z1 " + archive, &out), 0) << out;
    return SplitLines(out);
}

// An archive that cannot be opened and one with no entries both give an empty list, so a caller to
// whom the difference matters must check for it.
std::vector<std::string> Walked(ZArchive& archive)
{
    std::vector<std::string> names;
    if (!archive.OpenWalk())
        return names;
    // GetCurrentName is called only after GoToFirst or GoToNext returned true, which is when there
    // is a current entry.
    for (bool more = archive.GoToFirst(); more; more = archive.GoToNext())
        names.push_back(archive.GetCurrentName());
    archive.Close();
    return names;
}

// The string is cut to the count that Load returns, so zero bytes in the data survive and no
// terminator is needed. A failed load and an empty entry both come back as an empty string.
std::string Load(ZArchive& archive, const char* entry, unsigned long maxLength = 1 << 20)
{
    std::vector<char> buffer(maxLength + 1);
    unsigned long got = archive.Load(entry, buffer.data(), maxLength);
    return std::string(buffer.data(), got);
}

// Zip headers are little-endian, so the low byte goes first: 0x12345678 is written as 78 56 34 12.
// The caller must make sure that four bytes exist from at onwards.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A zip of one entry made by the zip program (stored with -0, deflated with -9; no extra fields).
std::string MakeSingle(const TempFolder& temp, const std::string& name, const std::string& data, bool stored)
{
    WriteBytes(temp / name, data);
    std::string out;
    std::string archive = name + ".zfa";
    EXPECT_EQ(RunIn(temp.Path(), std::string("zip -q -X ") + (stored ? "-0 " : "-9 ") + archive + " " + name, &out), 0)
        << out;
    // Only the archive may stay in the folder, because some tests count the files there
    // afterwards.
    std::filesystem::remove(temp / name);
    return archive;
}

// Offsets of the size and CRC fields of the first entry's local and central headers.
struct Headers
{
    // Where the header's signature starts; tests add a field's distance to it. The CRC is at local
    // + 14 and central + 16, the uncompressed size at local + 22 and central + 24.
    size_t local;
    size_t central;
};
// Takes the first match of each signature, so it suits archives whose data does not contain those
// bytes. A missing signature gives npos, which must not be used as an offset.
Headers Find(const std::string& zip)
{
    return {zip.find("PK\x03\x04"), zip.find("PK\x01\x02")};
}

class ZArchiveTest : public testing::Test
{
protected:
    // A folder tree zipped by the zip program: deflated and stored entries, mixed-case names, folders.
    void SetUp() override
    {
        WriteBytes(m_Temp / "src/Meshes/Tank.mvo", m_Tank);
        WriteBytes(m_Temp / "src/Readme.TXT", m_Readme);
        WriteBytes(m_Temp / "src/Scripts/Init.zls", "Z_AddPath(\"Data\", 1)\n");
        std::string out;
        // Running inside src keeps "src/" out of the entry names, and writing to the parent folder
        // keeps the archive from being zipped into itself. The temporary folder then holds two
        // things, src and Pack.zfa.
        ASSERT_EQ(RunIn(m_Temp / "src", "zip -q -r -9 ../Pack.zfa Meshes Readme.TXT Scripts", &out), 0) << out;
        m_Archive.SetName(ToEngine((m_Temp / "Pack.zfa").string()).c_str());
    }

    TempFolder m_Temp;
    // Declared after m_Temp and therefore destroyed before it, so the archive object is gone
    // before the folder object its name points into.
    ZArchive m_Archive;
    // 3000 bytes here and 4500 in m_Readme, both highly repetitive, so that -9 really deflates
    // them. Default initialisers run before SetUp, which writes both to disk.
    const std::string m_Tank = Repeated("mesh-data ", 300);
    const std::string m_Readme = Repeated("The quick brown fox jumps over the lazy dog.\n", 100);
};
} // namespace

TEST_F(ZArchiveTest, ReadsEntriesOfTheZipProgramWithoutRegardToCase)
{
    EXPECT_EQ(m_Archive.Length("Meshes/Tank.mvo"), m_Tank.size());
    EXPECT_EQ(m_Archive.Length("meshes/tank.MVO"), m_Tank.size());
    EXPECT_EQ(m_Archive.Length("Meshes\\Tank.mvo"), 0u); // separators must match as stored
    // A bare file name does not match; the whole stored path is needed.
    EXPECT_EQ(m_Archive.Length("Tank.mvo"), 0u);
    EXPECT_EQ(m_Archive.Length(""), 0u);
    EXPECT_EQ(Load(m_Archive, "README.txt"), m_Readme);
    // A limit below the entry's size gives the first bytes instead of failing: 7 of the 3000
    // bytes, "mesh-da".
    EXPECT_EQ(Load(m_Archive, "meshes/tank.mvo", 7), m_Tank.substr(0, 7));
    EXPECT_EQ(m_Archive.Load("Readme.TXT", nullptr, 10), 0u);

    std::string verbose;
    ASSERT_EQ(RunIn(m_Temp.Path(), "unzip -v Pack.zfa", &verbose), 0);
    EXPECT_NE(verbose.find("Defl:X"), std::string::npos) << verbose; // the entries really are deflated
}

TEST_F(ZArchiveTest, WalksTheCentralDirectoryInOrder)
{
    std::vector<std::string> names = Walked(m_Archive);
    EXPECT_EQ(names, Listed(m_Temp, "Pack.zfa"));
    EXPECT_EQ(names.size(), 5u); // two folder entries and three files
    ASSERT_TRUE(m_Archive.OpenWalk());
    ASSERT_TRUE(m_Archive.GoToFirst());
    // The order of entries depends on how zip walked the folder, so the entry is searched for
    // instead of being expected at a fixed place. The ASSERT in the body ends the loop if the name
    // never turns up.
    while (std::string(m_Archive.GetCurrentName()) != "Readme.TXT")
        ASSERT_TRUE(m_Archive.GoToNext());
    EXPECT_EQ(m_Archive.GetUncompressedSize(), m_Readme.size());
    EXPECT_LT(m_Archive.GetCompressedSize(), m_Readme.size());
    while (m_Archive.GoToNext()) {
    }
    // Having reached the end, the walk stays there: asking again gives false and does not start
    // over.
    EXPECT_FALSE(m_Archive.GoToNext());
    m_Archive.Close();
    m_Archive.Close(); // a second Close does nothing
    EXPECT_FALSE(m_Archive.GoToFirst());
}

TEST_F(ZArchiveTest, SaveKeepsEveryOlderEntryAndTheNewestWins)
{
    const std::vector<std::string> before = Listed(m_Temp, "Pack.zfa");
    ASSERT_TRUE(m_Archive.Save("Units/Heavy.lua", "heavy = 1\n", 10));
    std::vector<std::string> after = Listed(m_Temp, "Pack.zfa");
    std::vector<std::string> expected = before;
    expected.push_back("Units/Heavy.lua");
    // Comparing whole lists pins the order too: older entries keep their places and the new one
    // goes last.
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Load(m_Archive, "units/heavy.lua"), "heavy = 1\n");

    // Saved again under another casing: replaced in place of a second copy, and read back new.
    ASSERT_TRUE(m_Archive.Save("README.TXT", "short\n", 6));
    after = Listed(m_Temp, "Pack.zfa");
    // Still six names, five from zip and Heavy.lua, since README.TXT took the place of Readme.TXT.
    // Only the number is checked, not where the replaced entry now stands.
    EXPECT_EQ(after.size(), expected.size());
    EXPECT_EQ(m_Archive.Length("Readme.TXT"), 6u);
    EXPECT_EQ(Load(m_Archive, "readme.txt"), "short\n");

    // The copied entries are untouched: the zip program tests them all, and reads them back.
    std::string out;
    EXPECT_EQ(RunIn(m_Temp.Path(), "unzip -tq Pack.zfa", &out), 0) << out;
    // With -p unzip prints the entry's bytes and nothing else, so the output can be compared
    // whole. This relies on RunIn replacing what out held from the command before.
    EXPECT_EQ(RunIn(m_Temp.Path(), "unzip -p Pack.zfa Meshes/Tank.mvo", &out), 0);
    EXPECT_EQ(out, m_Tank);
    ASSERT_EQ(RunIn(m_Temp.Path(), "unzip -v Pack.zfa", &out), 0);
    EXPECT_NE(out.find("Defl:X"), std::string::npos) << out;
    EXPECT_NE(out.find("Stored"), std::string::npos) << out;                             // saved entries are stored
    // The two are src and Pack.zfa. The {} becomes a default-constructed directory_iterator, which
    // is the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Temp.Path()), {}), 2); // no temporaries
}

TEST_F(ZArchiveTest, SaveStampsTheLocalDateAndTime)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ASSERT_TRUE(m_Archive.Save("stamp.txt", "x", 1));
    // The stamp is read back with minizip directly, so the check does not depend on ZArchive's own
    // reading code.
    unzFile uf = unzOpen64((m_Temp / "Pack.zfa").c_str());
    ASSERT_NE(uf, nullptr);
    // The 2 asks minizip for a comparison that ignores case; 1 would make it case-sensitive.
    ASSERT_EQ(unzLocateFile(uf, "stamp.txt", 2), UNZ_OK);
    unz_file_info info;
    ASSERT_EQ(unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    unzClose(uf);
    // minizip reports the full year while std::tm counts from 1900, so 124 becomes 2024. Months
    // run from 0 to 11 in both and need no shift. Minutes and seconds are not compared, because
    // the clock runs on between the reading above and the Save.
    EXPECT_EQ(info.tmu_date.tm_year, static_cast<uInt>(local.tm_year + 1900));
    EXPECT_EQ(info.tmu_date.tm_mon, static_cast<uInt>(local.tm_mon));
    EXPECT_EQ(info.tmu_date.tm_mday, static_cast<uInt>(local.tm_mday));
    EXPECT_EQ(info.tmu_date.tm_hour, static_cast<uInt>(local.tm_hour));
}

TEST(ZArchive, AMissingArchiveReadsAsEmptyAndIsCreatedBySave)
{
    TempFolder temp;
    ZArchive archive;
    EXPECT_STREQ(archive.GetName(), "archive.far");
    // SetName succeeds although no such file exists yet; the lookups that follow return 0 and
    // OpenWalk returns false.
    ASSERT_TRUE(archive.SetName((temp.EnginePath() + "New.zfa").c_str()));
    char buffer[8];
    EXPECT_EQ(archive.Length("a.txt"), 0u);
    EXPECT_EQ(archive.Load("a.txt", buffer, sizeof buffer), 0u);
    EXPECT_FALSE(archive.OpenWalk());

    ASSERT_TRUE(archive.Save("a.txt", "alpha", 5));
    // Zero bytes of data still make an entry, as the listing on the next line shows.
    ASSERT_TRUE(archive.Save("b.txt", "", 0));
    EXPECT_EQ(Listed(temp, "New.zfa"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Load(archive, "A.TXT"), "alpha");

    // A file of zero bytes counts as a new archive, unlike a file with other content, which Save
    // refuses. The name is then set in lower case while the file on disk is Empty.zfa, so the
    // listing also shows that Save found the existing file despite the casing.
    WriteBytes(temp / "Empty.zfa", "");
    ASSERT_TRUE(archive.SetName((temp.EnginePath() + "empty.zfa").c_str()));
    ASSERT_TRUE(archive.Save("c.txt", "gamma", 5));
    EXPECT_EQ(Listed(temp, "Empty.zfa"), std::vector<std::string>{"c.txt"});

    std::string overlong(300, 'x');
    // A name that is too long is refused whole, not cut short, and the earlier name stays in
    // force.
    EXPECT_FALSE(archive.SetName(overlong.c_str()));
    EXPECT_EQ(std::string(archive.GetName()), temp.EnginePath() + "empty.zfa");
    EXPECT_FALSE(archive.Save("", "x", 1));
    EXPECT_FALSE(archive.Save("c.txt", nullptr, 3));
}

TEST(ZArchive, SaveNeverDestroysWhatItCannotRewrite)
{
    TempFolder temp;
    ZArchive archive;

    WriteBytes(temp / "notazip.zfa", "this is not a zip archive");
    archive.SetName((temp.EnginePath() + "notazip.zfa").c_str());
    EXPECT_FALSE(archive.Save("a.txt", "a", 1));
    EXPECT_EQ(ReadBytes(temp / "notazip.zfa"), "this is not a zip archive");

    // Stored without compression, its 10,000 bytes have to be copied in full, so a rebuilt archive
    // cannot fit under the 4096-byte limit set below.
    std::string archiveName = MakeSingle(temp, "big.txt", Repeated("0123456789", 1000), true);
    const std::string before = ReadBytes(temp / archiveName);
    archive.SetName((temp.EnginePath() + archiveName).c_str());
    {
        fixtures::ScopedFileSizeLimit limit(4096); // the rebuilt archive cannot be written
        EXPECT_FALSE(archive.Save("new.txt", "n", 1));
    }
    EXPECT_EQ(ReadBytes(temp / archiveName), before);
    // notazip.zfa and big.txt.zfa; a half-written temporary would make it three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 2);
}

TEST(ZArchive, CorruptEntriesFailInsteadOfOpening)
{
    TempFolder temp;
    const std::string data = Repeated("corruption test ", 64); // 1024 bytes
    struct Case
    {
        const char* what;
        bool stored;
        void (*patch)(std::string& zip, size_t size);
        // False where the headers alone rule the entry out or the directory cannot be found. True
        // where the fault shows only once the data is read.
        bool lengthKnown; // Length still reports the recorded size
    };
    const Case cases[] = {
        {"stored data byte flipped (bad CRC)", true,
         [](std::string& zip, size_t) {
             Headers h = Find(zip);
             // The fixed part of the local header is 30 bytes and the name "e.bin" 5, so 30 + 8 +
             // 100 lands on byte 103 of the data. XOR with a non-zero value is certain to change
             // it.
             zip[h.local + 30 + 8 + 100] ^= 0x55; // inside the data, after the header and "e.bin" name
         },
         true},
        {"deflated CRC field wrong", false,
         [](std::string& zip, size_t) {
             Headers h = Find(zip);
             // Both headers get the same wrong value, so they agree with each other and only a
             // check against the unpacked data can reveal it.
             Put32(zip, h.local + 14, 0x12345678u);
             Put32(zip, h.central + 16, 0x12345678u);
         },
         true},
        {"stored size larger than its data", true,
         [](std::string& zip, size_t size) {
             Headers h = Find(zip);
             // 1124 is recorded for 1024 bytes. A stored entry must have equal compressed and
             // uncompressed sizes, so the mismatch is visible without reading data, and Length
             // gives 0.
             Put32(zip, h.local + 22, static_cast<uint32_t>(size + 100));
             Put32(zip, h.central + 24, static_cast<uint32_t>(size + 100));
         },
         false},
        {"deflated size larger than its data (short read)", false,
         [](std::string& zip, size_t size) {
             Headers h = Find(zip);
             // For a deflated entry the two sizes normally differ, so 1124 looks plausible and
             // Length reports it. Load finds out when the stream ends after 1024 bytes.
             Put32(zip, h.local + 22, static_cast<uint32_t>(size + 100));
             Put32(zip, h.central + 24, static_cast<uint32_t>(size + 100));
         },
         true},
        {"deflated size smaller than its data", false,
         [](std::string& zip, size_t size) {
             Headers h = Find(zip);
             // Records 1014, so the stream still has 10 bytes to give when the recorded size is
             // reached. Load must fail instead of returning the shortened data.
             Put32(zip, h.local + 22, static_cast<uint32_t>(size - 10));
             Put32(zip, h.central + 24, static_cast<uint32_t>(size - 10));
         },
         true},
        {"size no deflate stream can reach", false,
         [](std::string& zip, size_t) {
             Headers h = Find(zip);
             // Deflate expands by at most about 1032 to 1, so an entry made from 1024 bytes cannot
             // come near 4 GiB. The value stays below 0xFFFFFFFF, which would mean that the real
             // size is in a zip64 field.
             Put32(zip, h.local + 22, 0xFFFFFFF0u);
             Put32(zip, h.central + 24, 0xFFFFFFF0u);
         },
         false},
        {"truncated archive", false, [](std::string& zip, size_t) { zip.resize(zip.size() / 2); }, false},
    };
    // The last case, cut to half its length, loses the end record that closes a zip, and with it
    // the way to the entries.
    for (const Case& c : cases) {
        std::string name = MakeSingle(temp, "e.bin", data, c.stored);
        std::string zip = ReadBytes(temp / name);
        // The patches use fixed offsets, so the layout is confirmed first: a local header at byte
        // 0 and the name 30 bytes after it.
        ASSERT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
        ASSERT_EQ(zip.compare(Find(zip).local + 30, 5, "e.bin"), 0);
        ZArchive archive;
        archive.SetName((temp.EnginePath() + name).c_str());
        // The same object loads again after the patch, so contents kept from this first load would
        // make the expectations below fail.
        ASSERT_EQ(Load(archive, "e.bin"), data) << c.what; // intact before the patch
        c.patch(zip, data.size());
        WriteBytes(temp / name, zip);
        // 1224 bytes, more than the 1124 that the enlarged cases record, so a result of 0 there
        // cannot be put down to a small buffer.
        std::vector<char> buffer(data.size() + 200);
        EXPECT_EQ(archive.Load("e.bin", buffer.data(), static_cast<unsigned long>(buffer.size())), 0u) << c.what;
        EXPECT_EQ(archive.Length("e.bin") != 0, c.lengthKnown) << c.what;
        std::filesystem::remove(temp / name);
    }
}

TEST_F(ZArchiveTest, Zip64EntriesOfTheZipProgramAreReadAndKeptWholeBySave)
{
    std::string out;
    // The -fz option forces zip64 fields onto entries of a few kilobytes, so 64-bit sizes are
    // covered without huge files.
    ASSERT_EQ(RunIn(m_Temp / "src", "zip -q -r -fz ../Big.zfa Meshes Readme.TXT", &out), 0) << out;
    ZArchive archive;
    archive.SetName(ToEngine((m_Temp / "Big.zfa").string()).c_str());
    EXPECT_EQ(archive.Length("meshes/tank.mvo"), m_Tank.size());
    EXPECT_EQ(Load(archive, "Readme.TXT"), m_Readme);

    ASSERT_TRUE(archive.Save("Units/New.lua", "new = 1\n", 8));
    EXPECT_EQ(RunIn(m_Temp.Path(), "unzip -tq Big.zfa", &out), 0) << out;
    EXPECT_EQ(Load(archive, "Meshes/Tank.mvo"), m_Tank);
    EXPECT_EQ(archive.Length("Meshes/Tank.mvo"), m_Tank.size());
    EXPECT_EQ(Load(archive, "units/new.lua"), "new = 1\n");
    ASSERT_TRUE(archive.Save("Readme.TXT", "r", 1)); // and again, over the rebuilt archive
    EXPECT_EQ(RunIn(m_Temp.Path(), "unzip -tq Big.zfa", &out), 0) << out;
    EXPECT_EQ(Load(archive, "Meshes/Tank.mvo"), m_Tank);
}

TEST_F(ZArchiveTest, EncryptedEntriesKeepTheirFlagsAndPassword)
{
    std::string out;
    ASSERT_EQ(RunIn(m_Temp / "src", "zip -q -P secret ../Locked.zfa Readme.TXT Meshes/Tank.mvo", &out), 0) << out;
    ZArchive archive;
    archive.SetName(ToEngine((m_Temp / "Locked.zfa").string()).c_str());
    // Save is given no password, so the locked entries can only be carried over in their encrypted
    // form. If their encryption flag were lost, unzip would take the encrypted bytes for plain
    // data and the test below would fail.
    ASSERT_TRUE(archive.Save("open.txt", "open", 4));
    EXPECT_EQ(RunIn(m_Temp.Path(), "unzip -tq -P secret Locked.zfa", &out), 0) << out;
    ASSERT_EQ(RunIn(m_Temp.Path(), "unzip -p -P secret Locked.zfa Readme.TXT", &out), 0);
    EXPECT_EQ(out, m_Readme);
}

TEST(ZArchive, MoreThan65535EntriesGetZip64EndRecords)
{
    TempFolder temp;
    std::string out;
    // 70,000 empty files, zipped by the zip program (which writes zip64 end records for them).
    ASSERT_EQ(
        RunIn(temp.Path(), "mkdir many && cd many && seq 1 70000 | xargs touch && zip -q -0 -r ../Many.zfa .", &out), 0)
        << out;
    std::filesystem::remove_all(temp / "many");
    ZArchive archive;
    archive.SetName((temp.EnginePath() + "Many.zfa").c_str());
    // The classic end record counts entries in 16 bits, at most 65535, so an archive of this size
    // has to be rebuilt with zip64 records.
    ASSERT_TRUE(archive.Save("extra.txt", "x", 1));
    ASSERT_TRUE(archive.Save("second.txt", "y", 1)); // a rebuilt archive is rebuilt again
    EXPECT_EQ(RunIn(temp.Path(), "unzip -tq Many.zfa", &out), 0) << out;
    EXPECT_EQ(Load(archive, "second.txt"), "y");
    EXPECT_EQ(Load(archive, "extra.txt"), "x");
    ASSERT_TRUE(archive.OpenWalk());
    size_t count = 0;
    for (bool more = archive.GoToFirst(); more; more = archive.GoToNext())
        ++count;
    archive.Close();
    // The 70,000 files and the two saved entries; the "." given to zip adds no entry of its own.
    EXPECT_EQ(count, 70002u);
}

TEST(ZArchive, AReplacedUtf8NameKeepsItsFlag)
{
    TempFolder temp;
    const std::string name = "caf\xc3\xa9.txt";
    WriteBytes(temp / name, "old");
    std::string out;
    ASSERT_EQ(RunIn(temp.Path(), "zip -q -X U.zfa '" + name + "'", &out), 0) << out;
    // Reads the 16-bit flags of the first central header, low byte at offset 8 and high byte at 9.
    // The archive here holds a single entry, so the first header is the right one.
    const auto flags = [&](const std::string& zip) {
        const size_t central = zip.find("PK\x01\x02");
        return static_cast<unsigned>(static_cast<unsigned char>(zip[central + 9])) << 8 |
               static_cast<unsigned char>(zip[central + 8]);
    };
    // Marked as a UTF-8 name, as zip programs do on systems whose names are not UTF-8 by default.
    std::string zip = ReadBytes(temp / "U.zfa");
    // The local header keeps its flags at offset 6, so 0x08 in the byte at 7 is bit 11, or 0x800,
    // which marks the name as UTF-8. The central header has the same bit at offset 9.
    zip[Find(zip).local + 7] = static_cast<char>(zip[Find(zip).local + 7] | 0x08);
    zip[Find(zip).central + 9] = static_cast<char>(zip[Find(zip).central + 9] | 0x08);
    WriteBytes(temp / "U.zfa", zip);
    ASSERT_NE(flags(ReadBytes(temp / "U.zfa")) & 0x800, 0u);
    EXPECT_EQ(RunIn(temp.Path(), "unzip -tq U.zfa", &out), 0) << out;
    ZArchive archive;
    archive.SetName((temp.EnginePath() + "U.zfa").c_str());
    ASSERT_TRUE(archive.Save(name.c_str(), "new", 3));
    EXPECT_NE(flags(ReadBytes(temp / "U.zfa")) & 0x800, 0u);
    EXPECT_EQ(Load(archive, name.c_str()), "new");
}

TEST(ZArchive, ExtraFieldsWithBadBlockSizesAreCopiedNotTakenApart)
{
    TempFolder temp;
    // One entry whose local extra field is 8 bytes long while its block claims 0x9e8b bytes.
    std::filesystem::copy_file(
        std::filesystem::path(ZAVEX_TEST_SOURCE_DIR) / "tests/fixtures/archives/bad-extra-block.zip", temp / "Bad.zfa");
    ZArchive archive;
    archive.SetName((temp.EnginePath() + "Bad.zfa").c_str());
    const std::vector<std::string> before = Walked(archive);
    // Walked also returns an empty list when it cannot open the archive, so this makes sure that
    // the comparison below has something to compare.
    ASSERT_FALSE(before.empty());
    // Save may refuse such an archive. If it accepts, the old entries must keep their order and
    // the new one must read back.
    if (archive.Save("new.txt", "n", 1)) {
        std::vector<std::string> expected = before;
        expected.push_back("new.txt");
        EXPECT_EQ(Walked(archive), expected);
        EXPECT_EQ(Load(archive, "new.txt"), "n");
    }
}

TEST(ZArchive, AnEntryThatDoesNotReadBackStopsTheSave)
{
    TempFolder temp;
    const std::string data = Repeated("verify ", 100);
    const std::string name = MakeSingle(temp, "v.bin", data, true);
    std::string zip = ReadBytes(temp / name);
    // 30 bytes of header, 5 of the name "v.bin" and 10 more reach the eleventh data byte.
    zip[Find(zip).local + 30 + 5 + 10] ^= 0x55; // a data byte: the CRC no longer matches
    WriteBytes(temp / name, zip);
    ZArchive archive;
    archive.SetName((temp.EnginePath() + name).c_str());
    // The damaged entry is not the one being saved, so Save has to check the entries it carries
    // over as well as its own.
    EXPECT_FALSE(archive.Save("new.txt", "n", 1));
    EXPECT_EQ(ReadBytes(temp / name), zip);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1); // no temporaries
}
