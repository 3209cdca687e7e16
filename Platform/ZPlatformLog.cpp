/*
 * Formats printf-style messages and passes them to one of two replaceable callbacks, one for
 * reports and one for notes; without a callback the message is dropped.
 */
#include "ZPlatformLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
ZPlatformLogSink s_sink = nullptr;
ZPlatformLogSink s_noteSink = nullptr;

void Send(ZPlatformLogSink sink, const char* format, va_list args)
{
    // The first pass only measures and uses up its argument list, so it works on a copy.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length >= 0) {
        std::string message(static_cast<size_t>(length), '\0');
        // The extra one is the terminator, which lands on the string's own final zero.
        std::vsnprintf(message.data(), message.size() + 1, format, args);
        sink(message.c_str());
    }
}
} // namespace

void ZPlatformSetLogSink(ZPlatformLogSink sink)
{
    s_sink = sink;
}

void ZPlatformSetNoteSink(ZPlatformLogSink sink)
{
    s_noteSink = sink;
}

void ZPlatformReport(const char* format, ...)
{
    if (!s_sink || !format)
        return;
    va_list args;
    va_start(args, format);
    Send(s_sink, format, args);
    va_end(args);
}

void ZPlatformNote(const char* format, ...)
{
    if (!s_noteSink || !format)
        return;
    va_list args;
    va_start(args, format);
    Send(s_noteSink, format, args);
    va_end(args);
}
