/*
 * Runs one movie on a thread that pulls items from the reader, waits until each picture is due,
 * flips it bottom-up and hands it to the renderer, while sound is queued as soon as it is read.
 * The waits for pictures are what paces the reading. Open builds the reader and renderer and
 * starts the thread through Run, and Run and Open both join the old thread before they touch what
 * it uses. Position, end flag, stop flag and sound queue are the state both threads share, under
 * m_Guard.
 */
#include "MoviePlayer.h"

#include "TextureRenderer.h"

#include "IDirect3DTexture9.h"
#include "ZMovieFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace {
// Sound waiting for the main thread is capped, so a loop that never takes it does not grow without end.
constexpr size_t MaxQueuedSamples = 48000 * 2 * 4;
} // namespace

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer()
{
    // Destroying a std::thread that is still joinable ends the program, and the thread uses the
    // members about to go.
    Stop();
}

long MoviePlayer::Open(IDirect3DDevice9* device, const std::string& path)
{
    // The thread must be joined before the reader and renderer it uses are reset.
    Stop();
    m_Renderer.reset();
    m_File.reset();
    if (!device)
        return E_FAIL;
    std::error_code missing;
    // With the error_code argument a failed lookup gives false instead of an exception; a
    // directory is refused here too.
    if (!std::filesystem::is_regular_file(path, missing))
        return VFW_E_NOT_FOUND;
    std::string error;
    m_File.reset(ZMovieFile::Open(path, error));
    if (!m_File)
        return E_FAIL;
    m_Renderer = std::make_unique<TextureRenderer>(device);
    ZMediaType type;
    type.MajorType = ZMediaMajorType::Video;
    type.SubType = ZMediaSubType::RGB24;
    type.FormatType = ZMediaFormatType::VideoInfo;
    type.Width = static_cast<int32_t>(m_File->GetWidth());
    type.Height = static_cast<int32_t>(m_File->GetHeight()); // bottom-up
    long status = m_Renderer->CheckMediaType(&type);
    if (status == 0)
        status = m_Renderer->SetMediaType(&type);
    if (status != 0) {
        m_Renderer.reset();
        m_File.reset();
        return status;
    }
    m_VideoWidth = m_Renderer->GetVideoWidth();
    m_VideoHeight = m_Renderer->GetVideoHeight();
    m_Pitch = m_Renderer->GetPitch();
    m_Duration = m_File->GetDuration();
    m_HasSound = m_File->HasSound();
    m_SampleRate = m_File->GetSampleRate();
    m_Channels = m_File->GetChannels();
    // A newly opened file stands at its start, so the first Run skips the rewind.
    m_Started = false;
    return Run();
}

long MoviePlayer::Run()
{
    if (!m_File)
        return E_FAIL;
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        if (m_Stream.joinable() && !m_Ended && !m_StopRequested)
            return 0; // already running
    }
    // A thread that has reached the end is still joinable, and assigning a new thread over it
    // would end the program. The join also makes the reader free to rewind.
    Stop();
    if (m_Started && !m_File->Rewind())
        return E_FAIL;
    m_Started = true;
    {
        // Stop has just set m_StopRequested, even if no thread was running, so it must be cleared
        // before the new thread starts or that thread would quit at once.
        std::lock_guard<std::mutex> lock(m_Guard);
        m_StopRequested = false;
        m_Ended = false;
        m_Position = 0.0;
        m_Sound.clear();
    }
    m_Stream = std::thread(&MoviePlayer::StreamMain, this);
    return 0;
}

long MoviePlayer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        // Set under the lock so that the thread cannot miss the wake-up between testing the flag
        // and going to sleep. The lock is dropped before the join, because the thread needs it to
        // see the flag.
        m_StopRequested = true;
    }
    m_Wake.notify_all();
    if (m_Stream.joinable())
        m_Stream.join();
    return 0;
}

double MoviePlayer::Duration() const
{
    return m_File ? m_Duration : 0.0;
}

