#pragma once
// Engine-wide state of the GUI that the scene reads and writes. Main thread only.
#include "ZExport.h"

#include <cstdint>
#include <vector>

class ZGUIProgressBar;
class ZGUISelectionBox;

// The selection panel: the most recently constructed ZGUISelectionBox (null before one exists).
// Borrowed.
extern ZAVEX_API ZGUISelectionBox* SelectionBox;
// The selection panel's refresh flag: 1 at load; every selection change of the scene sets it to 1 and
// the panel clears it after rebuilding its display.
extern ZAVEX_API uint8_t SelectionBoxRefresh;
// Every progress-bar control that exists (construction appends, destruction removes). Borrowed pointers.
extern ZAVEX_API std::vector<ZGUIProgressBar*> ProgressBars;
