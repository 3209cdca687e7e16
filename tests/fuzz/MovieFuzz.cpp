// The movie reader on arbitrary bytes: opening and decoding must fail cleanly, never crash or hang.
#include "ZMovieFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::unique_ptr<ZMovieFile> movie(ZMovieFile::OpenMemory(data, size, error));
    if (!movie)
        return 0;
    // A bounded number of items keeps each run short; a looping rewind is tried once.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 64; ++i) {
            if (movie->Next() == ZMovieFile::Item::End)
                break;
        }
        if (!movie->Rewind())
            break;
    }
    return 0;
}
