#pragma once
// ISceneGUI: what the scene asks of the GUI above it: that the selection panel refresh after the selection
// changed, which unit the selection panel shows as the one selected unit, and hiding a GUI sheet the scene
// files.
//
// The GUI folder implements it and the facade installs that implementation when the library loads
// (ZSetSceneGUI). ZGetSceneGUI never returns null: without an installed implementation it answers with this
// base class, which has no panel (no selected unit) and whose requests do nothing. Pointers are borrowed.
// Main thread only.
#include "ZExport.h"

class ZMovableEntity;
class ZObject;

class ZAVEX_API ISceneGUI
{
public:
    virtual ~ISceneGUI();

    // Tells the selection panel to rebuild its list from the scene's selection.
    virtual void RefreshSelectionBox();
    // The unit the selection panel counts as the only selected one (over all its pages); null when it counts
    // none or more than one, or there is no panel.
    virtual ZMovableEntity* GetLoneSelectedUnit();
    // Hides the sheet when it is a GUI sheet.
    virtual void HideSheet(ZObject* sheet);
};

// Installs the implementation (borrowed; null: the default answers again).
ZAVEX_API void ZSetSceneGUI(ISceneGUI* gui);
// The installed implementation, or the default one. Borrowed.
ZAVEX_API ISceneGUI& ZGetSceneGUI();
