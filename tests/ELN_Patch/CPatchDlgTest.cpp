/*
 * Runs the patch installer against throwaway installations, through CPatchDlg in process and, in
 * the last test, as the built program. The fixture writes three old files and a registry file
 * naming their root, and Installer() makes an own file that carries the new ones behind a small
 * image. A test calls OnInitDialog, which finds the installation and settles an interrupted patch,
 * then OnOK, which patches, and compares the installed files and their count with the old or new
 * set. Crashes are made by killing a forked child and failing steps by a hook; a second dialog on
 * the same folder then shows the recovery.
 */
#include "CPatchDlg.h"
#include "ZPatchPayload.h"
#include "ZRegistry.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fixtures::ReadBytes;
using fixtures::RunIn;
using fixtures::TempFolder;
using fixtures::WriteBytes;

namespace {
// The order is shared: index i here goes with OldFiles[i], NewFiles[i] and the Names and Places in
// Installer(). Index 0 must stay the game program, since tests check its permissions and remove it
// by that index.
const char* const Targets[] = {"Bin/ELN/Game", "Bin/ELN/libZavex.so", "Bin/ELN/Plugins/XAnimLoader.zp"};
// Each text differs from its counterpart in NewFiles, so comparing contents is enough to tell an
// old file from a new one.
const std::vector<std::string> OldFiles = {"old game", "old engine library", "old plug-in"};

// A fake installation under root with the old files, and the registry naming it.
class PatchTest : public testing::Test
{
protected:
    // Besides the call before each test, the table-driven tests call this again at the start of
    // every case, after the previous case emptied m_Root. m_Home is not emptied between cases, so
    // files written there carry over.
    void SetUp() override
    {
        fs::create_directories(m_Root / "Bin/ELN/Plugins");
        for (size_t i = 0; i < 3; ++i)
            WriteBytes(m_Root / Targets[i], OldFiles[i]);
        // The old program must be executable for the later check of the owner's execute bit to
        // mean anything.
        fs::permissions(m_Root / Targets[0], fs::perms(0755));
        SetAppPath(m_Root.Path().string());
    }

    // ASSERT_TRUE returns from this helper only, so after a failed save the calling test still
    // goes on, with the failure recorded.
    void SetAppPath(const std::string& path)
    {
        ZRegistry registry(RegistryFile());
        registry.SetText(CPatchDlg::RegistryKey, CPatchDlg::RegistryValue, path);
        ASSERT_TRUE(registry.Save());
    }
    // Kept in m_Home, so it neither counts in EntryCount() nor disappears when a case empties
    // m_Root.
    std::string RegistryFile() const { return (m_Home / "registry.txt").string(); }

    // An installer file with a small image and these carried files, and its table.
    CPatchDlg::Options Installer(const std::vector<std::string>& files)
    {
        // Names are what the progress lines show, Places are relative to Bin/ELN. Both are indexed
        // by position in files, which may therefore hold three entries at most.
        static const char* const Names[] = {"Game", "libZavex.so", "XAnimLoader.zp"};
        static const char* const Places[] = {"Game", "libZavex.so", "Plugins/XAnimLoader.zp"};
        CPatchDlg::Options options;
        // The literal is split because a hex escape takes every hex digit that follows: in one
        // piece, the E of ELF would become part of the escape.
        std::string image = "\x7f"
                            "ELF program image";
        for (size_t i = 0; i < files.size(); ++i) {
            // The table gets a size and a digest but no offset, so the carried files must follow
            // the image in table order with nothing between or after them. With NewFiles that is
            // 18 bytes of image, then 16, 24 and 11, 69 in all.
            options.Table.push_back({Names[i], Places[i], files[i].size(), ZPatchSha256(files[i])});
            image += files[i];
        }
        options.OwnFile = (m_Home / "ELN_Patch").string();
        WriteBytes(options.OwnFile, image);
        options.RegistryFile = RegistryFile();
        // The dialog writes to the fixture's own stream, so the output of several dialogs in one
        // test adds up until the test clears it.
        options.Out = &m_Out;
        return options;
    }

