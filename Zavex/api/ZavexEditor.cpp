// The Engine family of the flat API that serves an editing tool: the selected object and its properties,
// object creation and saving, the file search, the camera's position and look-at point, the scene update and
// the ground under a screen point. Each function fetches the facade (creating it on first use) and forwards.
#include "api/ZApiFailure.h"
#include "api/ZSceneUpdateClock.h"
#include "api/ZavexAPI.h"

#include "api/Zavex.h"
#include "core/ZClassFarm.h"
#include "core/ZGlobal.h"
#include "core/ZObject.h"
#include "core/ZPlane.h"
#include "render/ZCamera.h"
#include "scene/ZSceneManager.h"
#include "render/ZSun.h"
#include "render/ZViewport.h"
#include "world/ZMap.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace {
// Counts from its own first call. The start is fixed before the second reading is taken, so the
// difference is not negative. The 32-bit result wraps to 0 after about 49.7 days.
uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Not null at any time: ZSetSceneUpdateClock puts the default in place of a null argument, so the
// scene update calls it unchecked.
ZMILLISECONDCLOCK g_clock = &SteadyMilliseconds;
// While this is false, g_lastUpdate holds no usable reading and is not consulted.
bool g_updatedBefore = false;
uint32_t g_lastUpdate = 0;
// Serves both as the upper bound of a step and as the length of the first one.
constexpr uint32_t MaxSceneStep = 500; // milliseconds

// The name of the object the last ZavexEngineCreateObject made.
std::string g_createdName;
// An array rather than a literal, because the caller receives it through a plain char pointer.
char g_noExtension[] = "";

// This is the global active camera, which is not looked up through the facade's working viewport.
// Null when Global is not set or has no camera.
ZCamera* ActiveCamera()
{
    return Global ? Global->ActiveCamera : nullptr;
}

Zavex& Facade()
{
    return Zavex::GetInstance();
}
} // namespace

// Readings of two clocks cannot be subtracted from each other, so the change discards the last one
// and the next update takes the full 500 ms step.
void ZSetSceneUpdateClock(ZMILLISECONDCLOCK clock)
{
    g_clock = clock ? clock : &SteadyMilliseconds;
    g_updatedBefore = false;
}

