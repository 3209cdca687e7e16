#pragma once
// The tests' recording render driver is the render stand-in's own driver (ZRenderPluginDriver, in
// RenderEngine/Plugins/Render/ZRender, linked in-process): a headless driver that logs every call, makes its
// device over the recording device (ZD3DRecordingDevice) and windows without a screen. Change it there.
#include "RecordingRenderDevice.h"
#include "RecordingRenderLog.h"
#include "RecordingRenderWindow.h"
#include "ZRenderPluginDriver.h"

using RecordingRenderDriver = ZRenderPluginDriver;
