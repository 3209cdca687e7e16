/*
 * Keeps the state of the one current movie in static members: its player, window, file name and
 * key test.
 */
#include "api/ZVideoPlayback.h"

#include "render/ZMoviePlayer.h"

#include <cstring>

ZMoviePlayer* ZVideoPlayback::Player = nullptr;
uint64_t ZVideoPlayback::Window = 0;
ZVideoPlayback::AnyKeyQuery ZVideoPlayback::KeyQuery = nullptr;
char ZVideoPlayback::FileName[256] = {};

void ZVideoPlayback::SetAnyKeyQuery(AnyKeyQuery query)
{
    KeyQuery = query;
}

bool ZVideoPlayback::IsAnyKeyDown()
{
    return KeyQuery && KeyQuery();
}

void ZVideoPlayback::SetPlayer(ZMoviePlayer* player)
{
    // Setting the current player again must not delete it.
    if (Player == player)
        return;
    delete Player; // stops and joins its decoder first
    Player = player;
}

void ZVideoPlayback::SetFileName(const char* name)
{
    std::strncpy(FileName, name ? name : "", sizeof(FileName) - 1);
    // strncpy adds no terminator when the name has 255 characters or more.
    FileName[sizeof(FileName) - 1] = '\0';
}
