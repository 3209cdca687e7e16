/*
 * Plays a movie by blocking in a loop of its own, where each pass reads input, pumps window
 * messages, passes on decoded sound and draws the texture. The player's thread fills that texture
 * meanwhile, so the loop only watches the position to learn when the movie is over. Once the loop
 * ends, the thread is joined before the sound stream is closed and the textures are let go.
 */
#include "MovieInTexture.h"

#include "MoviePlayer.h"

#include "IDirect3DBaseTexture9.h"
#include "IDirect3DTexture9.h"
#include "ZWindowMessageQueue.h"
#include "api/ZavexAPI.h"
#include "core/ZGlobal.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "render/ZTexture.h"
#include "sound/ZSoundDriver.h"

#include <chrono>
#include <thread>

long DrawMovieFrame(ZTexture* texture)
{
    if (!Global || !Global->RenderDriver || !Global->RenderDevice || !Global->ActiveWindow)
        return E_FAIL;
    long x = 0, y = 0, width = 0, height = 0;
    Global->RenderDevice->GetViewport(x, y, width, height);
    Global->RenderDriver->Clear(false);
    Global->RenderDriver->BeginScene(nullptr);
    // Top at the screen's height and bottom at -1: the picture is mirrored back upright.
    Global->RenderDevice->DrawSprite(texture, 0, height, width, -1, nullptr, true, 1.0f);
    Global->RenderDriver->EndScene();
    Global->ActiveWindow->Present(Global->RenderDevice);
    return 0;
}

long PlayMovieInTexture(IDirect3DDevice9* device, const std::string& path, const std::function<void()>& inputUpdate)
{
    ZTexture* movieTexture = new ZTexture();
    auto* player = new MoviePlayer();
    const long status = player->Open(device, path);
    if (status != 0) {
        delete player;
        movieTexture->Release();
        return status;
    }
    const double duration = player->Duration();
    // This reference is the loop's own and keeps the texture alive after the player is deleted,
    // until the release at the end.
    IDirect3DTexture9* texture = player->Texture();
    // Open has already started the stream, so this changes nothing while it runs; a movie that has
    // already ended starts again from its first picture.
    player->Run();
    movieTexture->SetCustomData(static_cast<IDirect3DBaseTexture9*>(texture));
    int32_t sound = -1;
    if (SoundDriver && player->HasSound())
        sound = SoundDriver->OpenPcmStream(player->GetSampleRate(), player->GetChannels());

    ZWindowMessageQueue& messages = ZWindowMessageQueue::Get();
    while (!ZavexInputIsAnyKeyDown()) {
        if (inputUpdate)
            inputUpdate();
        else
            ZavexInputUpdate();
        if (player->Position() >= duration)
            break;
        messages.RunPump();
        ZWindowMessage message{};
        if (messages.Peek(message)) {
            if (message.Kind == ZWindowMessageKind::Quit)
                break; // stays in the queue for the main loop
            messages.Take(message);
        }
        if (sound >= 0) {
            const std::vector<int16_t> pcm = player->TakeSound();
            // The count is in frames, not samples: 960 samples in two channels are 480 frames.
            if (!pcm.empty())
                SoundDriver->QueuePcm(sound, pcm.data(), static_cast<uint32_t>(pcm.size() / player->GetChannels()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DrawMovieFrame(movieTexture);
    }

    player->Stop();
    if (sound >= 0)
        SoundDriver->ClosePcmStream(sound);
    delete player;
    // Cleared before the releases below, so movieTexture does not keep pointing at a texture that
    // may be gone.
    movieTexture->SetCustomData(nullptr);
    if (texture)
        texture->Release();
    movieTexture->Release();
    return 0;
}
