// The Input family of the flat API. No input device is attached to this build yet: the input object
// is never created, so ZavexInputInit reports that it does not exist.
#include "api/ZavexAPI.h"

bool ZavexInputInit(ZINPUTCALLBACK, uint64_t)
{
    return false;
}

void ZavexInputDestroy()
{
}
