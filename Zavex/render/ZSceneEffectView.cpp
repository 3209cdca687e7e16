#include "render/ZSceneEffectView.h"

#include "api/Zavex.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"

namespace ZSceneEffectView
{
ZViewport* ActiveViewport()
{
    Zavex* facade = Zavex::GetInstancePtr();
    return facade ? facade->GetActiveViewport() : nullptr;
}

bool ActiveEye(ZVector3& eye)
{
    ZViewport* viewport = ActiveViewport();
    ZCamera* camera = viewport ? viewport->GetCamera() : nullptr;
    if (!camera)
        return false;
    eye = camera->GetPosition();
    return true;
}
} // namespace ZSceneEffectView