    // Gives the contents in the order of Targets, so the result compares with OldFiles or NewFiles
    // as a whole.
    std::vector<std::string> Installed() const
    {
        std::vector<std::string> files;
        for (const char* target : Targets)
            files.push_back(ReadBytes(m_Root / target));
        return files;
    }
    // Names in the installation's two folders (temporary files show up here).
    size_t EntryCount() const
    {
        // Counts regular files at any depth but not folders, and the iterator does not follow
        // links to folders. A settled installation gives 3; a journal, a kept old file or a new
        // file not yet renamed raises that.
        size_t n = 0;
        for (const auto& e : fs::recursive_directory_iterator(m_Root.Path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    // m_Root is the installation alone. Whatever else a test needs, such as the installer and the
    // registry, goes to m_Home so that EntryCount() stays exact.
    TempFolder m_Root;
    TempFolder m_Home;
    std::ostringstream m_Out;
};

const std::vector<std::string> NewFiles = {"new game program", "new engine library bytes", "new plug-in"};
} // namespace

TEST(ZPatchPayload, Sha256IsTheStandardDigest)
{
    const auto digest = ZPatchSha256("abc");
    const uint8_t expected[] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    // The comparison runs for the digest's length, so expected must hold at least as many bytes;
    // it has 32, the size of a SHA-256 digest.
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), expected));
}

TEST_F(PatchTest, PatchesTheInstallationTheRegistryNames)
{
    CPatchDlg dialog(Installer(NewFiles));
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.GetFolder(), m_Root.Path().string() + "/Bin/ELN/");
    ASSERT_TRUE(dialog.OnOK()) << dialog.GetStatus();
    EXPECT_EQ(Installed(), NewFiles);
    EXPECT_EQ(EntryCount(), 3u); // no temporary file left
    EXPECT_EQ(fs::status(m_Root / Targets[0]).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(dialog.GetStatus(), "Done!");
    // The percentages go by files done, rounded down and padded to three places: 1 of 3 is 33, 2
    // of 3 is 66. By bytes, the first file would give 16 of 51, or 31.
    for (const char* shown : {"Installing patch...", "Copying Game...", "Copying libZavex.so...",
                              "Copying XAnimLoader.zp...", " 33%", " 66%", "100%"})
        EXPECT_NE(m_Out.str().find(shown), std::string::npos) << shown;
    EXPECT_TRUE(dialog.OnOK()); // done: closes
}

// Each case spoils one thing after Installer() has built a good file and table, so the refusal can
// come only from that. The reason is a piece of the expected status text.
TEST_F(PatchTest, ABadPayloadOrTargetChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(CPatchDlg::Options&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"tampered",
         [](CPatchDlg::Options& o) {
             std::string b = ReadBytes(o.OwnFile);
             // With NewFiles the own file has 69 bytes, so this flips a bit of byte 66, inside the
             // plug-in's 11 bytes at 58 to 68. The sizes still fit and only the digest can tell.
             b[b.size() - 3] ^= 1;
             WriteBytes(o.OwnFile, b);
         },
         "checksum"},
        {"short", [](CPatchDlg::Options& o) { WriteBytes(o.OwnFile, "tiny"); }, "shorter"},
        {"missing", [](CPatchDlg::Options& o) { o.OwnFile += ".gone"; }, "cannot open"},
        {"no plug-in folder", [this](CPatchDlg::Options&) { fs::remove_all(m_Root / "Bin/ELN/Plugins"); }, "no folder"},
        {"plug-in folder outside",
         [this](CPatchDlg::Options&) {
             // The path still reads as inside the installation; it leads outside only once the
             // link is resolved, so a check of the text alone would let it through.
             fs::remove_all(m_Root / "Bin/ELN/Plugins");
             fs::create_symlink(m_Home.Path(), m_Root / "Bin/ELN/Plugins");
         },
         "outside"},
        {"target not a file",
         [this](CPatchDlg::Options&) {
             fs::remove(m_Root / Targets[1]);
             fs::create_directory(m_Root / Targets[1]);
         },
         "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CPatchDlg::Options options = Installer(NewFiles);
        c.spoil(options);
        // Counted after the spoiling, because some cases take a file away: without the plug-in
        // folder the count is 2, not 3.
        const auto before = EntryCount();
        CPatchDlg dialog(options);
        // The installation is still found in these cases; the refusal is expected from OnOK.
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_FALSE(dialog.OnOK());
        EXPECT_NE(dialog.GetStatus().find(c.reason), std::string::npos) << dialog.GetStatus();
        EXPECT_EQ(EntryCount(), before);
        // Only the game program is compared, since the cases may have removed the engine library
        // or the plug-in.
        EXPECT_EQ(ReadBytes(m_Root / Targets[0]), OldFiles[0]);
        // remove_all deletes a link itself and not what it points to, so m_Home survives the case
        // that links to it.
        fs::remove_all(m_Root.Path());
        fs::create_directories(m_Root.Path());
    }
}

