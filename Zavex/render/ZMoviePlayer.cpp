/*
 * Plays a movie by splitting the work between a decoder thread, which reads pictures and sound,
 * and the caller's thread, which moves them on. Open builds a player around a file and a texture,
 * Run starts the thread, and an Update swaps out the waiting picture, fills the texture and passes
 * on the queued sound. The two sides meet in the pending picture, the sound queue and the done and
 * stop flags, guarded by one mutex and signalled through one condition variable. Run, Update and
 * Stop must stay on one thread, since the stream and position fields they share have no lock.
 */
#include "render/ZMoviePlayer.h"

#include "IDirect3DTexture9.h"
#include "ZFileIO.h"
#include "ZMovieFile.h"
#include "ZWinTypes.h"

#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"
#include "sound/ZSoundDriver.h"

#include <chrono>
#include <cstring>

namespace {
// Sound waiting for the main thread is capped (a main thread that never calls Update must not make the
// queue grow without end): about ten seconds of stereo at 48 kHz.
constexpr size_t MaxQueuedSamples = 48000 * 2 * 10;
} // namespace

ZMoviePlayer* ZMoviePlayer::Open(ZRenderDevice* device, const char* path, std::string& error)
{
    if (!device) {
        error = "no render device for the movie texture";
        return nullptr;
    }
    if (!path || !*path) {
        error = "no movie file named";
        return nullptr;
    }
    // Engine paths ('\\' separators, any case) are resolved to the file on disk.
    std::string resolved;
    // A name that does not resolve is still tried as given, so any error then comes from the
    // reader.
    if (!ZPlatformResolve(path, resolved))
        resolved = path;
    ZMovieFile* file = ZMovieFile::Open(resolved, error);
    if (!file)
        return nullptr;
    ZTexture* texture = nullptr;
    // A 32-bit texture (flag 0): the flag-1 textures are 16-bit images with four bits a colour.
    if (FAILED(device->CreateTexture(static_cast<long>(file->GetWidth()), static_cast<long>(file->GetHeight()),
                                     &texture, 0)) ||
        !texture) {
        error = std::string("movie ") + path + ": its texture could not be made";
        // No player owns the reader yet, so it has to be freed here; after the hand-over below the
        // destructor does it.
        delete file;
        return nullptr;
    }
    auto* player = new ZMoviePlayer();
    player->m_File = file;
    player->m_Device = device;
    player->m_Texture = texture;
    player->m_Width = file->GetWidth();
    player->m_Height = file->GetHeight();
    player->m_Duration = file->GetDuration();
    player->m_HasSound = file->HasSound();
    player->m_SoundChannels = file->GetChannels();
    return player;
}

ZMoviePlayer::~ZMoviePlayer()
{
    Stop();
    delete m_File;
    if (m_Texture)
        m_Texture->Release();
}

long ZMoviePlayer::Run(ZSoundDriver* sound)
{
    // A joinable thread may already have finished, so the flags decide: only a decoder that is
    // neither done nor asked to stop turns this call into a no-op.
    if (m_Decoder.joinable()) {
        std::lock_guard<std::mutex> lock(m_Guard);
        if (!m_DecoderDone && !m_StopRequested)
            return 0; // already playing
    }
    // Joins a finished thread and closes its stream; assigning to a std::thread that is still
    // joinable would terminate the program.
    Stop();
    if ((m_PictureCount > 0 || m_Ended) && !m_File->Rewind())
        return E_FAIL;
    m_Ended = false;
    m_Position = 0.0;
    m_PictureCount = 0;
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        m_HasPending = false;
        m_SoundQueue.clear();
        m_DecoderDone = false;
        m_StopRequested = false;
    }
    m_Sound = sound;
    if (m_Sound && m_HasSound)
        m_SoundStream = m_Sound->OpenPcmStream(m_File->GetSampleRate(), m_SoundChannels);
    m_Decoder = std::thread(&ZMoviePlayer::DecoderMain, this);
    return 0;
}

void ZMoviePlayer::Join()
{
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        // Set under the mutex so that the decoder cannot test the flag, miss the notification and
        // then go to sleep.
        m_StopRequested = true;
    }
    m_Changed.notify_all();
    if (m_Decoder.joinable())
        m_Decoder.join();
}

void ZMoviePlayer::Stop()
{
    Join();
    if (m_Sound && m_SoundStream >= 0)
        m_Sound->ClosePcmStream(m_SoundStream);
    // -1 means no stream is open, so a second Stop closes nothing.
    m_SoundStream = -1;
    m_Sound = nullptr;
}

