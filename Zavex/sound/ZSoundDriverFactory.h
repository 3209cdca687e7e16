#pragma once
// The choice of the engine's sound driver, which ZavexSoundInit creates. A factory set here wins (tests);
// otherwise the setting ELN_SOUND_DRIVER (environment) decides:
//   unset, empty or "openal"  the OpenAL driver playing to the speakers (silent, with a line in the error
//                             log, when the machine has no audio output)
//   "loopback"                the OpenAL driver mixing into its loopback device (heard by nobody)
//   "recording"               the silent driver that records the calls
// Any other value is reported on the error log and taken as "recording".
#include "ZExport.h"

class ZSoundDriver;

using ZSoundDriverFactory = ZSoundDriver* (*)();

// Returns the factory it replaces (null: the setting decided); null goes back to the setting.
ZAVEX_API ZSoundDriverFactory ZSetSoundDriverFactory(ZSoundDriverFactory factory);
// A new driver as chosen above; null when it cannot be allocated.
ZAVEX_API ZSoundDriver* ZCreateSoundDriver();
