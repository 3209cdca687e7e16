#pragma once
// The call list of the tests' recording render driver is the render stand-in's own (ZRenderCallLog, in
// RenderEngine/Plugins/Render/ZRender, linked in-process): one text line per call in call order.
#include "ZRenderCallLog.h"

using RecordingRenderLog = ZRenderCallLog;
using RecordingRenderLogPtr = ZRenderCallLogPtr;
