/*
 * Gives file tests real files on disk: a temporary folder, whole-file reads and writes, shell
 * commands with captured output, and a lowered file-size limit. The folder and the limit are
 * guards, set up in the constructor and undone in the destructor.
 */
#include "support/FileFixtures.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {
TempFolder::TempFolder()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "zavex-files-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_Path = std::filesystem::canonical(pattern);
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
}

std::string TempFolder::EnginePath() const
{
    return ToEngine(m_Path.string() + "/");
}

std::string ToEngine(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunIn(const std::filesystem::path& folder, const std::string& command, std::string* output)
{
    std::string line = "cd '" + folder.string() + "' && " + command + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char block[4096];
    size_t got;
    // Reads to end of file before pclose; closing earlier could end a command that is still
    // writing with SIGPIPE.
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0)
        text.append(block, got);
    int status = ::pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t bytes)
{
    // Exceeding the limit raises SIGXFSZ; ignored, the write fails with EFBIG instead.
    m_PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_Previous = limit.rlim_cur;
    // Only the soft limit is lowered, so the destructor may raise it again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = m_Previous;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored after the limit, so no write meets the low limit while SIGXFSZ can end the process.
    std::signal(SIGXFSZ, m_PreviousHandler);
}
} // namespace fixtures
