#pragma once
// The full path of a module already loaded in the process, found by its file name (the loader's list of
// loaded objects is read; nothing is loaded).
#include "ZExport.h"

#include <string>

// True, with the module's absolute path in out, when a loaded module's file name equals fileName
// (compared without regard to case); false when none is loaded.
ZAVEX_API bool ZPlatformLoadedModulePath(const char* fileName, std::string& out);
