/*
 * Decides which sound driver is built. An installed factory is asked first and its result is
 * returned as it is, even null. Otherwise the environment is read on each call, so a changed
 * setting applies to the next driver created.
 */
#include "sound/ZSoundDriverFactory.h"

#include "sound/ZOpenALSoundDriver.h"
#include "sound/ZRecordingSoundDriver.h"
#include "core/ZLog.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
ZSoundDriverFactory g_factory = nullptr;
} // namespace

ZSoundDriverFactory ZSetSoundDriverFactory(ZSoundDriverFactory factory)
{
    ZSoundDriverFactory previous = g_factory;
    g_factory = factory;
    return previous;
}

ZSoundDriver* ZCreateSoundDriver()
{
    if (g_factory)
        return g_factory();
    const char* setting = std::getenv("ELN_SOUND_DRIVER");
    if (!setting || !setting[0] || std::strcmp(setting, "openal") == 0)
        return new (std::nothrow) ZOpenALSoundDriver(ZOpenALSoundDriver::Output::Speakers);
    if (std::strcmp(setting, "loopback") == 0)
        return new (std::nothrow) ZOpenALSoundDriver(ZOpenALSoundDriver::Output::Loopback);
    // An unknown value is reported and then shares the return below, so a misspelt setting gives
    // the recording driver and not the speakers.
    if (std::strcmp(setting, "recording") != 0)
        ZLog::ReportError("ELN_SOUND_DRIVER=%s is not a sound driver (openal, loopback, recording): recording\n",
                          setting);
    return new (std::nothrow) ZRecordingSoundDriver();
}