TEST_F(PatchTest, AFullDiskLeavesTheOldFiles)
{
    // The first two files, 16 and 24 bytes, fit under the limit of 1024 and only the plug-in's
    // 4096 do not, so the failure is in writing the last file.
    std::vector<std::string> big = NewFiles;
    big[2] = std::string(4096, 'x');
    CPatchDlg dialog(Installer(big));
    ASSERT_TRUE(dialog.OnInitDialog());
    {
        // Set after Installer() has written its own file, which is itself larger than the limit,
        // and lifted before the results are read.
        fixtures::ScopedFileSizeLimit limit(1024);
        EXPECT_FALSE(dialog.OnOK());
    }
    EXPECT_EQ(Installed(), OldFiles);
    EXPECT_EQ(EntryCount(), 3u);
}

TEST_F(PatchTest, AKillInTheMiddleLeavesAWorkingInstallAndTheNextRunFinishes)
{
    // The folder is not reset between rounds, so each child, and the full run after the loop,
    // starts among whatever the killed ones left behind.
    for (size_t killedAfter = 1; killedAfter <= 3; ++killedAfter) {
        SCOPED_TRACE(killedAfter);
        CPatchDlg::Options options = Installer(NewFiles);
        options.Out = nullptr;
        options.AfterWrite = [killedAfter](size_t written) {
            if (written == killedAfter)
                ::raise(SIGKILL);
        };
        // The child works on a copy of this process's memory, so only what it did on disk reaches
        // the parent. SIGKILL cannot be caught, so no destructor or cleanup runs in the child, as
        // in a real crash.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CPatchDlg dialog(options);
            dialog.OnInitDialog();
            dialog.OnOK();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child whose hook never fired leaves through _exit and fails here, so a round cannot
        // pass without its kill.
        ASSERT_TRUE(WIFSIGNALED(status));
        // All three targets are still old even after the third write: new contents are not put
        // over a target until every one has been written.
        EXPECT_EQ(Installed(), OldFiles);
    }
    CPatchDlg dialog(Installer(NewFiles));
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_TRUE(dialog.OnOK()) << dialog.GetStatus();
    EXPECT_EQ(Installed(), NewFiles);
    // The temporary files of the killed runs must be gone too, not just the targets replaced.
    EXPECT_EQ(EntryCount(), 3u);
}

namespace {
// The fault hook of a patch: the process is killed before step killAt and step failAt (or failAgainAt)
// fails. Steps: 1 the journal put in place, 2-4 a new file renamed over its target, 5 the journal removed,
// then the steps of putting old files back after a failure.
std::function<bool(size_t)> Faults(size_t killAt, size_t failAt = 0, size_t failAgainAt = 0)
{
    // Captures by value, since the hook outlives this call. Steps count from 1, so 0 means that
    // the kill or failure never happens. The kill is tested first, and returning false makes the
    // step fail.
    return [=](size_t step) {
        if (step == killAt)
            ::raise(SIGKILL);
        return step != failAt && step != failAgainAt;
    };
}
} // namespace

