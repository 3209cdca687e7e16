#pragma once
// ZRenderCallLog: the call list a render stand-in driver shares with its device and windows, one text line per
// call in call order, e.g. "BeginScene(null)", "Clear(1)", "Present". Drivers made by the plug-in entry keep
// none (the game would grow it every frame); in-process drivers of the tests keep one.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct ZRenderCallLog
{
    std::vector<std::string> Calls;

    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        AddV(format, args);
        va_end(args);
    }
    void AddV(const char* format, va_list args)
    {
        char line[512];
        std::vsnprintf(line, sizeof(line), format, args);
        Calls.emplace_back(line);
    }
    // Number of lines that begin with prefix.
    size_t Count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& call : Calls)
            n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
};

using ZRenderCallLogPtr = std::shared_ptr<ZRenderCallLog>;

// Adds a line to the log when there is one.
inline void ZRenderLogCall(const ZRenderCallLogPtr& log, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void ZRenderLogCall(const ZRenderCallLogPtr& log, const char* format, ...)
{
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    log->AddV(format, args);
    va_end(args);
}
