#include "api/ZApiFailure.h"

#include "core/ZLog.h"

#include <exception>

void ZApiLogException(const char* function) noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            ZLog::ReportError("%s: %s\n", function, error.what());
        } catch (...) {
            ZLog::ReportError("%s: an unknown exception\n", function);
        }
    } catch (...) {
        // Reporting failed too (no memory left); the failure value still goes back.
    }
}
