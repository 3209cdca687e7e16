// The GUI family of the flat API.
#include "api/ZavexAPI.h"

#include "render/ZGameState.h"

bool ZavexGUISetScaleFactor(float horizontal, float vertical)
{
    GUIScaleX = horizontal;
    GUIScaleY = vertical;
    return true;
}
