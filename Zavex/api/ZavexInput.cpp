// The Input family of the flat API: each function reaches the one input object (ZInputDevice), which the
// engine's start-up makes for its window. Without the object the queries answer false or 0.
#include "api/ZavexAPI.h"

#include "api/ZInputDevice.h"

bool ZavexInputInit(ZINPUTCALLBACK callback, uint64_t window)
{
    return ZInputDevice::Create(callback, window) != nullptr;
}

void ZavexInputDestroy()
{
    ZInputDevice::Destroy();
}

void ZavexInputUpdate()
{
    if (ZInputDevice* input = ZInputDevice::Find())
        input->Update();
}

bool ZavexInputIsKey(unsigned char code)
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsKey(code);
}

bool ZavexInputIsKeyUp(unsigned char code)
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsKeyUp(code);
}

bool ZavexInputIsAnyKeyDown()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsAnyKeyDown();
}

long ZavexInputGetKeyPressed()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetKeyPressed() : 0;
}

bool ZavexInputIsMouse(unsigned char button)
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsMouse(button);
}

bool ZavexInputIsMButtonChanged(unsigned char button)
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsMButtonChanged(button);
}

bool ZavexInputIsWheel()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsWheel();
}

bool ZavexInputIsWheelUp()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsWheelUp();
}

bool ZavexInputIsWheelDown()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsWheelDown();
}

long ZavexInputGetMouseX()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetMouseX() : 0;
}

long ZavexInputGetMouseY()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetMouseY() : 0;
}

long ZavexInputGetMouseZ()
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetMouseZ() : 0;
}

bool ZavexInputIsMouseAction()
{
    return false;
}
