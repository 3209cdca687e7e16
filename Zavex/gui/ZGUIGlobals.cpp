/*
 * Defines the GUI's shared state with its start values: no panel, no bars, volumes on, campaign
 * mode.
 */
#include "gui/ZGUIGlobals.h"

ZAVEX_API ZGUISelectionBox* SelectionBox = nullptr;
ZAVEX_API uint8_t SelectionBoxRefresh = 1;
ZAVEX_API std::vector<ZGUIProgressBar*> ProgressBars;
ZAVEX_API bool Master_ONOFF = true;
ZAVEX_API bool Music_ONOFF = true;
ZAVEX_API bool Sfx2D_ONOFF = true;
ZAVEX_API bool Sfx3D_ONOFF = true;
bool CampaignMode = true;
