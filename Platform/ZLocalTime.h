#pragma once
// The wall clock in the local time zone, for time stamps in logs and archive entries. Thread-safe (no
// shared static result).
#include "ZExport.h"

#include <ctime>

// The current calendar time broken down in the local time zone; all fields zero when it cannot be had.
ZAVEX_API std::tm ZPlatformLocalTimeNow();
