#pragma once
// ZSceneGUI: the GUI folder's answers to the scene (ISceneGUI): the selection panel is the GUI-wide
// SelectionBox with its refresh flag SelectionBoxRefresh, and a GUI sheet is a ZGUI. Stateless; the facade
// installs one.
#include "scene/ISceneGUI.h"

class ZSceneGUI : public ISceneGUI
{
public:
    void RefreshSelectionBox() override;
    ZMovableEntity* GetLoneSelectedUnit() override;
    void HideSheet(ZObject* sheet) override;
};
