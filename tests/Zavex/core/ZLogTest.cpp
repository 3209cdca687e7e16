/*
 * Runs ZLog against real files in a temporary folder and reads them back after each step. The
 * fixture makes that folder the root of ZFileSystem, so the short names given to the logs land
 * inside it. A message has three ways out, each checked separately: the log file, standard error,
 * and the observer, for which Record copies the text into s_seen. The observer, the registered
 * error log and the error counters are reached through static calls, so the tests clear the first
 * two and compare the counters with values taken beforehand.
 */
#include "core/ZFileSystem.h"
#include "core/ZLog.h"

#include "support/FileFixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using fixtures::ReadBytes;
using fixtures::TempFolder;

namespace {
const std::string Dash = "#----------------------------------------------------------------------------#";

// A newline at the very end adds no extra entry, but a blank line before it does: "a\n" gives one
// line and "a\n\n" gives two, the second empty.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True when text has the shape of pattern, where '9' stands for any digit.
bool Shaped(const std::string& text, const std::string& pattern)
{
    // Equal lengths are settled first, so the loop can index both strings with i.
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters because isdigit is undefined for negative char values.
        bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

// Record is a plain function without a context argument, so the text it sees has to go to a
// variable at file scope.
std::vector<std::string> s_seen;
void Record(const ZLog&, const char* message)
{
    s_seen.push_back(message);
}

class ZLogTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZFileSystem::SetRoot(m_Root.Path().string().c_str())); }
    void TearDown() override
    {
        ZLog::SetObserver(nullptr);
        s_seen.clear();
    }
    TempFolder m_Root;
};
} // namespace

TEST_F(ZLogTest, OpensAndClosesWithItsBannersAndIsReplacedEachRun)
{
    const std::string initTime = "InitTime: 99/99/9999 at 99:99:99";
    const std::string closeTime = "CloseTime: 99/99/9999 at 99:99:99";
    // The second run finds the file left by the first. The same line counts in both runs show that
    // the old text is replaced and not appended to.
    for (int run = 0; run < 2; ++run) {
        {
            ZLog log("zavex.log", "ELN log\n");
            EXPECT_EQ(std::string(log.GetPath()), m_Root.Path().string() + "/zavex.log");
            // The log is still open here, so its opening block must already be in the file once
            // the constructor returns.
            std::vector<std::string> open = Lines(ReadBytes(m_Root / "zavex.log"));
            ASSERT_EQ(open.size(), 3u);
            EXPECT_EQ(open[0], "ELN log");
            EXPECT_TRUE(Shaped(open[1], initTime)) << open[1];
            EXPECT_EQ(open[2], Dash);
        }
        // Read only after the inner scope has ended, because the destructor writes the closing
        // block: three opening lines plus the dashes, the close time and a blank line make six.
        std::string text = ReadBytes(m_Root / "zavex.log");
        std::vector<std::string> closed = Lines(text);
        ASSERT_EQ(closed.size(), 6u) << text;
        EXPECT_EQ(closed[0], "ELN log");
        EXPECT_EQ(closed[3], Dash);
        EXPECT_TRUE(Shaped(closed[4], closeTime)) << closed[4];
        EXPECT_EQ(closed[5], "");
        EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    }
}

TEST_F(ZLogTest, PrintWritesNothingButReachesTheObserver)
{
    ZLog log("errors.log", "ELN error log\n");
    // The file already holds the opening block, so the comparison is with this text and not with
    // an empty file. The test relies on ELN_WRITE_LOGS not being switched on in the environment.
    const std::string before = ReadBytes(m_Root / "errors.log");
    EXPECT_TRUE(log.Print("Can't load object : %s", "Rock"));
    EXPECT_EQ(ReadBytes(m_Root / "errors.log"), before);

    ZLog::SetObserver(Record);
    EXPECT_TRUE(log.Print("Can't load object : %s", "Rock"));
    EXPECT_EQ(s_seen, std::vector<std::string>{"Can't load object : Rock"});
    EXPECT_EQ(ReadBytes(m_Root / "errors.log"), before);
}

