#include "gui/ZGUIScene.h"

#include "core/ZGlobal.h"

ZCamera* ZGUIScene::GetCamera()
{
    return Global ? Global->ActiveCamera : nullptr;
}

long ZGUIScene::GetScreenWidth()
{
    return 1024;
}
