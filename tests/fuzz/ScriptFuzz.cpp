// Script texts (map scripts, start-up scripts, saved globals): loaded and run in a state with the libraries,
// then the globals they leave are saved as text and that text is loaded again. A run is stopped after a
// fixed number of instructions, so an endless loop ends the run instead of the fuzzer, and the state may
// hold a fixed amount of memory (a library call such as strrep allocates within one instruction): beyond
// it the script gets Lua's memory error. Both bounds keep one input to a few milliseconds.
#include "core/ZFile.h"
#include "core/ZScript.h"

#include "fuzz/FuzzFiles.h"

extern "C" {
#include <lua.h>
}

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {
constexpr size_t MemoryLimit = 32u << 20;
constexpr uint64_t InstructionBudget = 200000;

struct Memory
{
    size_t used;
};

void* LimitedAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* memory = static_cast<Memory*>(ud);
    if (newSize == 0) {
        std::free(block);
        memory->used -= oldSize < memory->used ? oldSize : memory->used;
        return nullptr;
    }
    if (newSize > oldSize && memory->used + (newSize - oldSize) > MemoryLimit)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        memory->used = memory->used - (oldSize < memory->used ? oldSize : memory->used) + newSize;
    return grown;
}

// The state's allocator, from here on bounded by MemoryLimit (the library the state opened counts too).
void Limit(ZScript& script, Memory& memory)
{
    lua_State* L = script.GetState();
    memory.used =
        static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, LimitedAlloc, &memory);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::Folder() + "/saved.lua";
    Memory memory{};
    {
        ZScript script(true);
        Limit(script, memory);
        script.DoString("_ALERT = function(s) end");
        script.SetInstructionBudget(InstructionBudget);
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