TEST_F(PatchTest, AKillAtAnyStepIsFinishedOrUndoneByTheNextRun)
{
    struct Case
    {
        size_t killAt;
        size_t failAt;       // a failing rename before the kill: the kill stops the putting back
        const char* settled; // what the next run does: "finished", "undone", or nothing (no journal yet)
    };
    // A step number depends on what failed before it. Without a failure, step 5 removes the
    // journal after three renames; when step 3 fails, step 4 puts the game program back and step 5
    // removes the journal. Only {5, 0} dies with all three new files in place, so it alone is
    // finished rather than undone.
    const Case cases[] = {
        {1, 0, nullptr},
        {2, 0, "undone"},
        {3, 0, "undone"},
        {4, 0, "undone"},
        {5, 0, "finished"},
        {4, 3, "undone"}, // the engine library's rename failed; killed before the game program is
                          // put back
        {5, 3, "undone"}, // killed after every old file is back, before the journal is removed
        {6, 4, "undone"}, // the plug-in's rename failed; killed after the game program is back, before the library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "killed at step " << c.killAt << ", step " << c.failAt << " failing");
        SetUp();
        CPatchDlg::Options options = Installer(NewFiles);
        options.Out = nullptr;
        options.BeforeStep = Faults(c.killAt, c.failAt);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CPatchDlg dialog(options);
            dialog.OnInitDialog();
            dialog.OnOK();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Old and new files may be mixed at this point, but each must be whole, one or the other,
        // never partly written.
        const std::vector<std::string> installed = Installed();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(installed[i] == OldFiles[i] || installed[i] == NewFiles[i]) << Targets[i];

        // The next run settles it as soon as it finds the installation, whether it patches or not.
        CPatchDlg next(Installer(NewFiles));
        // The recovery is checked before OnOK is called, so OnInitDialog alone has to bring it
        // about.
        ASSERT_TRUE(next.OnInitDialog());
        const bool finished = c.settled && std::string(c.settled) == "finished";
        EXPECT_EQ(Installed(), finished ? NewFiles : OldFiles);
        // The notice must be the very first output, hence position 0; with no journal it must not
        // appear at all.
        EXPECT_EQ(m_Out.str().find("An interrupted patch was"), c.settled ? 0 : std::string::npos) << m_Out.str();
        if (c.settled) {
            EXPECT_NE(m_Out.str().find(finished ? "was finished: its new files are in place."
                                                : "was undone: the old files are back."),
                      std::string::npos)
                << m_Out.str();
        }
        EXPECT_EQ(EntryCount(), 3u); // no journal, no kept or new file left
        ASSERT_TRUE(next.OnOK()) << next.GetStatus();
        EXPECT_EQ(Installed(), NewFiles);
        EXPECT_EQ(EntryCount(), 3u);
        // The next case again expects its notice at position 0, so the old text has to go.
        m_Out.str("");
        fs::remove_all(m_Root.Path());
        fs::create_directories(m_Root.Path());
    }
}

TEST_F(PatchTest, AFailingRenamePutsTheOldFilesBack)
{
    // Nothing is killed here: the same run meets the failure and puts the files back itself.
    // patched is what OnOK should return, and said is a piece of its status.
    struct Case
    {
        const char* what;
        size_t failAt;
        size_t failAgainAt;
        bool patched;
        const char* said;
        const char* settled; // what the next run says, if anything
    };
    // The second failure counts on from the first. When step 4, the plug-in, fails, step 5 puts
    // back the game program, step 6 the library, and step 7 removes the journal, so {4, 7} has the
    // old files back but keeps its journal.
    const Case cases[] = {
        {"the journal", 1, 0, false, "cannot put the journal", nullptr},
        {"the game program", 2, 0, false, "cannot replace", nullptr},
        {"the engine library", 3, 0, false, "libZavex.so: Input/output error; the installation is unchanged", nullptr},
        {"the plug-in", 4, 0, false, "XAnimLoader.zp: Input/output error; the installation is unchanged", nullptr},
        // Every new file is in place: the patch is made, the next run removes the journal.
        {"the journal's removal", 5, 0, true, "Done!", "finished"},
        // Putting the game program back fails too: the next run puts it back.
        {"the engine library, then putting back", 3, 4, false, "cannot put back the old " /* game */ "", "undone"},
        {"the plug-in, then removing the journal", 4, 7, false, "cannot remove the journal", "undone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CPatchDlg::Options options = Installer(NewFiles);
        options.BeforeStep = Faults(0, c.failAt, c.failAgainAt);
        CPatchDlg dialog(options);
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.OnOK(), c.patched);
        EXPECT_NE(dialog.GetStatus().find(c.said), std::string::npos) << dialog.GetStatus();
        // If the next run has nothing to say, this one must already have left a clean old
        // installation. Otherwise the journal must still be there, because it is what the next run
        // works from.
        if (!c.settled) {
            EXPECT_EQ(Installed(), OldFiles);
            EXPECT_EQ(EntryCount(), 3u);
        } else {
            EXPECT_TRUE(fs::exists(m_Root / "Bin/ELN" / ZPatchJournal::FileName));
        }

        m_Out.str("");
        // This dialog gets options without the hook, so its recovery and its patch run
        // undisturbed.
        CPatchDlg next(Installer(NewFiles));
        ASSERT_TRUE(next.OnInitDialog());
        if (c.settled) {
            EXPECT_NE(m_Out.str().find(std::string("An interrupted patch was ") + c.settled), std::string::npos);
        }
        EXPECT_EQ(Installed(), c.patched ? NewFiles : OldFiles);
        EXPECT_EQ(EntryCount(), 3u);
        ASSERT_TRUE(next.OnOK()) << next.GetStatus();
        EXPECT_EQ(Installed(), NewFiles);
        m_Out.str("");
        fs::remove_all(m_Root.Path());
        fs::create_directories(m_Root.Path());
    }
}

