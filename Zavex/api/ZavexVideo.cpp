// The Video family of the flat API. No movie player is attached to this build yet: there is never a
// playback to stop.
#include "api/ZavexAPI.h"

long ZavexVideoStop()
{
    return 0;
}
