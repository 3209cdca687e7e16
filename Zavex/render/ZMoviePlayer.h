#pragma once
// ZMoviePlayer: one movie played into a texture. The movie is read by ZMovieFile (FFmpeg) on a decoder
// thread of the player's own; the main thread copies each new picture into the movie texture (made through
// the render device; its native texture is locked and filled, top row first) and hands the decoded sound to
// the sound driver's PCM stream, both in Update.
//
// Threads: the decoder thread touches only the reader and the hand-over slot (one picture, the sound queue,
// the ended flag), all under the player's mutex; the texture, the render device and the sound driver are
// used on the main thread only. Stop asks the decoder to stop and joins it; the destructor stops first, so
// nothing the thread uses is freed while it runs.
//
// Paced (the default): each picture is handed over at its time from Run, a late main thread sees the
// newest one. Unpaced: each picture waits until Update has taken it (tools and tests that want every
// picture). Looping: at the end the movie starts again from its first picture instead of ending.
//
// Ended: the decoder has read the whole movie (and is not looping) and Update has taken its last picture.
#include "ZExport.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZMovieFile;
class ZRenderDevice;
class ZSoundDriver;
class ZTexture;

class ZAVEX_API ZMoviePlayer
{
public:
    // Opens the movie and makes its texture (video width x height) on the device; null with the reason in
    // error for a missing or unreadable movie or when the texture cannot be made. The caller owns the player.
    static ZMoviePlayer* Open(ZRenderDevice* device, const char* path, std::string& error);
    ~ZMoviePlayer();

    ZMoviePlayer(const ZMoviePlayer&) = delete;
    ZMoviePlayer& operator=(const ZMoviePlayer&) = delete;

    // Both before Run.
    void SetPaced(bool paced) { m_Paced = paced; }
    void SetLooping(bool looping) { m_Looping = looping; }

    // Starts (or, after an end or a stop, restarts from the beginning) the decoder thread. Sound goes to
    // the driver's PCM stream when the movie has sound and the driver takes PCM; null plays it silent. 0, or
    // E_FAIL when the movie cannot be rewound for a restart.
    long Run(ZSoundDriver* sound);
    // Stops the decoder thread (joined) and closes the sound stream. Safe to call again.
    void Stop();

    // Main thread: takes a waiting picture into the texture and hands waiting sound to the driver. True when
    // a new picture was taken.
    bool Update();
    // Waits up to that long for the decoder to finish; true when the movie has ended (see above). Takes no
    // picture itself.
    bool WaitForEnd(unsigned int milliseconds);
    bool HasEnded() const { return m_Ended; }

    double GetDuration() const { return m_Duration; }
    // Time of the picture in the texture, in seconds from the start of the current pass.
    double GetPosition() const { return m_Position; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    // Pictures taken into the texture since Run.
    uint32_t GetPictureCount() const { return m_PictureCount; }
    // The movie texture (borrowed; A8R8G8B8, top row first).
    ZTexture* GetTexture() const { return m_Texture; }

private:
    ZMoviePlayer() = default;
    void DecoderMain();
    void Join();
    // Copies the front picture into level 0 of the native texture (32-bit formats as they are, A1R5G5B5
    // reduced); a texture of another format or size is left alone.
    void FillTexture();

    ZMovieFile* m_File = nullptr;      // owned; the decoder thread's while it runs
    ZRenderDevice* m_Device = nullptr; // borrowed
    ZTexture* m_Texture = nullptr;     // one reference
    ZSoundDriver* m_Sound = nullptr;   // borrowed, main thread only
    int32_t m_SoundStream = -1;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    double m_Duration = 0.0;
    bool m_Paced = true;
    bool m_Looping = false;
    bool m_HasSound = false;
    uint32_t m_SoundChannels = 0;

    // Main thread only.
    std::vector<uint8_t> m_Front;
    double m_Position = 0.0;
    uint32_t m_PictureCount = 0;
    bool m_Ended = false;

    // Shared with the decoder thread, under m_Guard.
    std::mutex m_Guard;
    std::condition_variable m_Changed;
    std::vector<uint8_t> m_Pending;
    double m_PendingTime = 0.0;
    bool m_HasPending = false;
    std::vector<int16_t> m_SoundQueue;
    bool m_DecoderDone = false;
    bool m_StopRequested = false;

    std::thread m_Decoder;
};
