// The Font family of the flat API. No font renderer is attached to this build yet, so no font can be
// created: every id is one that is not in the font table, and the functions answer as the font table
// does for such an id.
#include "api/ZavexAPI.h"

unsigned long ZavexFontCreate(int, unsigned int, unsigned int, bool, const char*)
{
    return 0;
}

bool ZavexFontDrawText(unsigned long, const char*, unsigned long, unsigned long, ZRect*, int)
{
    return true;
}

long ZavexFontReleaseAll()
{
    return 0;
}
