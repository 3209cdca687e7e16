/*
 * Loads FFmpeg's five libraries on first use and fills a table of function pointers from them.
 * Both public functions go through Load, which does the work once and returns the same shared
 * state afterwards. ZFfmpegLoad reports the stored error, while ZFfmpeg hands out the table
 * without checking it.
 */
#include "ZFfmpegLibrary.h"

#include "ZDynamicLibrary.h"

#include <mutex>

namespace {
struct Loaded
{
    // Destroying these at exit unloads nothing, so the pointers in functions stay valid.
    ZDynamicLibrary avutil, swresample, swscale, avcodec, avformat;
    ZFfmpegFunctions functions;
    std::string error;
};

// The file of a library at the major version its header gives, in the folder the engine was built against.
std::string LibraryFile(const char* name, int major)
{
    return std::string(ZAVEX_FFMPEG_LIBDIR) + "/lib" + name + ".so." + std::to_string(major);
}

Loaded& Load()
{
    static Loaded loaded;
    static std::once_flag once;
    // Threads arriving during the first load wait for it to finish. A failure returns normally
    // from the lambda, so it counts as done: the error is kept and loading isn't tried again.
    std::call_once(once, [] {
        // In dependency order, so that each library finds those below it already loaded.
        const struct
        {
            ZDynamicLibrary& library;
            const char* name;
            int major;
        } libraries[] = {
            {loaded.avutil, "avutil", LIBAVUTIL_VERSION_MAJOR},
            {loaded.swresample, "swresample", LIBSWRESAMPLE_VERSION_MAJOR},
            {loaded.swscale, "swscale", LIBSWSCALE_VERSION_MAJOR},
            {loaded.avcodec, "avcodec", LIBAVCODEC_VERSION_MAJOR},
            {loaded.avformat, "avformat", LIBAVFORMAT_VERSION_MAJOR},
        };
        for (const auto& entry : libraries) {
            const std::string file = LibraryFile(entry.name, entry.major);
            // Stops at the first failure, leaving the whole table null and earlier libraries
            // loaded.
            if (!entry.library.Load(file.c_str())) {
                loaded.error = "FFmpeg's library " + file + " cannot be loaded";
                return;
            }
        }
// The return leaves the call_once lambda, so functions listed after a missing one stay null.
// decltype gives each pointer the type declared in FFmpeg's header.
#define ZAVEX_FFMPEG_RESOLVE(library, name)                                                                            \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(loaded.library.GetSymbol(#name));                      \
    if (!loaded.functions.name) {                                                                                      \
        loaded.error = "FFmpeg's library lib" #library " has no function " #name;                                      \
        return;                                                                                                        \
    }
        ZAVEX_FFMPEG_FUNCTIONS(ZAVEX_FFMPEG_RESOLVE)
#undef ZAVEX_FFMPEG_RESOLVE
    });
    return loaded;
}
} // namespace

bool ZFfmpegLoad(std::string& error)
{
    const Loaded& loaded = Load();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return false;
    }
    return true;
}

const ZFfmpegFunctions& ZFfmpeg()
{
    // After a failed load this still returns the table, with null entries in it.
    return Load().functions;
}
