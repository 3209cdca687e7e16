// Script texts (map scripts, start-up scripts, saved globals): loaded and run in a state with the libraries,
// then the globals they leave are saved as text and that text is loaded again. A run is stopped after a
// fixed number of instructions, so an endless loop ends the run instead of the fuzzer.
#include "core/ZFile.h"
#include "core/ZScript.h"

#include "fuzz/FuzzFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::Folder() + "/saved.lua";
    {
        ZScript script(true);
        script.DoString("_ALERT = function(s) end");
        script.SetInstructionBudget(1000000);
        script.DoBuffer(reinterpret_cast<const char*>(data), size, "fuzz");
        ZFile file;
        file.SetName(path.c_str());
        if (!script.SaveText(&file))
            return 0;
    }
    // What SaveText wrote loads again.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ZScript reloaded(true);
    reloaded.DoString("_ALERT = function(s) end");
    if (reloaded.DoBuffer(text.data(), text.size(), "saved") != ZSCRIPT_OK)
        std::abort();
    return 0;
}
