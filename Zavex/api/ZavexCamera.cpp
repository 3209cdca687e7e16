// Camera control through the facade: the direction letters of the game program, the frame's motion,
// centring on the selection and following a unit. Every operation needs the working viewport's camera and
// does nothing without one. The motion itself is ZCameraMotion's.
#include "api/Zavex.h"
#include "api/ZApiFailure.h"
#include "api/ZCameraMotion.h"
#include "api/ZGameClock.h"
#include "api/ZavexAPI.h"

#include "core/ZGlobal.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUISelectionBox.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"
#include "render/ZViewportManager.h"
#include "scene/ZSceneManager.h"
#include "units/ZMovableEntity.h"

// The viewport is looked up by id on each call, so a changed m_WorkingViewportID counts from the
// next call on. Null covers a missing manager, an unknown id and a viewport without a camera
// alike.
ZCamera* Zavex::WorkingCamera()
{
    ZViewport* viewport = m_ViewportManager ? m_ViewportManager->GetViewportByID(m_WorkingViewportID) : nullptr;
    return viewport ? viewport->GetCamera() : nullptr;
}

long Zavex::CameraMove(unsigned char direction, float amount)
{
    if (ZCamera* camera = WorkingCamera())
        ZCameraMotion::Get().Input(*camera, direction, amount, ZGameLastStep(), ZGlobal::EditorMode);
    return 0;
}

// Editor mode and a missing camera both return 0, so E_FAIL comes only from a Step that reports
// false.
long Zavex::MoveCamera()
{
    ZCamera* camera = WorkingCamera();
    if (ZGlobal::EditorMode || !camera)
        return 0;
    // The scene manager may not exist yet; Step then gets a null map.
    const ZSceneManager* scene = ZSceneManager::FindInstance();
    return ZCameraMotion::Get().Step(*camera, scene ? scene->GetMap() : nullptr, ZGameLastStep()) ? 0 : E_FAIL;
}

long Zavex::CameraShowSelected()
{
    ZCamera* camera = WorkingCamera();
    ZMovableEntity* unit = SelectionBox ? SelectionBox->GetSelected(0) : nullptr;
    if (!camera || !unit)
        return 0;
    // With the unit at (10, 5, 20) and the look-at point at (4, 2, 8), the shift is (6, 0, 12):
    // the height difference is dropped.
    ZVector3 delta = unit->GetPosition() - camera->GetLookAt();
    delta.y = 0.0f;
    camera->Translate(delta, 1, 1);
    ZCameraMotion::Get().MarkMoved();
    return 0;
}

// The cast gives null for an empty selection or an object that is not movable, and Attach is
// called with that null too.
long Zavex::SwitchMode()
{
    ZCamera* camera = WorkingCamera();
    if (!camera)
        return 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    camera->Attach(dynamic_cast<ZMovableEntity*>(scene.GetSelectedObject(0)));
    return 0;
}

long ZavexEngineCameraMove(unsigned char direction, float amount)
try {
    return Zavex::GetInstance().CameraMove(direction, amount);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineCameraShowSelected()
try {
    return Zavex::GetInstance().CameraShowSelected();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSwitchMode()
try {
    return Zavex::GetInstance().SwitchMode();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The limit belongs to the motion object, so setting it needs neither facade nor viewport.
void ZavexSetMaxCameraRotateSpeed(float speed)
try {
    ZCameraMotion::Get().SetMaxSpin(speed);
} catch (...) {
    ZApiFailure(__func__);
}