long ZavexEngineGetSelectedObjectName(char** name)
try {
    return Facade().GetSelectedName(name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// Translate takes a shift, not a target: from a look-at point of (1, 0, 1) to (4, 0, 5) it is
// given (3, 0, 4).
void ZavexEngineSetCameraLookAt(ZVector3 point)
try {
    if (ZCamera* camera = ActiveCamera())
        camera->Translate(point - camera->GetLookAt(), 1, 1);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexEngineSetCameraPositon(ZVector3 position)
try {
    if (ZCamera* camera = ActiveCamera())
        camera->SetPosition(position);
} catch (...) {
    ZApiFailure(__func__);
}

// Without an active camera the three outputs are left untouched, so the caller should set them
// beforehand.
void ZavexEngineGetCameraPositon(float* x, float* y, float* z)
try {
    if (ZCamera* camera = ActiveCamera()) {
        const ZVector3& p = camera->GetPosition();
        *x = p.x;
        *y = p.y;
        *z = p.z;
    }
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexEngineGetCameraLookAt(float* x, float* y, float* z)
try {
    if (ZCamera* camera = ActiveCamera()) {
        const ZVector3& p = camera->GetLookAt();
        *x = p.x;
        *y = p.y;
        *z = p.z;
    }
} catch (...) {
    ZApiFailure(__func__);
}

long ZavexEngineLookAtNextNode()
{
    return 0;
}

long ZavexEngineLookAtPreviousNode()
{
    return 0;
}

long ZavexEngineGetPropertyCount(unsigned long* count)
try {
    return Facade().get_PropertyCount(count);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetPropertyIndex(unsigned long* index)
try {
    return Facade().get_PropertyIndex(index);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// Calls such as ZavexEngineGetPropertyName take no index, so the property they answer for is state
// kept behind the facade. The ByIndex and ByName calls name theirs themselves.
long ZavexEngineSetPropertyIndex(unsigned long index)
try {
    return Facade().put_PropertyIndex(index);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetPropertyCLSID(ZTCLSID* classId)
try {
    return Facade().get_PropertyCLSID(classId);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetPropertyName(char** name)
try {
    return Facade().get_PropertyName(name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetPropertyValue(char** value)
try {
    return Facade().get_PropertyValue(value);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetPropertyValueByIndex(unsigned long index, char* text)
try {
    return Facade().get_PropertyValueAsString(index, text);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The char pointer as first argument picks the overload that searches by name instead of by index.
long ZavexEngineGetPropertyValueByName(char* name, char* text)
try {
    return Facade().get_PropertyValueAsString(name, text);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSetPropertyValue(char* text)
try {
    return Facade().put_PropertyValue(text);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetPropertyValueAsString(char* text)
try {
    return Facade().get_PropertyValueAsString(text);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineUpdateViewportSize()
try {
    return Facade().UpdateViewportSize();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineLoadGeometry(char* file)
try {
    return Facade().LoadGeometry(file);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineCreateObject(ZTCLSID classId, unsigned long kind, char** name)
try {
    // Stays null if nothing was made; name is then not written and only the status tells the
    // caller.
    ZObject* object = nullptr;
    const long status = Facade().CreateObject(classId, kind, &object);
    if (object) {
        // The name is copied before the object can be released below, so the caller's pointer does
        // not depend on the object's life. It holds until the next successful creation overwrites
        // the string.
        g_createdName = object->GetName();
        *name = g_createdName.data();
        // A description is kept by the class farm; nothing would keep any other object.
        if (!object->GetIsDescription() || !ZClassFarm::GetInstance().ForbidenAddObject(object))
            object->Release();
    }
    return status;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The search has no handle. ZavexEngineGetNextFile and ZavexEngineCloseFileFind receive neither
// the kind nor a token, so they rely on what this call left in the shared facade.
long ZavexEngineGetFirstFile(ZTFILESYSPATH kind, char** name)
try {
    return Facade().GetFirstFile(kind, name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineGetNextFile(char** name)
try {
    return Facade().GetNextFile(name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineCloseFileFind()
try {
    return Facade().CloseFileFind();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineInsertObject(char* propertyName, char* objectName, char* nameOut)
try {
    return Facade().InsertObject(propertyName, objectName, nameOut);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineRemoveObject(char* propertyName, char* objectName)
try {
    return Facade().RemoveObjectByName(propertyName, objectName);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSwap(char* propertyName, unsigned long i, unsigned long j)
try {
    return Facade().SwapByIndex(propertyName, i, j);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSaveObject(ZTCLSID classId, char* name)
try {
    return Facade().SaveObject(classId, name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSelectObject(ZTCLSID classId, char* name)
try {
    return Facade().SelectObject(classId, name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSelectChildObject(ZTCLSID classId, char* name)
try {
    return Facade().SelectChildObject(classId, name);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The facade's status is dropped: 0 is the answer when no class id gets written.
ZTCLSID ZavexEngineGetSelectedObjectCLSID()
try {
    ZTCLSID classId = 0;
    Facade().GetSelectedClassID(&classId);
    return classId;
} catch (...) {
    return ZApiFailure(__func__, ZTCLSID(0));
}

long ZavexEngineGetObjectsFileExtension(ZTCLSID classId, char** extension)
try {
    // A class without an extension yields an empty string, not null. The constness is cast away
    // only to fit the signature, so callers must not write through the pointer.
    const char* found = ZClassFarm::GetInstance().GetObjectFileExtension(classId);
    *extension = found ? const_cast<char*>(found) : g_noExtension;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, 0L);
}

// Readings of 1000 and then 1016 give a step of 0.016 s; a pause of 2000 ms is cut to 0.5 s, so
// the scene does not leap after a stall.
long ZavexEngineSceneUpdate()
try {
    const uint32_t now = g_clock();
    // Unsigned subtraction stays right across the clock's wrap: from 4294967290 to 10 it gives 16.
    const uint32_t elapsed = g_updatedBefore ? std::min(now - g_lastUpdate, MaxSceneStep) : MaxSceneStep;
    // The reading is stored before the scene runs, so if Update throws, the next step is still
    // measured from this call.
    g_lastUpdate = now;
    g_updatedBefore = true;
    ZSceneManager::GetInstance().Update(static_cast<float>(elapsed) / 1000.0f);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, 0L);
}

// An unknown name leaves the selection as it was and still returns 0.
long ZavexEngineGetObject(ZTCLSID classId, char* name)
try {
    if (ZObject* object = ZClassFarm::GetInstance().GetObjectA(classId, name))
        Facade().SelectObject(object);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, 0L);
}

long ZavexEngineSelectSun()
try {
    if (Global && Global->Sun) {
        // The count is raised before the hand-over, so it already includes the selection's use
        // when SelectObject receives the sun.
        Global->Sun->AddRef();
        Facade().SelectObject(Global->Sun);
    }
    return 0;
} catch (...) {
    return ZApiFailure(__func__, 0L);
}

// Goes from screen to ground, against its name: x and y come in as a screen point and leave as the
// x and z of the hit. A hit at (12, 3, 40) returns 12 and 40; the height is dropped.
long ZavexEngineWordToScreen(float* x, float* y)
try {
    ZViewport* viewport = Facade().GetActiveViewport();
    ZMap* map = ZSceneManager::GetInstance().GetMap();
    ZVector3 origin, direction, hit;
    // The order matters: the pointers are tested before use, and Unproject must fill origin and
    // direction before the plane is intersected with them.
    if (!viewport || !map || !map->GetMediumHeightPlane() || viewport->Unproject(*x, *y, origin, direction) == E_FAIL ||
        !map->GetMediumHeightPlane()->IntersectVector(origin, direction, hit)) {
        *x = -1.0f;
        *y = -1.0f;
        // A ground point can also lie at (-1, -1), so callers should go by this status and not by
        // the coordinates.
        return E_FAIL;
    }
    *x = hit.x;
    *y = hit.z;
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// False is also the answer after an exception, so value and name should be read only when the
// result is true.
bool ZavexEngineGetObjectInfo(ZTCLSID classId, int index, int* value, char** name)
try {
    return ZClassFarm::GetInstance().GetInfo(classId, index, value, name);
} catch (...) {
    return ZApiFailure(__func__, false);
}

void CheckHeap() {}
