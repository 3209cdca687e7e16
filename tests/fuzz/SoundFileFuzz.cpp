// Fuzz target: the sound file reader on arbitrary bytes, read whole and mixed down, then as a stream in
// small pieces. Any input must end in data or an error, never a crash or an unbounded allocation.
#include "ZSoundFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZSoundFile file;
    std::vector<int16_t> pcm;
    if (file.OpenMemory(data, size)) {
        file.ReadAll(pcm);
        file.ReadAllMono(pcm);
        if (file.Rewind()) {
            int16_t piece[512 * ZSoundFile::MaxChannels];
            for (int i = 0; i < 64 && file.Read(piece, 512) > 0; ++i) {
            }
        }
    }
    return 0;
}