TEST_F(PatchTest, ADamagedOrForeignJournalIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* what;
        const char* journal;
        const char* reason;
    };
    // A good journal is a header line, "old" lines with places relative to Bin/ELN, and a closing
    // "end" line. "end" without its line break counts as cut off. The number in a reason is the
    // journal line that was refused.
    const Case cases[] = {
        {"empty", "", "has no end"},
        {"another header", "ELN_Patch journal 9\nold Game\nend\n", "ELN_Patch.journal:1: the journal"},
        {"no end", "ELN_Patch journal 1\nold Game\n", "has no end"},
        {"cut line", "ELN_Patch journal 1\nold Game\nend", "has no end"},
        {"unknown line", "ELN_Patch journal 1\nkept Game\nend\n", "ELN_Patch.journal:2: the journal"},
        {"after the end", "ELN_Patch journal 1\nend\nold Game\n", "ELN_Patch.journal:3: the journal"},
        {"up and out", "ELN_Patch journal 1\nold ../../../x\nend\n", "ELN_Patch.journal:2: the journal"},
        {"absolute", "ELN_Patch journal 1\nold /etc/passwd\nend\n", "ELN_Patch.journal:2: the journal"},
        {"through a link outside", "ELN_Patch journal 1\nold Away/Game\nend\n", "lies outside the installation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Makes "Away/Game" a plain relative place without "..", which still resolves into m_Home.
        fs::create_directory_symlink(m_Home.Path(), m_Root / "Bin/ELN/Away");
        // These files are bait: putting back "Game" or "Away/Game" would move a .eln-old copy over
        // a real file, and the contents compared below would show it.
        WriteBytes(m_Home / "Game", "not the installation's");
        WriteBytes(m_Home / "Game.eln-old", "nor this");
        WriteBytes(m_Root / "Bin/ELN/Game.eln-old", "kept");
        const fs::path journal = m_Root / "Bin/ELN" / ZPatchJournal::FileName;
        WriteBytes(journal, c.journal);
        CPatchDlg dialog(Installer(NewFiles));
        // A refused journal does not make OnInitDialog fail, since the installation itself is
        // found; OnOK is what must refuse to patch over the unsettled state.
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_FALSE(dialog.OnOK());
        EXPECT_NE(dialog.GetStatus().find("an interrupted patch can be neither finished nor undone"),
                  std::string::npos);
        EXPECT_NE(dialog.GetStatus().find(c.reason), std::string::npos) << dialog.GetStatus();
        EXPECT_EQ(Installed(), OldFiles);
        // The refused journal has to stay byte for byte, so a later run meets the same state
        // instead of taking the installation for a settled one.
        EXPECT_EQ(ReadBytes(journal), c.journal);
        EXPECT_EQ(ReadBytes(m_Root / "Bin/ELN/Game.eln-old"), "kept");
        EXPECT_EQ(ReadBytes(m_Home / "Game"), "not the installation's");
        fs::remove_all(m_Root.Path());
        fs::create_directories(m_Root.Path());
    }
}

TEST_F(PatchTest, AFolderThatIsNoInstallationIsRefused)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"no game program", [this] { fs::remove(m_Root / Targets[0]); }},
        {"game program is a folder",
         [this] {
             fs::remove(m_Root / Targets[0]);
             fs::create_directory(m_Root / Targets[0]);
         }},
        {"another folder", [this] { SetAppPath((m_Home / "elsewhere").string()); }},
        {"no value", [this] { fs::remove(RegistryFile()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The case's own step, run after the fixture's SetUp has built a good installation for it
        // to break.
        c.setUp();
        CPatchDlg dialog(Installer(NewFiles));
        EXPECT_FALSE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.GetStatus(), "Ember Line not installed!");
        // OnOK must also refuse when it is called despite the failed OnInitDialog.
        EXPECT_FALSE(dialog.OnOK());
        // The engine library is compared because no case touches it, while two of them remove the
        // game program.
        EXPECT_EQ(ReadBytes(m_Root / Targets[1]), OldFiles[1]);
        fs::remove_all(m_Root.Path());
        fs::create_directories(m_Root.Path());
    }
}

