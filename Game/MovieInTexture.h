#pragma once
// The game's own movie loop: a movie played full screen into a texture that the engine's render device
// draws as a sprite, until it ends, a key is pressed or the window is closed. PlayMovie tries it first and
// falls back to the engine's video player (ZavexVideoPlay) when it reports a failure.
//
// The movie's sound goes to the engine's sound driver as a PCM stream while the movie plays (silent without
// a driver). Main thread only; the picture is filled on the player's streaming thread.
#include <functional>
#include <string>

class IDirect3DDevice9;
class ZTexture;

// Plays the movie at path on the raw device: 0 once it has played or been skipped, or the failing status
// when it cannot be started (nothing was drawn). The loop reads the input devices with inputUpdate
// (ZavexInputUpdate when empty).
long PlayMovieInTexture(IDirect3DDevice9* device, const std::string& path,
                        const std::function<void()>& inputUpdate = {});

// Draws one frame of the movie texture over the whole screen, mirrored vertically (the texture holds the
// picture bottom row first), through the engine's render driver, device and active window. 0; E_FAIL when
// the engine has no render driver, device or window.
long DrawMovieFrame(ZTexture* texture);
