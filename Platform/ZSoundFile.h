#pragma once
// ZSoundFile: a sound file decoded to 16-bit PCM (libsndfile: WAV, OGG/Vorbis, FLAC, AIFF and the other
// formats it knows). The format is found from the file's contents, never from its name, so a file whose
// extension lies still decodes when its contents are good. Anything that is not a sound the engine can
// play gives false and a one-line reason in GetError(): a missing file, an unknown or damaged format, more
// than two channels, an impossible rate, a file cut short (fewer frames than its header announces), a
// decoding error part-way. Nothing in a file can make the reader crash or allocate beyond MaxSamples.
//
// A file is read whole (ReadAll, for samples) or piece by piece (Read, for streams). Engine path texts are
// resolved through the file-system boundary ('\' separators, names without regard to case).
// One object per thread; no shared state.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZAVEX_API ZSoundFile
{
public:
    static constexpr int MaxChannels = 2;
    static constexpr int MinRate = 1000;
    static constexpr int MaxRate = 192000;
    static constexpr int64_t MaxSamples = int64_t(1) << 26; // 64 Mi samples (128 MiB of PCM) per read-all

    ZSoundFile();
    ~ZSoundFile();
    ZSoundFile(const ZSoundFile&) = delete;
    ZSoundFile& operator=(const ZSoundFile&) = delete;

    // Opens a file named by an engine path; false with the reason in GetError().
    bool Open(const char* enginePath);
    // Opens a file held in memory; the bytes are borrowed and must outlive the object (or Close).
    bool OpenMemory(const void* data, size_t size);
    void Close();
    bool IsOpen() const { return m_File != nullptr; }

    int GetChannels() const { return m_Channels; }
    int GetSampleRate() const { return m_Rate; }
    // The frame count the header announces (a frame is one sample per channel).
    int64_t GetFrameCount() const { return m_Frames; }
    const std::string& GetError() const { return m_Error; }

    // Reads up to frames frames of interleaved PCM into out (frames x channels values). Returns the frames
    // read, 0 at the end, -1 on a decoding error (GetError). A file that ends before the frames its header
    // announced counts as an error.
    int64_t Read(int16_t* out, int64_t frames);
    // Back to the first frame; false when the file cannot seek.
    bool Rewind();
    // Every frame of the file from the start, interleaved; false on any error (pcm then empty).
    bool ReadAll(std::vector<int16_t>& pcm);
    // As ReadAll, mixed down to one channel (the mean of the channels).
    bool ReadAllMono(std::vector<int16_t>& pcm);

    // Internal: the memory reader's state (used by the virtual I/O callbacks).
    struct MemoryView
    {
        const unsigned char* Data = nullptr;
        int64_t Size = 0;
        int64_t Position = 0;
    };

private:
    bool Finish(void* file, const char* name);
    bool Fail(std::string reason);

    void* m_File; // SNDFILE*
    MemoryView m_Memory;
    std::string m_Name;
    std::string m_Error;
    int m_Channels;
    int m_Rate;
    int64_t m_Frames;
    int64_t m_Position; // frames read so far
};