// With a duration of 10.0, a picture at 10.2 still reports just under 10.0 while streaming; after
// the end the stored 10.2 is returned as it is.
double MoviePlayer::Position() const
{
    std::lock_guard<std::mutex> lock(m_Guard);
    if (m_Ended)
        return m_Position;
    // The file's duration is an estimate (a short program stream may say less than it holds): only the end
    // of the stream brings the position to it.
    return m_Duration > 0.0 ? std::min(m_Position, std::nextafter(m_Duration, 0.0)) : 0.0;
}

IDirect3DTexture9* MoviePlayer::Texture() const
{
    IDirect3DTexture9* texture = m_Renderer ? m_Renderer->GetTexture() : nullptr;
    if (texture)
        texture->AddRef();
    return texture;
}

bool MoviePlayer::HasSound() const
{
    return m_File && m_HasSound;
}

uint32_t MoviePlayer::GetSampleRate() const
{
    return m_File ? m_SampleRate : 0;
}

uint32_t MoviePlayer::GetChannels() const
{
    return m_File ? m_Channels : 0;
}

std::vector<int16_t> MoviePlayer::TakeSound()
{
    std::vector<int16_t> sound;
    std::lock_guard<std::mutex> lock(m_Guard);
    // The swap leaves the queue empty and copies no samples while the lock is held.
    sound.swap(m_Sound);
    return sound;
}

void MoviePlayer::StreamMain()
{
    using Clock = std::chrono::steady_clock;
    // Picture times count from here, so a restarted movie gets a fresh clock.
    const Clock::time_point start = Clock::now();
    const size_t width = static_cast<size_t>(m_VideoWidth);
    const size_t height = static_cast<size_t>(m_VideoHeight);
    const size_t pitch = static_cast<size_t>(m_Pitch);
    std::vector<uint8_t> rgb(pitch * height, 0);
    for (;;) {
        const ZMovieFile::Item item = m_File->Next();
        if (item == ZMovieFile::Item::Picture) {
            const double time = m_File->GetPictureTime();
            {
                std::unique_lock<std::mutex> lock(m_Guard);
                const auto due =
                    start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(time));
                // A picture at 0.04 s waits until 40 ms after the start; one that is already late
                // goes on without waiting. Stop cuts the wait short.
                m_Wake.wait_until(lock, due, [this] { return m_StopRequested; });
                if (m_StopRequested)
                    return;
            }
            // 24-bit rows, bottom row first, as the decoder's RGB output comes.
            const std::vector<uint8_t>& picture = m_File->GetPicture();
            for (size_t row = 0; row < height; ++row) {
                // The reader's rows are top first with four bytes a pixel, so for 320 by 240 the
                // first output row is read from byte 239 * 320 * 4 = 305920. The fourth byte of
                // each pixel is dropped.
                const uint8_t* from = picture.data() + (height - 1 - row) * width * 4;
                uint8_t* to = rgb.data() + row * pitch;
                for (size_t x = 0; x < width; ++x) {
                    to[x * 3] = from[x * 4];
                    to[x * 3 + 1] = from[x * 4 + 1];
                    to[x * 3 + 2] = from[x * 4 + 2];
                }
            }
            const ZMediaSample sample{rgb.data(), rgb.size()};
            // Called without m_Guard, so the main thread can read the position or take sound
            // during the copy. The position moves on only afterwards.
            m_Renderer->DoRenderSample(&sample);
            std::lock_guard<std::mutex> lock(m_Guard);
            m_Position = time;
        } else if (item == ZMovieFile::Item::Sound) {
            const std::vector<int16_t>& sound = m_File->GetSound();
            std::lock_guard<std::mutex> lock(m_Guard);
            if (m_StopRequested)
                return;
            // The cap is 384000 samples, four seconds of 48 kHz stereo. A block that would cross
            // it is dropped whole: with 380000 waiting, 5000 more are not added.
            if (m_Sound.size() + sound.size() <= MaxQueuedSamples)
                m_Sound.insert(m_Sound.end(), sound.begin(), sound.end());
        } else {
            std::lock_guard<std::mutex> lock(m_Guard);
            m_Ended = true;
            // A last picture at 9.96 in a movie of 10.0 is raised to 10.0 here, which is what ends
            // a loop that compares position with duration.
            m_Position = std::max(m_Position, m_Duration);
            return;
        }
    }
}
