// The player profile store (the registry file): read, changed and saved again.
#include "ZRegistry.h"

#include "fuzz/FuzzFiles.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("registry.txt", data, size);
    ZRegistry registry(path);
    for (const std::string& key : registry.GetSubKeys("SOFTWARE"))
        registry.GetValueNames("SOFTWARE\\" + key);
    registry.SetNumber("SOFTWARE\\Fuzz", "n", 1);
    // A store not read whole is kept aside by the save: stderr says so on every run, so it is quiet here.
    std::FILE* saved = std::freopen("/dev/null", "w", stderr);
    registry.Save();
    (void)saved;
    std::remove((path + ".unread-1").c_str());
    return 0;
}
