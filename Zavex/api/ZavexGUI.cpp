// The GUI family of the flat API.
#include "api/ZavexAPI.h"

#include "api/ZGameState.h"

ZAVEX_API float GUIScaleX = 0.0f;
ZAVEX_API float GUIScaleY = 0.0f;

bool ZavexGUISetScaleFactor(float horizontal, float vertical)
{
    GUIScaleX = horizontal;
    GUIScaleY = vertical;
    return true;
}
