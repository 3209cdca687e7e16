#pragma once
// ZMovieFile: a movie file read with FFmpeg (libavformat, libavcodec, libswscale, libswresample; loaded at the
// first Open, see ZFfmpegLibrary.h): its first video stream decoded to pictures of 32-bit pixels (bytes blue,
// green, red, 255: the A8R8G8B8 / X8R8G8B8 texel layout) with the top row first, and its first audio stream,
// when it has one, to interleaved signed 16-bit PCM at the stream's own rate with one or two channels.
//
// Bad input never crashes: a missing file, a file that is not a movie, a movie without a picture stream, a
// picture larger than MaxSize or a truncated stream gives null from Open (with the reason in error) or ends
// the stream early (End, with what was decoded before). Only local files are read (no network protocols).
//
// Not thread-safe: one reader is used by one thread at a time.
#include "ZExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZAVEX_API ZMovieFile
{
public:
    static constexpr uint32_t MaxSize = 4096;

    enum class Item
    {
        Picture, // a picture was decoded into the picture buffer
        Sound,   // PCM was decoded into the sound buffer
        End,     // no more data (or the rest is unreadable)
    };

    // The bytes of a movie held in memory and the read position in them.
    struct MemorySource
    {
        const uint8_t* Data;
        size_t Size;
        size_t Position;
    };

    // Opens a movie file; null with the reason in error. The caller owns the reader (delete).
    static ZMovieFile* Open(const std::string& path, std::string& error);
    // Opens a movie held in memory (the bytes must outlive the reader); for tests and fuzzing.
    static ZMovieFile* OpenMemory(const uint8_t* data, size_t size, std::string& error);
    ~ZMovieFile();

    ZMovieFile(const ZMovieFile&) = delete;
    ZMovieFile& operator=(const ZMovieFile&) = delete;

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    // Seconds; 0 when the file does not say.
    double GetDuration() const { return m_Duration; }
    // Pictures per second as the stream gives it (25 when it does not say).
    double GetFrameRate() const { return m_FrameRate; }
    bool HasSound() const { return m_AudioStream >= 0; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetChannels() const { return m_Channels; }

    // Decodes until the next picture or the next piece of sound.
    Item Next();
    // The last picture: GetWidth() x GetHeight() pixels of 4 bytes, rows packed, top row first; its time in
    // seconds from the start.
    const std::vector<uint8_t>& GetPicture() const { return m_Picture; }
    double GetPictureTime() const { return m_PictureTime; }
    // The last piece of sound: interleaved samples (frames x channels).
    const std::vector<int16_t>& GetSound() const { return m_Sound; }
    // Back to the start; false when the file cannot seek (the caller then treats the movie as ended).
    bool Rewind();

private:
    ZMovieFile() = default;
    bool Setup(std::string& error);
    bool ConvertPicture();
    bool ConvertSound();
    Item Drain();

    void* m_Format = nullptr;    // AVFormatContext
    void* m_Io = nullptr;        // AVIOContext for memory input
    void* m_Video = nullptr;     // AVCodecContext
    void* m_Audio = nullptr;     // AVCodecContext
    void* m_Scaler = nullptr;    // SwsContext
    void* m_Resampler = nullptr; // SwrContext
    int m_ResamplerChannels = 0; // the input the resampler was made for: a frame of another shape remakes it
    int m_ResamplerFormat = -1;
    void* m_Frame = nullptr;  // AVFrame
    void* m_Packet = nullptr; // AVPacket
    MemorySource m_Memory{nullptr, 0, 0};
    int m_VideoStream = -1;
    int m_AudioStream = -1;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    double m_Duration = 0.0;
    double m_FrameRate = 25.0;
    double m_VideoTimeBase = 0.0;
    uint32_t m_SampleRate = 0;
    uint32_t m_Channels = 0;
    bool m_InputEnded = false;
    bool m_VideoDrained = false;
    bool m_AudioDrained = false;
    int64_t m_PictureCount = 0;
    std::vector<uint8_t> m_Picture;
    double m_PictureTime = 0.0;
    std::vector<int16_t> m_Sound;
};
