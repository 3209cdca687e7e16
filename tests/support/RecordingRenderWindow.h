#pragma once
// The tests' recording render window is the render stand-in's own window (ZRenderPluginWindow, in
// RenderEngine/Plugins/Render/ZRender, linked in-process): a size and a handle, no screen.
#include "RecordingRenderLog.h"
#include "ZRenderPluginWindow.h"

using RecordingRenderWindow = ZRenderPluginWindow;
