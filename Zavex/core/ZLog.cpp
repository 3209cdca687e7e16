#include "core/ZLog.h"

#include "core/ZFileSystem.h"
#include "ZFileIO.h"
#include "ZLocalTime.h"
#include "ZPlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <set>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {
const char DashLine[] = "#----------------------------------------------------------------------------#\n";

ZLog* s_errorLog = nullptr;
ZLogObserver s_observer = nullptr;

// Opens the log file through the platform boundary: the folders resolve without regard to case, the file
// itself is created as named when missing.
FILE* OpenLog(const char* path, const char* mode)
{
    std::string resolved;
    if (!ZPlatformResolveForWrite(path, resolved))
        return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

void WriteTime(FILE* file, const char* format)
{
    char text[128];
    const std::tm local = ZPlatformLocalTimeNow();
    if (std::strftime(text, sizeof text, format, &local) == 0)
        text[0] = '\0';
    std::fputs(text, file);
}

std::atomic<uint32_t> s_errorCount{0};

// The logs' files receive their messages only when ELN_WRITE_LOGS is set (to anything but "" or "0"),
// for diagnosis; otherwise Print leaves them as they are.
bool WritesMessages()
{
    const char* setting = std::getenv("ELN_WRITE_LOGS");
    return setting && setting[0] && std::strcmp(setting, "0") != 0;
}

std::string Format(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return std::string();
    std::string message(static_cast<size_t>(length), '\0');
    std::vsnprintf(message.data(), message.size() + 1, format, args);
    return message;
}

// The error messages told so far: a message that repeats (a missing texture asked for by every unit in
// every frame) is counted each time but told once.
std::mutex s_toldLock;
std::set<std::string> s_told;

// True the first time a message is seen.
bool FirstTelling(const std::string& message)
{
    std::lock_guard<std::mutex> lock(s_toldLock);
    return s_told.insert(message).second;
}

// An error is counted and, the first time it is seen, goes to standard error, one line each.
void TellError(const std::string& message)
{
    s_errorCount.fetch_add(1, std::memory_order_relaxed);
    std::fputs(message.c_str(), stderr);
    if (message.empty() || message.back() != '\n')
        std::fputc('\n', stderr);
}

void Deliver(const ZLog* log, const char* path, const std::string& message, bool note = false)
{
    if (s_observer && log)
        s_observer(*log, message.c_str());
    const bool error = !note && (!log || log == s_errorLog);
    if (error && !FirstTelling(message)) {
        s_errorCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (error)
        TellError(message);
    if (path && path[0] && WritesMessages()) {
        if (FILE* file = OpenLog(path, "a+")) {
            std::fputs(message.c_str(), file);
            if (message.empty() || message.back() != '\n')
                std::fputc('\n', file);
            std::fclose(file);
        }
    }
}

// The platform layer's reports land in the error log, its notes (a module loaded) in the error log's file
// only when every message is written, and with the observer.
void ReportPlatformMessage(const char* message)
{
    ZLog::ReportError("%s", message);
}

void NotePlatformMessage(const char* message)
{
    if (message)
        Deliver(s_errorLog, s_errorLog ? s_errorLog->GetPath() : nullptr, message, true);
}

const bool s_platformSinkInstalled =
    (ZPlatformSetLogSink(&ReportPlatformMessage), ZPlatformSetNoteSink(&NotePlatformMessage), true);
} // namespace

ZLog::ZLog(const char* fileName, const char* header)
    : m_File(nullptr)
    , m_TimeStamp(1)
{
    m_Path[0] = '\0';
    Init(fileName, header);
}

ZLog::~ZLog()
{
    Kill();
    if (s_errorLog == this)
        s_errorLog = nullptr;
}

ZLog& ZLog::operator=(const ZLog& other)
{
    if (this != &other) {
        std::memcpy(m_Path, other.m_Path, MaxPath);
        m_File = other.m_File;
        m_TimeStamp = other.m_TimeStamp;
    }
    return *this;
}

bool ZLog::Init(const char* fileName, const char* header)
{
    if (!fileName)
        return false;
    // The root folder: the file system's, which follows the program-path rule unless one was set.
    const char* root = ZFileSystem::Root();
    if (std::strlen(root) + std::strlen(fileName) >= MaxPath)
        return false;
    std::strcpy(m_Path, root);
    std::strcat(m_Path, fileName);

    m_File = OpenLog(m_Path, "w");
    if (!m_File)
        return false;
    // The header is written as text: it is the engine's own and holds no format directives.
    if (header)
        std::fputs(header, m_File);
    WriteTime(m_File, "InitTime: %m/%d/%Y at %H:%M:%S");
    std::fputs("\n", m_File);
    std::fputs(DashLine, m_File);
    std::fclose(m_File);
    m_File = nullptr;
    return true;
}

bool ZLog::Kill()
{
    if (!m_Path[0])
        return false;
    m_File = OpenLog(m_Path, "a+");
    if (!m_File)
        return false;
    std::fputs(DashLine, m_File);
    WriteTime(m_File, "CloseTime: %m/%d/%Y at %H:%M:%S");
    std::fputs("\n\n", m_File);
    std::fclose(m_File);
    m_File = nullptr;
    return true;
}

bool ZLog::Print(const char* format, ...)
{
    if (!format)
        return true;
    va_list args;
    va_start(args, format);
    const std::string message = Format(format, args);
    va_end(args);
    Deliver(this, m_Path, message);
    return true;
}

void ZLog::SetErrorLog(ZLog* log)
{
    s_errorLog = log;
}

ZLog* ZLog::GetErrorLog()
{
    return s_errorLog;
}

void ZLog::ReportError(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::string message = Format(format, args);
    va_end(args);
    Deliver(s_errorLog, s_errorLog ? s_errorLog->m_Path : nullptr, message);
}

uint32_t ZLog::ErrorCount()
{
    return s_errorCount.load(std::memory_order_relaxed);
}

uint32_t ZLog::CauseCount()
{
    std::lock_guard<std::mutex> lock(s_toldLock);
    return static_cast<uint32_t>(s_told.size());
}

void ZLog::SetObserver(ZLogObserver observer)
{
    s_observer = observer;
}
