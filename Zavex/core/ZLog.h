#pragma once
// ZLog: one text log of the engine in the root folder ("zavex.log", "errors.log").
//
// Two error tiers run through the engine: bad data or a missing file returns false, null or E_FAIL and is
// passed to a log; a broken invariant asserts. A log file receives only its opening lines (header, InitTime,
// dash line) and its closing lines (dash line, CloseTime): Print accepts a message and writes nothing to the
// file, unless the environment setting ELN_WRITE_LOGS is on (any value but "" and "0"), which writes every
// message for diagnosis. Each write opens the file, writes and closes it; no stream stays open. A file that
// cannot be opened is skipped silently. Main thread only.
//
// Errors are never silent: every message printed to the error log (SetErrorLog) goes to standard error too
// and is counted (ErrorCount). A message is told on standard error once per process: the same text again
// (the same missing file asked for by every unit in every frame) is counted and seen by the observer but
// not told again; CauseCount counts each text once. Engine services that have no access to the engine-wide record
// report errors through ReportError, which passes the message to that log (none registered: standard error only). An
// observer, when set, sees every message that reaches Print (a debug console, tests).
#include "ZExport.h"

#include <cstdint>
#include <cstdio>

class ZLog;
using ZLogObserver = void (*)(const ZLog& log, const char* message);

class ZAVEX_API ZLog
{
public:
    static constexpr int MaxPath = 256;

    ZLog(const char* fileName, const char* header);
    ~ZLog(); // writes the closing lines
    ZLog(const ZLog&) = delete;
    ZLog& operator=(const ZLog& other); // copies the path, the stream and the flag as they stand

    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3))); // true; writes nothing
    void EnableTimeStamp(bool enable) { m_TimeStamp = enable ? 1 : 0; }
    void ToggleTimeStamp() { m_TimeStamp = m_TimeStamp > 0 ? 0 : 1; }
    const char* GetPath() const { return m_Path; }

    static void SetErrorLog(ZLog* log); // borrowed; cleared again when that log is destroyed
    static ZLog* GetErrorLog();
    static void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void SetObserver(ZLogObserver observer);
    static uint32_t ErrorCount(); // errors so far in this process, each repeat counted
    static uint32_t CauseCount(); // different errors so far in this process (a repeated text counts once)

private:
    bool Init(const char* fileName, const char* header);
    bool Kill();

    char m_Path[MaxPath];
    FILE* m_File;
    int32_t m_TimeStamp;
};
