#include "render/ZGameState.h"

ZAVEX_API int32_t LevelIndex = -1;
ZAVEX_API ZSound* LevelMusic = nullptr;
ZAVEX_API ZSound* BattleMusic = nullptr;
ZAVEX_API float GUIScaleX = 0.0f;
ZAVEX_API float GUIScaleY = 0.0f;
