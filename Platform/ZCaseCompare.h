#pragma once
// Comparing names without regard to letter case, as the engine's data was named on a case-blind system:
// ASCII letters only, independent of the locale. Engine code compares file, object and entry names through
// this one function.
#include "ZExport.h"

// Less than, equal to or greater than zero as `a` sorts before, equal to or after `b` with ASCII letters
// folded to lower case (strcmp's contract). Both texts must be non-null.
ZAVEX_API int ZPlatformCaseCompare(const char* a, const char* b);
