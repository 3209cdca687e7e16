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
    // A store not read whole is kept aside by the save, which says so on standard error every time: the
    // harness runs with -close_fd_mask=2 (ProfileStoreFuzz.options), which keeps the sanitizers' reports.
    registry.Save();
    std::remove((path + ".unread-1").c_str());
    return 0;
}
