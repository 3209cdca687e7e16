#pragma once
// Helpers of the fuzz harnesses: a private folder under the system's temporary folder, made once per
// process, where a harness writes the input as the file its reader opens. Without TMPDIR the folder is
// made in memory (/dev/shm) where there is one: the engine's saves sync their files, which on a disk costs
// more than the rest of a run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {
inline const std::string& Folder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        if (!base || !*base)
            base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/zavex-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder;
}

// Writes the bytes to <folder>/<name> and returns that path.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}
} // namespace fuzz
