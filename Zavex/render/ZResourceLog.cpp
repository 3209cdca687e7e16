/*
 * Formats progress messages and forwards them to the attached log, if there is one.
 */
#include "render/ZResourceLog.h"

#include "core/ZLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
ZLog* g_EngineLog = nullptr;
} // namespace

void ZResourceLogAttach(ZLog* engineLog)
{
    g_EngineLog = engineLog;
}

void ZResourceLogInfo(const char* format, ...)
{
    if (!g_EngineLog || !format)
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    g_EngineLog->Print("%s", message);
}
