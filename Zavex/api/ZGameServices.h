#pragma once
// The engine's answers to the game screens (ZGUIGameServices): the default player profile, the profile
// list and the special options, over the profile manager and the facade. Main thread only.
#include "gui/ZGUIGameServices.h"

// The one instance that the GUI start-up hands to the sheets.
ZGUIGameServices& ZGetGameServices();
