#pragma once
// RecordingRenderLog: the call list shared by a recording render driver, its device and its windows, one
// text line per call in call order, e.g. "BeginScene(null)", "Clear(1)", "Present".
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct RecordingRenderLog
{
    std::vector<std::string> Calls;

    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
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

using RecordingRenderLogPtr = std::shared_ptr<RecordingRenderLog>;
