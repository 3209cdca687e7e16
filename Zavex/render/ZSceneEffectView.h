#pragma once
// What the scene effects drawn on the raw device (tracers, rain, the range ring) read of the view: the
// facade's active viewport and the position of its camera, the eye their strips face.
#include "core/ZVector3.h"

class ZViewport;

namespace ZSceneEffectView {
// The facade's active viewport; null before one is active. Borrowed.
ZViewport* ActiveViewport();
// The position of the active viewport's camera; false (eye untouched) without a viewport or camera.
bool ActiveEye(ZVector3& eye);
} // namespace ZSceneEffectView
