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
// The four volume switches (master, music, 2D and 3D effects): true while that volume is on. The volume
// bars obey them; ZGUI::ResetToggles turns all four on.
extern ZAVEX_API bool Master_ONOFF;
extern ZAVEX_API bool Music_ONOFF;
extern ZAVEX_API bool Sfx2D_ONOFF;
extern ZAVEX_API bool Sfx3D_ONOFF;
// True while the mission screen offers the campaign's newest mission, false while it offers every mission
// reached (single-mission mode).
extern ZAVEX_API bool CampaignMode;
