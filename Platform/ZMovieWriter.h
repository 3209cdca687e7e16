#pragma once
// ZMovieWriter: writes a small movie with FFmpeg: MPEG-1 pictures and, when a sample rate is given, MPEG
// audio layer II mono sound in an MPEG program stream (".mpg"). Made for the demo-data tool and for test
// fixtures; the output is bit-exact, so the same input always gives the same bytes.
#include "ZExport.h"

#include <cstdint>
#include <string>

class ZAVEX_API ZMovieWriter
{
public:
    // Width and height even; rate pictures per second; sampleRate 0 for a silent movie (else 32000, 44100 or
    // 48000). Null with the reason in error. The caller owns the writer (delete).
    static ZMovieWriter* Create(const std::string& path, uint32_t width, uint32_t height, uint32_t rate,
                                uint32_t sampleRate, std::string& error);
    // Finishes the file if Finish was not called.
    ~ZMovieWriter();

    ZMovieWriter(const ZMovieWriter&) = delete;
    ZMovieWriter& operator=(const ZMovieWriter&) = delete;

    // One picture of width x height pixels of 4 bytes (blue, green, red, unused), top row first.
    bool WritePicture(const uint8_t* pixels);
    // Mono samples; they are encoded as whole audio frames fill up.
    bool WriteSound(const int16_t* samples, size_t count);
    // Flushes the encoders and writes the trailer.
    bool Finish();

private:
    ZMovieWriter() = default;
    bool Encode(void* codec, void* frame, void* stream);

    void* m_Format = nullptr;
    void* m_Video = nullptr;
    void* m_Audio = nullptr;
    void* m_VideoStream = nullptr;
    void* m_AudioStream = nullptr;
    void* m_Picture = nullptr;
    void* m_SoundFrame = nullptr;
    void* m_Scaler = nullptr;
    void* m_Packet = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    int64_t m_PictureCount = 0;
    int64_t m_SampleCount = 0;
    int16_t* m_Pending = nullptr;
    size_t m_PendingCount = 0;
    bool m_Finished = false;
};
