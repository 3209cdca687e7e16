#pragma once
// Small file fixtures for the file-system tests: a temporary folder that removes itself, byte helpers,
// a way to run the system's zip tools, and a scoped file-size limit that makes writes fail.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    // The folder as an engine text: '\' separators and a trailing '\'.
    std::string EnginePath() const;
    std::filesystem::path operator/(const std::string& relative) const { return m_Path / relative; }

private:
    std::filesystem::path m_Path;
};

// Turns '/' into '\' (engine texts).
std::string ToEngine(std::string path);

void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& file);

// Runs a shell command in folder; returns its exit status and its standard output.
int RunIn(const std::filesystem::path& folder, const std::string& command, std::string* output = nullptr);

// While it lives, files written by this process may not grow beyond `bytes` (writes fail instead).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(uint64_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    uint64_t m_Previous;
    void (*m_PreviousHandler)(int);
};
} // namespace fixtures
