/*
 * Gives script tests a private folder on disk that acts as the engine's root. The first call of
 * ScriptTestRoot creates it, points the file system at it and writes the start-up script; later
 * calls only return the path. Writing a test file goes through that function, so the root is ready
 * by then.
 */
#include "ScriptTestRoot.h"

#include "core/ZFileSystem.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {
struct TemporaryRoot
{
    TemporaryRoot()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 16 && path.empty(); ++attempt) {
            const auto folder = std::filesystem::temp_directory_path() /
                                ("zavex-script-" + std::to_string(random()) + std::to_string(random()));
            std::error_code error;
            // Returns false when the folder already exists, so a name in use is skipped and
            // another is tried, up to 16 times.
            if (std::filesystem::create_directory(folder, error))
                path = folder.string() + "/";
        }
    }
    ~TemporaryRoot()
    {
        if (!path.empty()) {
            // The overload with an error code is used so that a file still open cannot make the
            // destructor throw.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string path;
};

void WriteUnder(const std::string& root, const std::string& relativePath, const std::string& content)
{
    const std::filesystem::path file = std::filesystem::path(root) / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}
} // namespace

const std::string& ScriptTestRoot()
{
    static TemporaryRoot root;
    // Initialised once, after root, so the path is known when the lambda runs.
    static const bool prepared = [] {
        ZFileSystem::SetRoot(root.path.c_str());
        WriteUnder(root.path, "Data/Scripts/init.zls", "function InitScriptRan() end\n");
        return true;
    }();
    (void)prepared;
    return root.path;
}

void WriteScriptTestFile(const std::string& relativePath, const std::string& content)
{
    WriteUnder(ScriptTestRoot(), relativePath, content);
}

std::string ReadScriptTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
