#pragma once
// MoviePlayer: one movie played into a texture for the game's own movie loop. The file is read by
// ZMovieFile on a streaming thread of the player's own, which hands each picture, as 24-bit bottom-up RGB,
// to its TextureRenderer at the picture's time (the renderer fills the texture on that thread) and keeps
// the decoded sound for the main thread (TakeSound).
//
// Threads: the streaming thread uses the reader and the renderer's DoRenderSample, and writes the position,
// the end flag and the sound queue under the player's mutex; every other call is the main thread's. Stop
// asks the thread to stop and joins it; the destructor stops first.
//
// Position: the time of the last picture handed to the renderer, in seconds from the start, kept below the
// duration until the whole movie has been read, then at least the duration (the file's duration is only
// an estimate, so reaching it means the end).
#include "ZMediaType.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IDirect3DDevice9;
class IDirect3DTexture9;
class TextureRenderer;
class ZMovieFile;

class MoviePlayer
{
public:
    MoviePlayer();
    ~MoviePlayer(); // Stop
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens the movie on the device, makes the renderer and its texture and starts playing. 0; E_FAIL
    // without a device or when the renderer cannot be made; VFW_E_NOT_FOUND for a missing file, E_FAIL for
    // a file that cannot be played; the renderer's status when it refuses the video.
    long Open(IDirect3DDevice9* device, const std::string& path);
    // Starts (or, after Stop or the end, starts again from the first picture). E_FAIL before Open or when
    // the movie cannot be rewound.
    long Run();
    // Stops the streaming thread (joined). Safe to call again.
    long Stop();
    double Duration() const;
    double Position() const;
    // The renderer's texture with a reference for the caller; null before Open.
    IDirect3DTexture9* Texture() const;

    bool HasSound() const;
    uint32_t GetSampleRate() const;
    uint32_t GetChannels() const;
    // Takes the sound decoded since the last call (interleaved 16-bit samples).
    std::vector<int16_t> TakeSound();

    int32_t GetVideoWidth() const { return m_VideoWidth; }
    int32_t GetVideoHeight() const { return m_VideoHeight; }
    int32_t GetPitch() const { return m_Pitch; }

private:
    void StreamMain();

    std::unique_ptr<ZMovieFile> m_File;          // the streaming thread's while it runs
    std::unique_ptr<TextureRenderer> m_Renderer; // DoRenderSample on the streaming thread only
    int32_t m_VideoWidth = 0;
    int32_t m_VideoHeight = 0;
    int32_t m_Pitch = 0;
    // What the reader said at Open (the reader itself is the streaming thread's while it runs).
    double m_Duration = 0.0;
    bool m_HasSound = false;
    uint32_t m_SampleRate = 0;
    uint32_t m_Channels = 0;
    bool m_Started = false; // main thread: Run was called since Open or the last rewind

    // Shared with the streaming thread, under m_Guard.
    mutable std::mutex m_Guard;
    std::condition_variable m_Wake;
    bool m_StopRequested = false;
    bool m_Ended = false;
    double m_Position = 0.0;
    std::vector<int16_t> m_Sound;

    std::thread m_Stream;
};