// The built installer, run as a user runs it, carries the build's own program, engine and plug-in.
TEST_F(PatchTest, TheBuiltInstallerPatchesATemporaryInstallation)
{
    // Points the built program at the fixture's registry file, so it patches the temporary
    // installation and not one belonging to the user.
    const std::string env = "ELN_REGISTRY_FILE='" + RegistryFile() + "' ";
    std::string output;
    // With its input at /dev/null the program can get no answer, so --yes alone has to carry it
    // through.
    ASSERT_EQ(RunIn(m_Home.Path(), env + "'" ELN_PATCH_FILE "' --yes < /dev/null", &output), 0) << output;
    EXPECT_NE(output.find("Done!"), std::string::npos) << output;
    const std::vector<std::string> built = {ReadBytes(ELN_PATCH_GAME), ReadBytes(ELN_PATCH_ENGINE),
                                            ReadBytes(ELN_PATCH_PLUGIN)};
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print whole binaries on a mismatch.
    EXPECT_TRUE(Installed() == built);
    // The patched program loads the patched engine library beside it.
    const std::string library = (m_Root / "Bin/ELN/libZavex.so").string();
    // With this variable set, the dynamic loader lists the libraries it resolves and exits without
    // running the program.
    ASSERT_EQ(RunIn(m_Root.Path(), "LD_TRACE_LOADED_OBJECTS=1 Bin/ELN/Game", &output), 0) << output;
    EXPECT_NE(output.find("libZavex.so => " + library), std::string::npos) << output;

    // Started under another name it still finds its payload in its own file.
    fs::copy_file(ELN_PATCH_FILE, m_Home / "renamed");
    // Puts the old contents back, so that the next run has to do the work again for the comparison
    // to hold.
    for (size_t i = 0; i < 3; ++i)
        WriteBytes(m_Root / Targets[i], OldFiles[i]);
    ASSERT_EQ(RunIn(m_Home.Path(), env + "./renamed --yes", &output), 0) << output;
    EXPECT_TRUE(Installed() == built);

    // A copy under another name with one payload byte changed is refused and writes nothing.
    std::string bytes = ReadBytes(ELN_PATCH_FILE);
    // The plug-in is the last file carried, so a byte this near the end belongs to it, which is
    // why the message names XAnimLoader.zp.
    bytes[bytes.size() - 100] ^= 0x40;
    WriteBytes(m_Home / "Patch copy", bytes);
    fs::permissions(m_Home / "Patch copy", fs::perms(0755));
    for (size_t i = 0; i < 3; ++i)
        WriteBytes(m_Root / Targets[i], OldFiles[i]);
    // The exit status tells the outcomes apart: 0 for a finished patch, 2 for a refused one, 1 for
    // no installation.
    EXPECT_EQ(RunIn(m_Home.Path(), env + "'./Patch copy' --yes", &output), 2) << output;
    EXPECT_NE(output.find("XAnimLoader.zp does not match its checksum"), std::string::npos) << output;
    EXPECT_EQ(Installed(), OldFiles);

    // A run stopped after renaming the game program: the next one puts the old one back first, then patches.
    fs::copy_file(m_Root / Targets[0], m_Root / "Bin/ELN/Game.eln-old");
    WriteBytes(m_Root / Targets[0], "half-patched game");
    // New files written but never renamed; the recovery has to clear them away as well.
    WriteBytes(m_Root / "Bin/ELN/libZavex.so.eln-patch", "new engine");
    WriteBytes(m_Root / "Bin/ELN/Plugins/XAnimLoader.zp.eln-patch", "new plug-in");
    WriteBytes(m_Root / "Bin/ELN/ELN_Patch.journal",
               "ELN_Patch journal 1\nold Game\nold libZavex.so\nold Plugins/XAnimLoader.zp\nend\n");
    ASSERT_EQ(RunIn(m_Home.Path(), env + "'" ELN_PATCH_FILE "' --yes", &output), 0) << output;
    EXPECT_NE(output.find("An interrupted patch was undone: the old files are back.\nInstallation: "),
              std::string::npos)
        << output;
    EXPECT_TRUE(Installed() == built);
    // Before the run there were 7 files: three targets, the kept game program, two new files and
    // the journal.
    EXPECT_EQ(EntryCount(), 3u);

    // No installation: said so, status 1.
    SetAppPath((m_Home / "nothing").string());
    EXPECT_EQ(RunIn(m_Home.Path(), env + "'" ELN_PATCH_FILE "' --yes", &output), 1) << output;
    EXPECT_NE(output.find("Ember Line not installed!"), std::string::npos) << output;
}
