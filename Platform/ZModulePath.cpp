/*
 * Walks the loader's list of loaded objects with dl_iterate_phdr, passing the wanted name and the
 * result through ModuleSearch, and stops at the first match.
 */
#include "ZModulePath.h"

#include <link.h>
#include <strings.h>

#include <cstring>

namespace {
struct ModuleSearch
{
    const char* FileName;
    std::string* Out;
    bool Found;
};

int VisitModule(struct dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<ModuleSearch*>(data);
    const char* path = info->dlpi_name;
    // Skips entries without an absolute path, such as the main program, whose name is empty under
    // glibc.
    if (!path || path[0] != '/')
        return 0;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (strcasecmp(name, search->FileName) != 0)
        return 0;
    *search->Out = path;
    search->Found = true;
    return 1; // stop the walk
}
} // namespace

bool ZPlatformLoadedModulePath(const char* fileName, std::string& out)
{
    if (!fileName || !*fileName)
        return false;
    ModuleSearch search{fileName, &out, false};
    dl_iterate_phdr(VisitModule, &search);
    return search.Found;
}
