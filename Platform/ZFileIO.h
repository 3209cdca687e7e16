#pragma once
// The file-system boundary of the engine on POSIX. Engine path texts keep '\' as their separator; every
// function here takes such a text ('/' is accepted too), turns it into a POSIX path and resolves each
// component without regard to letter case, so data named on a case-blind system opens as written. A name
// that exists in several casings resolves to the exact one, else to the first in byte order. A path that
// starts with a separator is absolute; any other is relative to the current folder.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Resolves an existing file or folder; false when some component is missing.
ZAVEX_API bool ZPlatformResolve(const char* enginePath, std::string& out);
// Resolves a path to write: every folder must exist (found case-blind); the last component takes the casing
// of an existing entry of that name, otherwise it is used as given.
ZAVEX_API bool ZPlatformResolveForWrite(const char* enginePath, std::string& out);

// Size of a regular file, -1 when it cannot be opened.
ZAVEX_API int64_t ZPlatformFileLength(const char* enginePath);
// Reads at most maxLength bytes from the start; -1 when the file cannot be opened or read.
ZAVEX_API int64_t ZPlatformReadFile(const char* enginePath, void* buffer, uint64_t maxLength);
// Writes the whole block to a temporary file beside the target, syncs it and renames it over the target
// only when every byte was written and the file closed cleanly, then syncs the folder; a failure leaves any
// old file untouched.
ZAVEX_API bool ZPlatformWriteFile(const char* enginePath, const void* data, uint64_t length);

// Creates a new empty file beside the (resolved, POSIX) target path, for a caller that fills it, syncs it
// (ZPlatformSyncFile) and then renames it over the target (ZPlatformReplace); false when none can be made.
// Its name is ".<target name>.<process id>.<six characters>"; temporary files of the same target left by
// processes that no longer run (killed mid-save) are removed first.
ZAVEX_API bool ZPlatformMakeTempBeside(const std::string& target, std::string& tempOut);
// Flushes a POSIX file's contents to the disk; false when that fails.
ZAVEX_API bool ZPlatformSyncFile(const std::string& path);
// Renames a POSIX path over another (atomic on one file system) and syncs the folder so that the rename
// itself is on the disk; or removes a POSIX path.
ZAVEX_API bool ZPlatformReplace(const std::string& from, const std::string& to);
ZAVEX_API bool ZPlatformRemove(const std::string& path);

// The full path of the running program; false when it cannot be read or does not fit.
ZAVEX_API bool ZPlatformProgramPath(char* out, size_t size);

// Folder listing in the manner of find-first/find-next. The pattern is a folder path and a last component
// that may hold the wildcards '*' and '?' ("*.*" matches every name, as "*" does); names match without
// regard to case. Entries come in byte order of their names; "." and ".." are left out.
constexpr intptr_t ZFIND_NONE = -1;
struct ZFindData
{
    char name[256];
    bool folder;
};
ZAVEX_API intptr_t ZPlatformFindFirst(const char* pattern, ZFindData* data); // ZFIND_NONE when none
ZAVEX_API bool ZPlatformFindNext(intptr_t handle, ZFindData* data);
ZAVEX_API void ZPlatformFindClose(intptr_t handle);
