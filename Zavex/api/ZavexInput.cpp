// The Input family of the flat API: each function reaches the one input object (ZInputDevice), which the
// engine's start-up makes for its window. Without the object the queries answer false or 0.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "api/ZInputDevice.h"

bool ZavexInputInit(ZINPUTCALLBACK callback, uint64_t window)
try {
    return ZInputDevice::Create(callback, window) != nullptr;
} catch (...) {
    return ZApiFailure(__func__, false);
}

void ZavexInputDestroy()
try {
    ZInputDevice::Destroy();
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexInputUpdate()
try {
    if (ZInputDevice* input = ZInputDevice::Find())
        input->Update();
} catch (...) {
    ZApiFailure(__func__);
}

bool ZavexInputIsKey(unsigned char code)
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsKey(code);
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexInputIsKeyUp(unsigned char code)
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsKeyUp(code);
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexInputIsAnyKeyDown()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsAnyKeyDown();
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexInputGetKeyPressed()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetKeyPressed() : 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexInputIsMouse(unsigned char button)
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsMouse(button);
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexInputIsMButtonChanged(unsigned char button)
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsMButtonChanged(button);
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexInputIsWheel()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsWheel();
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexInputIsWheelUp()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsWheelUp();
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexInputIsWheelDown()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input && input->IsWheelDown();
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexInputGetMouseX()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetMouseX() : 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexInputGetMouseY()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetMouseY() : 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexInputGetMouseZ()
try {
    const ZInputDevice* input = ZInputDevice::Find();
    return input ? input->GetMouseZ() : 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexInputIsMouseAction()
try {
    return false;
} catch (...) {
    return ZApiFailure(__func__, false);
}
