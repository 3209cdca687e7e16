/*
 * Breaks down one clock reading with localtime_r into caller-owned storage.
 */
#include "ZLocalTime.h"

std::tm ZPlatformLocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        local = std::tm{};
    return local;
}