// Reading and copying a picture happen outside the lock, so Update is held up only for a swap or
// for the append of one sound block.
void ZMoviePlayer::DecoderMain()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    double passStart = 0.0;   // where the current pass begins on the clock from Run
    double lastPicture = 0.0; // time of the last picture of this pass
    std::vector<uint8_t> back;
    for (;;) {
        const ZMovieFile::Item item = m_File->Next();
        if (item == ZMovieFile::Item::Picture) {
            lastPicture = m_File->GetPictureTime();
            back = m_File->GetPicture();
            std::unique_lock<std::mutex> lock(m_Guard);
            if (m_Paced) {
                // Due times count from the thread's start: a pass that began at 10 s shows its 0.5
                // s picture at 10.5 s. A due time already past returns at once, and a stop cuts
                // the wait short.
                const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(passStart + lastPicture));
                m_Changed.wait_until(lock, due, [this] { return m_StopRequested; });
            } else {
                m_Changed.wait(lock, [this] { return m_StopRequested || !m_HasPending; });
            }
            if (m_StopRequested)
                return;
            // When paced, a picture nobody took moves into back and is overwritten by the next
            // read; this is how a late main thread skips pictures.
            m_Pending.swap(back);
            m_PendingTime = lastPicture;
            m_HasPending = true;
        } else if (item == ZMovieFile::Item::Sound) {
            const std::vector<int16_t>& sound = m_File->GetSound();
            std::lock_guard<std::mutex> lock(m_Guard);
            if (m_StopRequested)
                return;
            // A block that does not fit is dropped whole: with 959,000 samples queued, 1,000 more
            // still fit and 2,048 do not.
            if (m_SoundQueue.size() + sound.size() <= MaxQueuedSamples)
                m_SoundQueue.insert(m_SoundQueue.end(), sound.begin(), sound.end());
        } else {
            if (m_Looping && m_File->Rewind()) {
                // The last picture keeps its own display time before the next pass: at 25 pictures
                // a second, a last picture at 9.96 s puts the next start at 10.00 s.
                passStart += lastPicture + 1.0 / m_File->GetFrameRate();
                std::lock_guard<std::mutex> lock(m_Guard);
                if (m_StopRequested)
                    return;
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_Guard);
                m_DecoderDone = true;
            }
            m_Changed.notify_all();
            return;
        }
    }
}

bool ZMoviePlayer::Update()
{
    bool taken = false;
    std::vector<int16_t> sound;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_Guard);
        if (m_HasPending) {
            m_Front.swap(m_Pending);
            m_Position = m_PendingTime;
            m_HasPending = false;
            taken = true;
        }
        sound.swap(m_SoundQueue);
        // Tested after the slot is emptied, so the call that takes the last picture can also mark
        // the end.
        done = m_DecoderDone && !m_HasPending;
    }
    if (taken) {
        // Wakes an unpaced decoder that is waiting for the slot to become free.
        m_Changed.notify_all();
        FillTexture();
        ++m_PictureCount;
    }
    // The driver is given samples per channel: 9,600 stereo samples are passed as 4,800.
    if (!sound.empty() && m_Sound && m_SoundStream >= 0 && m_SoundChannels > 0)
        m_Sound->QueuePcm(m_SoundStream, sound.data(), static_cast<uint32_t>(sound.size() / m_SoundChannels));
    if (done)
        m_Ended = true;
    return taken;
}

void ZMoviePlayer::FillTexture()
{
    auto* native = static_cast<IDirect3DTexture9*>(static_cast<IDirect3DBaseTexture9*>(m_Texture->GetCustomData()));
    if (!native || native->GetWidth() != m_Width || native->GetHeight() != m_Height)
        return;
    const D3DFORMAT format = native->GetFormat();
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8 && format != D3DFMT_A1R5G5B5)
        return;
    D3DLOCKED_RECT locked{};
    if (FAILED(native->LockRect(0, &locked, nullptr, 0)))
        return;
    // Rows of the front picture are packed at four bytes a pixel, while the texture's pitch may be
    // wider, so each side steps by its own row length.
    const size_t sourcePitch = static_cast<size_t>(m_Width) * 4;
    for (uint32_t row = 0; row < m_Height; ++row) {
        const uint8_t* from = m_Front.data() + row * sourcePitch;
        auto* to = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * static_cast<size_t>(locked.Pitch);
        if (format != D3DFMT_A1R5G5B5) {
            std::memcpy(to, from, sourcePitch);
            continue;
        }
        // 16 bits: top bit set, then red, green and blue in five bits each.
        for (uint32_t x = 0; x < m_Width; ++x) {
            const uint8_t* pixel = from + static_cast<size_t>(x) * 4;
            // Source bytes run blue, green, red: 255, 128, 64 become 31, 16 and 8, which pack to
            // 0xA21F.
            const auto texel =
                static_cast<uint16_t>(0x8000u | ((pixel[2] >> 3) << 10) | ((pixel[1] >> 3) << 5) | (pixel[0] >> 3));
            std::memcpy(to + static_cast<size_t>(x) * 2, &texel, 2);
        }
    }
    native->UnlockRect(0);
}

bool ZMoviePlayer::WaitForEnd(unsigned int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Guard);
    // A picture left in the slot keeps this waiting until the timeout. A stop also ends the wait,
    // but does not by itself count as an end.
    const bool done = m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                         [this] { return (m_DecoderDone && !m_HasPending) || m_StopRequested; });
    if (done && m_DecoderDone && !m_HasPending)
        m_Ended = true;
    return m_Ended;
}