TEST_F(ZLogTest, ReportErrorGoesToTheRegisteredErrorLogWhileItLives)
{
    ZLog::SetObserver(Record);
    testing::internal::CaptureStderr();
    ZLog::ReportError("no error log: standard error only");
    // Without a registered error log the observer is not called, although the text still goes to
    // standard error.
    EXPECT_TRUE(s_seen.empty());
    {
        // The log is destroyed while still registered. Its destructor has to clear the
        // registration, or GetErrorLog would return a dangling pointer.
        ZLog errors("errors.log", "ELN error log\n");
        ZLog::SetErrorLog(&errors);
        ZLog::ReportError("Can't find file %s", "x.dds");
        EXPECT_EQ(s_seen, std::vector<std::string>{"Can't find file x.dds"});
    }
    EXPECT_EQ(ZLog::GetErrorLog(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no error log: standard error only\nCan't find file x.dds\n");
}

TEST_F(ZLogTest, ErrorsAreToldOnStandardErrorAndCountedOtherMessagesStayQuiet)
{
    ZLog messages("zavex.log", "ELN log\n");
    ZLog errors("errors.log", "ELN error log\n");
    ZLog::SetErrorLog(&errors);
    const uint32_t before = ZLog::ErrorCount();
    testing::internal::CaptureStderr();
    // This log is not the registered error log, so its message is neither counted nor sent to
    // standard error.
    messages.Print("Loaded texture: %s", "crate.dds");
    errors.Print("Terrain file %s does not open\n", "x.map");
    // The message brings its own newline and still ends with just one, while ReportError texts
    // without a newline get one added.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Terrain file x.map does not open\n");
    EXPECT_EQ(ZLog::ErrorCount(), before + 1);
    ZLog::SetErrorLog(nullptr);
}

TEST_F(ZLogTest, ARepeatedErrorIsToldOnceButCountedAndSeenEachTime)
{
    ZLog errors("errors.log", "ELN error log\n");
    ZLog::SetErrorLog(&errors);
    ZLog::SetObserver(Record);
    s_seen.clear();
    const uint32_t before = ZLog::ErrorCount();
    const uint32_t causes = ZLog::CauseCount();
    testing::internal::CaptureStderr();
    // Three rounds of two messages give six counted errors and six observer calls, but two lines
    // on standard error. One message goes through ReportError and the other straight to the
    // registered log, and both are treated alike.
    for (int frame = 0; frame < 3; ++frame) {
        ZLog::ReportError("Can't find texture %s (no such file)", "Data/Textures/once.dds");
        errors.Print("Can't find texture %s (no such file)", "Data/Textures/twice.dds");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't find texture Data/Textures/once.dds (no such file)\n"
                                                      "Can't find texture Data/Textures/twice.dds (no such file)\n");
    EXPECT_EQ(ZLog::ErrorCount(), before + 6);
    EXPECT_EQ(ZLog::CauseCount(), causes + 2); // two files at fault, however often asked for
    EXPECT_EQ(s_seen.size(), 6u);
    ZLog::SetObserver(nullptr);
    ZLog::SetErrorLog(nullptr);
}

TEST_F(ZLogTest, TheDiagnosisSettingWritesEveryMessageToItsFile)
{
    ZLog log("zavex.log", "ELN log\n");
    // The log is already open when the variable changes, so the setting is looked up when a
    // message is printed and not once at construction.
    ASSERT_EQ(setenv("ELN_WRITE_LOGS", "1", 1), 0);
    log.Print("Loaded texture: %s", "crate.dds");
    ASSERT_EQ(setenv("ELN_WRITE_LOGS", "0", 1), 0);
    log.Print("not written");
    unsetenv("ELN_WRITE_LOGS");
    const std::vector<std::string> lines = Lines(ReadBytes(m_Root / "zavex.log"));
    // Three opening lines plus one message. The log has not closed yet, so there is no closing
    // block.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "Loaded texture: crate.dds");
}

TEST_F(ZLogTest, ALogThatCannotBeCreatedIsSkippedSilently)
{
    // The missing folder is not created, and Print still returns true, so callers need not check
    // whether the log opened.
    ZLog log("no-such-folder\\zavex.log", "ELN log\n");
    EXPECT_TRUE(log.Print("still fine"));
    EXPECT_FALSE(std::filesystem::exists(m_Root / "no-such-folder"));
}

TEST_F(ZLogTest, AssignmentTakesOverThePath)
{
    {
        ZLog a("a.log", "A\n");
        ZLog b("b.log", "B\n");
        a.ToggleTimeStamp();
        // At the end of the scope b is destroyed first and then a, and each adds three closing
        // lines to a.log: 3 + 3 + 3 = 9.
        b = a;
        EXPECT_STREQ(b.GetPath(), a.GetPath());
    }
    // Both logs close into a.log; b.log keeps its opening lines only.
    EXPECT_EQ(Lines(ReadBytes(m_Root / "a.log")).size(), 3u + 3u + 3u);
    EXPECT_EQ(Lines(ReadBytes(m_Root / "b.log")).size(), 3u);
}
