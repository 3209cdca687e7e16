/*
 * Compares names by handing both to the C library's strcasecmp.
 */
#include "ZCaseCompare.h"

#include <strings.h>

int ZPlatformCaseCompare(const char* a, const char* b)
{
    return ::strcasecmp(a, b);
}
