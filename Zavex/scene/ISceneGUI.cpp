/*
 * Keeps one borrowed pointer to the installed GUI and answers with a do-nothing base instance
 * while none is set.
 */
#include "scene/ISceneGUI.h"

namespace {
ISceneGUI* s_gui = nullptr;
} // namespace

ISceneGUI::~ISceneGUI() = default;

void ISceneGUI::RefreshSelectionBox() {}

ZMovableEntity* ISceneGUI::GetLoneSelectedUnit()
{
    return nullptr;
}

void ISceneGUI::HideSheet(ZObject*) {}

void ZSetSceneGUI(ISceneGUI* gui)
{
    s_gui = gui;
}

ISceneGUI& ZGetSceneGUI()
{
    static ISceneGUI none;
    return s_gui ? *s_gui : none;
}
