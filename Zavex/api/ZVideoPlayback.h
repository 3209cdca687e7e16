#pragma once
// ZVideoPlayback: the engine's own movie playback state behind the Video family of the flat API: one movie
// at a time, played into a texture that each paint draws over the whole screen. Its sound goes to the
// engine's sound driver. Main thread only (the movie's decoder thread is the player's own).
//
// The player is stopped (its decoder thread joined) before it is freed: by ZavexVideoStop, by a new
// ZavexVideoPlay and at the facade's shut-down.
#include "ZExport.h"

#include <cstdint>

class ZMoviePlayer;

class ZAVEX_API ZVideoPlayback
{
public:
    using AnyKeyQuery = bool (*)();

    // The key test that ends a movie (any key down). The input object installs it; null restores the
    // default, which reports no key.
    static void SetAnyKeyQuery(AnyKeyQuery query);
    static bool IsAnyKeyDown();

    // The playing movie (borrowed), or null.
    static ZMoviePlayer* GetPlayer() { return Player; }
    // Takes over a player (deleting an earlier one first); null just stops and deletes the current one.
    static void SetPlayer(ZMoviePlayer* player);
    static uint64_t GetWindow() { return Window; }
    static void SetWindow(uint64_t window) { Window = window; }
    // The file name of the last play (at most 255 characters).
    static const char* GetFileName() { return FileName; }
    static void SetFileName(const char* name);

private:
    static ZMoviePlayer* Player; // owned
    static uint64_t Window;
    static AnyKeyQuery KeyQuery;
    static char FileName[256];
};
