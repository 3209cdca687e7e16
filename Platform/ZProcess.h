#pragma once
// Starting another program and waiting for it: posix_spawn with an argument vector (the program's path
// alone), no shell, no search of the PATH, the given folder as its current folder, standard streams shared.
#include "ZExport.h"

#include <string>

// False when the program could not be started. Otherwise true once it ended; exitCode gets its exit status
// (128 + the signal's number when a signal ended it).
ZAVEX_API bool ZPlatformRunAndWait(const std::string& program, const std::string& folder, int* exitCode);
