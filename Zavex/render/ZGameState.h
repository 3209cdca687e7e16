#pragma once
// Engine-wide game state set by the facade and the map script, read by the scene (plain exported globals of
// the engine library).
// Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZSound;

// The campaign level chosen, 0 to 15; -1 until set.
extern ZAVEX_API int32_t LevelIndex;
// The level's calm and battle music, named by the map script (one reference held each, either may be
// null); released and set to null when the facade clears a level.
extern ZAVEX_API ZSound* LevelMusic;
extern ZAVEX_API ZSound* BattleMusic;
// The GUI scale factors (screen size against 1024 by 768), 0 until ZavexGUISetScaleFactor.
extern ZAVEX_API float GUIScaleX;
extern ZAVEX_API float GUIScaleY;
