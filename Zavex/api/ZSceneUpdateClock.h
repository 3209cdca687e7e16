#pragma once
// The millisecond clock ZavexEngineSceneUpdate measures its steps with: a steady clock from the engine's
// start unless a test installs its own. Main thread only.
#include "ZExport.h"

#include <cstdint>

using ZMILLISECONDCLOCK = uint32_t (*)();

// Installs clock (null: the steady clock again) and forgets the time of the previous scene update.
ZAVEX_API void ZSetSceneUpdateClock(ZMILLISECONDCLOCK clock);
