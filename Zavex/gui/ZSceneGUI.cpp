/*
 * Small helpers that request a refresh of the selection box, find the selected unit when exactly
 * one is counted, and hide a sheet.
 */
#include "gui/ZSceneGUI.h"

#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUISelectionBox.h"

void ZSceneGUI::RefreshSelectionBox()
{
    SelectionBoxRefresh = 1;
}

ZMovableEntity* ZSceneGUI::GetLoneSelectedUnit()
{
    if (SelectionBox && SelectionBox->GetSelectedCount(true) == 1)
        return SelectionBox->GetSelected(0);
    return nullptr;
}

void ZSceneGUI::HideSheet(ZObject* sheet)
{
    // Null, or an object that is not a ZGUI, is ignored.
    if (auto* gui = dynamic_cast<ZGUI*>(sheet))
        gui->Show(false);
}
