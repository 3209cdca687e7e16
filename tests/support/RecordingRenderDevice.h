#pragma once
// The tests' recording render device is the render stand-in's own device (ZRenderPluginDevice, in
// RenderEngine/Plugins/Render/ZRender, linked in-process), so tests draw through the same body as ZRender.zp.
#include "RecordingRenderLog.h"
#include "ZRenderPluginDevice.h"

using RecordingRenderDevice = ZRenderPluginDevice;
