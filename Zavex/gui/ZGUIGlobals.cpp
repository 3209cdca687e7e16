#include "gui/ZGUIGlobals.h"

ZAVEX_API ZGUISelectionBox* SelectionBox = nullptr;
ZAVEX_API uint8_t SelectionBoxRefresh = 1;
ZAVEX_API std::vector<ZGUIProgressBar*> ProgressBars;
