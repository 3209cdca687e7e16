/*
 * Answers from the engine-wide record, looked up anew on each call, so a change of the active
 * camera takes effect at the next question.
 */
#include "api/ZSceneSoundEnvironment.h"

#include "render/ZGameState.h"
#include "core/ZGlobal.h"
#include "core/ZMatrix4.h"
#include "core/ZVector3.h"
#include "render/ZCamera.h"

namespace {
ZCamera* ActiveCamera()
{
    return Global ? Global->ActiveCamera : nullptr;
}
} // namespace

bool ZSceneSoundEnvironment::GetCamera(ZVector3& position, ZMatrix4& transformation)
{
    ZCamera* camera = ActiveCamera();
    // Without a camera both outputs keep their old values.
    if (!camera)
        return false;
    position = camera->GetPosition();
    transformation = camera->GetTransformationM();
    return true;
}

void ZSceneSoundEnvironment::ShakeCamera(float strength, float duration)
{
    if (ZCamera* camera = ActiveCamera())
        camera->ShakeCamera(strength, duration);
}

bool ZSceneSoundEnvironment::IsAmbientMusic(const ZSound* sound)
{
    // The null test keeps a null sound from matching a null BattleMusic.
    return sound && sound == BattleMusic;
}

ZSceneSoundEnvironment& ZSceneSoundEnvironment::GetInstance()
{
    static ZSceneSoundEnvironment instance;
    return instance;
}
