/*
 * Supplies the scene interface's defaults: the engine's active camera, a fixed screen width, and
 * orders handed to ZGUISelectionBox.
 */
#include "gui/ZGUIScene.h"

#include "core/ZGlobal.h"
#include "gui/ZGUISelectionBox.h"

ZCamera* ZGUIScene::GetCamera()
{
    return Global ? Global->ActiveCamera : nullptr;
}

long ZGUIScene::GetScreenWidth()
{
    return 1024;
}

void ZGUIScene::Order(ZUNITCOMMANDS command, ZEntity* entity, const ZVector3& point)
{
    ZGUISelectionBox::ActionSelected(command, entity, point);
}
