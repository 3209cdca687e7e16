// Chunk files read through ZFile: chunks looked up by text and numeric ids from several start positions
// (before, inside and past the buffer), their lengths, their data copied out with LoadChunk and read in
// place through GetChunkPtr. Both views of a chunk hold the same bytes.
#include "core/ZFile.h"

#include "fuzz/FuzzFiles.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
uint32_t GetLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void ReadChunk(ZFile& file)
{
    const long length = file.ChunkLength();
    if (length < 0)
        std::abort();
    const uint8_t* inPlace = static_cast<const uint8_t*>(file.GetChunkPtr());
    if (!inPlace)
        std::abort();
    std::vector<uint8_t> copy(static_cast<size_t>(length) + 1);
    const unsigned long copied = file.LoadChunk(copy.data(), length);
    if (copied > static_cast<unsigned long>(length))
        std::abort();
    if (copied > 0 && std::memcmp(copy.data(), inPlace, copied) != 0)
        std::abort();
    // The whole chunk as its length gives it lies in the buffer.
    volatile uint8_t sum = 0;
    for (long i = 0; i < length; ++i)
        sum = static_cast<uint8_t>(sum + inPlace[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("input.chunks", data, size);
    ZFile file;
    if (!file.Open(path.c_str(), ZFM_READ))
        return 0;

    std::vector<std::string> ids = {"ZR23", "FETE", "TILE", "NORM", "", "A"};
    for (size_t at = 0; at + 4 <= size && ids.size() < 12; at += 8)
        ids.emplace_back(reinterpret_cast<const char*>(data + at), 4);
    const long last = size > 0 ? static_cast<long>(data[size - 1]) : 0;
    const long starts[] = {0, -1, last, static_cast<long>(size) / 2, static_cast<long>(size) + 8};

    for (const std::string& id : ids) {
        for (long start : starts) {
            if (file.FindChunk(id.c_str(), start))
                ReadChunk(file);
        }
    }
    for (size_t at = 0; at + 4 <= size && at < 64; at += 4) {
        if (file.FindChunk(GetLE32(data + at), last))
            ReadChunk(file);
    }
    // A chunk read after the position moved elsewhere.
    file.Seek(last, ZFS_SET);
    file.ChunkLength();
    file.Close();
    file.ChunkLength();
    if (file.GetChunkPtr())
        std::abort();
    return 0;
}
