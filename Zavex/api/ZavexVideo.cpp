// The Video family of the flat API: the engine's own movie playback (ZVideoPlayback). A movie is decoded
// into a texture on the player's decoder thread; each paint draws the newest picture over the whole screen
// and a poll hands the decoded sound to the sound driver. Playback is asynchronous: ZavexVideoPlay starts it
// and returns, ZavexVideoIsPlaying polls it (and reports its end), ZavexVideoStop tears it down.
// Names with ".asf", ".wma" or ".wmv" anywhere in them (lower-cased) are refused: the player does not
// decode those formats.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"
#include "api/ZInputDevice.h"
#include "api/ZVideoPlayback.h"

#include "IDirect3DDevice9.h"

#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "render/ZMoviePlayer.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "render/ZRenderWindow.h"
#include "render/ZTexture.h"
#include "sound/ZSoundDriver.h"

#include <cctype>
#include <string>

namespace {
// How long ZavexVideoIsPlaying waits for the movie to end.
constexpr unsigned int CompletionWaitMs = 23;

bool IsWindowsMedia(const char* file)
{
    std::string name = file;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find(".asf") != std::string::npos || name.find(".wma") != std::string::npos ||
           name.find(".wmv") != std::string::npos;
}
} // namespace

long ZavexVideoPlay(uint64_t window, const char* file)
try {
    ZVideoPlayback::SetFileName(file);
    if (auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device)) {
        D3DVIEWPORT9 viewport{};
        viewport.X = 0;
        viewport.Y = 0;
        viewport.Width = static_cast<DWORD>(ZavexGetScreenWidth());
        viewport.Height = static_cast<DWORD>(ZavexGetScreenHeight());
        viewport.MinZ = 0.0f;
        viewport.MaxZ = 1.0f;
        device->SetViewport(&viewport);
    }
    ZVideoPlayback::SetWindow(window);
    ZVideoPlayback::SetPlayer(nullptr);
    if (!file || IsWindowsMedia(file)) {
        ZLog::ReportError("Movie \"%s\" refused: Windows Media files are not played.\n", file ? file : "(null)");
        return E_FAIL;
    }
    std::string error;
    ZMoviePlayer* player = ZMoviePlayer::Open(Global ? Global->RenderDevice : nullptr, file, error);
    if (!player) {
        ZLog::ReportError("Movie not played: %s\n", error.c_str());
        return E_FAIL;
    }
    ZVideoPlayback::SetPlayer(player);
    if (FAILED(player->Run(SoundDriver))) {
        ZVideoPlayback::SetPlayer(nullptr);
        return E_FAIL;
    }
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

void ZavexVideoOnPaint()
try {
    ZMoviePlayer* player = ZVideoPlayback::GetPlayer();
    if (!player)
        return;
    player->Update();
    if (!Global || !Global->RenderDriver || !Global->RenderDevice || !Global->ActiveWindow ||
        player->GetPictureCount() == 0)
        return;
    Global->RenderDriver->Clear(false);
    Global->RenderDriver->BeginScene(nullptr);
    Global->RenderDevice->DrawSprite(player->GetTexture(), 0, 0, static_cast<long>(ZavexGetScreenWidth()),
                                     static_cast<long>(ZavexGetScreenHeight()), nullptr, true, 1.0f);
    Global->RenderDriver->EndScene();
    Global->ActiveWindow->Present(Global->RenderDevice);
} catch (...) {
    ZApiFailure(__func__);
}

bool ZavexVideoIsPlaying()
try {
    if (ZVideoPlayback::IsAnyKeyDown())
        return false;
    ZMoviePlayer* player = ZVideoPlayback::GetPlayer();
    if (!player)
        return false;
    player->Update();
    return !player->WaitForEnd(CompletionWaitMs);
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexVideoStop()
try {
    ZVideoPlayback::SetPlayer(nullptr);
    // Read twice, so that the key that ended the movie is no longer new.
    if (ZInputDevice* input = ZInputDevice::Find()) {
        input->Update();
        input->Update();
    }
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexVideoPause()
try {
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
