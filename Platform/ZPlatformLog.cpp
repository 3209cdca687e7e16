#include "ZPlatformLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
ZPlatformLogSink s_sink = nullptr;
} // namespace

void ZPlatformSetLogSink(ZPlatformLogSink sink)
{
    s_sink = sink;
}

void ZPlatformReport(const char* format, ...)
{
    if (!s_sink || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length >= 0) {
        std::string message(static_cast<size_t>(length), '\0');
        std::vsnprintf(message.data(), message.size() + 1, format, args);
        s_sink(message.c_str());
    }
    va_end(args);
}
