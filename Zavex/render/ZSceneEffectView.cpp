/*
 * Looks up the active view through the game host on each call, so nothing is cached here.
 */
#include "render/ZSceneEffectView.h"
#include "render/IGameHost.h"

#include "render/ZCamera.h"
#include "render/ZViewport.h"

namespace ZSceneEffectView {
ZViewport* ActiveViewport()
{
    return ZGetGameHost().GetActiveViewport();
}

bool ActiveEye(ZVector3& eye)
{
    ZViewport* viewport = ActiveViewport();
    // A missing viewport and a missing camera both end as null.
    ZCamera* camera = viewport ? viewport->GetCamera() : nullptr;
    if (!camera)
        return false;
    eye = camera->GetPosition();
    return true;
}
} // namespace ZSceneEffectView
