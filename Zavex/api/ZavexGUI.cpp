// The GUI family of the flat API: GUI start-up and the callback registry, the active sheet and forwarding to
// it, the default unit action and the GUI scale factors. The engine's scene for the sheets (ZGUIScene) is
// the facade: its cursor, its rubber band and the pick ray of its active viewport.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "api/Zavex.h"
#include "core/ZClassFarm.h"
#include "core/ZRect.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallback.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIScene.h"
#include "gui/ZGUISheetScript.h"
#include "render/ZGameState.h"
#include "render/ZSceneManager.h"
#include "render/ZViewport.h"
#include "core/ZClassIds.h"

namespace
{
long g_guiOffset = 0;

class EngineGUIScene final : public ZGUIScene
{
public:
    long GetCursorX() override { return static_cast<long>(Zavex::GetInstance().GetCursorPosX()); }
    long GetCursorY() override { return static_cast<long>(Zavex::GetInstance().GetCursorPosY()); }
    void DoubleClick(long, long) override {}
    void ShowSelectionBox(bool show) override { Zavex::GetInstance().ShowSelectionBox(show); }
    void SetSelectionBox(ZRect& box) override { Zavex::GetInstance().SetSelectionBox(box); }
    void ApplySelectionBox() override { Zavex::GetInstance().ApplySelectionBox(); }
    bool Pick(long x, long y, ZEntity*& entity, ZVector3& point) override
    {
        entity = nullptr;
        ZSceneManager& scene = ZSceneManager::GetInstance();
        if (!scene.GetMap())
            return false;
        ZViewport* viewport = Zavex::GetInstance().GetActiveViewport();
        ZVector3 origin(0.0f, 0.0f, 0.0f);
        ZVector3 direction(0.0f, 0.0f, 1.0f);
        if (viewport)
            viewport->Unproject(static_cast<float>(x), static_cast<float>(y), origin, direction);
        entity = scene.CollideRay(origin, direction, point);
        return true;
    }
    // Unit orders from the GUI come with the selection panel's order functions.
    void Order(ZUNITCOMMANDS, ZEntity*, const ZVector3&) override {}
};

EngineGUIScene g_scene;

// The command callbacks that arm a default action.
template<ZUNITCOMMANDS Command>
bool ArmCommand(ZGUIControl*)
{
    return ZGUI::SetDefaultAction(Command);
}

bool ProgValue(ZGUIControl*)
{
    return false;
}
} // namespace

long ZavexPGUIInit()
try {
    ZClassFarm& farm = ZClassFarm::GetInstance();
    if (!farm.GetManager(ZCLSID_GUI))
        farm.RegisterManagerOf(29);
    // Registering a manager empties it: a second start-up keeps the callbacks registered so far.
    if (farm.GetManager(ZGUICallback::ClassID) != ZGUICallbackManager::GetInstancePtr())
        farm.RegisterManager(ZGUICallbackManager::GetInstancePtr());
    if (ZScript::Script)
        ZGUISheetScript::Register(*ZScript::Script);
    ZGUI::SetScene(&g_scene);
    struct Entry
    {
        const char* Name;
        ZGUICALLBACK Function;
    };
    static const Entry callbacks[] = {
        {"CMDMOVE", &ArmCommand<ZUC_MOVE>},         {"CMDATTACK", &ArmCommand<ZUC_ATTACK>},
        {"CMDGUARD", &ArmCommand<ZUC_GUARD>},       {"CMDENTER", &ArmCommand<ZUC_ENTER>},
        {"CMDHEAL", &ArmCommand<ZUC_HEAL>},         {"CMDREPAIR", &ArmCommand<ZUC_REPAIR>},
        {"CMDTIMEBOMB", &ArmCommand<ZUC_TIMEBOMB>}, {"CMDGRANATE", &ArmCommand<ZUC_GRENADE>},
        {"CMDDEMINE", &ArmCommand<ZUC_DEMINE>},     {"PROG_VALUE", &ProgValue},
    };
    for (const Entry& entry : callbacks)
        ZavexRegisterPGUICallbackFunction(entry.Name, entry.Function);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexRegisterPGUICallbackFunction(const char* name, ZGUICALLBACK function)
try {
    ZClassFarm& farm = ZClassFarm::GetInstance();
    if (ZObject* existing = farm.GetObjectA(ZGUICallback::ClassID, name)) {
        existing->Release();
        return 0;
    }
    ZObject* object = farm.ForbidenCreateObject(ZGUICallback::ClassID, 0);
    ZGUICallback* callback = dynamic_cast<ZGUICallback*>(object);
    if (!callback) {
        if (object)
            object->Release();
        return E_FAIL;
    }
    callback->SetName(name);
    callback->SetFunction(function);
    if (!farm.ForbidenAddObject(callback))
        callback->Release();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexRegisterFunction(unsigned long id, ZGUI_MESSAGE_TYPE message, ZGUICALLBACK function)
try {
    ZGUI* gui = ZGUI::GetActiveGUI();
    if (!gui)
        return E_FAIL;
    gui->RegisterFunction(static_cast<uint32_t>(id), message, function, 0);
    return 1;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexSetActiveGUI(const char* name)
try {
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_GUI, name);
    ZGUI* gui = dynamic_cast<ZGUI*>(object);
    if (!gui) {
        if (object)
            object->Release();
        return E_FAIL;
    }
    ZGUI::SetActiveGUI(gui);
    gui->Release();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

ZGUI* ZavexGetActiveGUI()
try {
    return ZGUI::GetActiveGUI();
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

long ZavexGUIUpdate(float elapsed, ZMatrix4* matrix)
try {
    ZGUI* gui = ZGUI::GetActiveGUI();
    return gui ? static_cast<long>(gui->Update(elapsed, matrix)) : 23;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexGUIRender(ZRenderDevice* device, ZMatrix4* matrix)
try {
    ZGUI* gui = ZGUI::GetActiveGUI();
    return gui ? gui->Render(device, matrix) : E_FAIL;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexGUIHandleMessage(ZMessagePacket* packet)
try {
    ZGUI* gui = ZGUI::GetActiveGUI();
    return gui ? gui->HandleMessage(packet) : false;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGUISetDefaultAction(ZUNITCOMMANDS command)
try {
    return ZGUI::SetDefaultAction(command);
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGUIStopAllActions()
try {
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZGUICallback::ClassID, "CMDSTOP");
    auto* callback = dynamic_cast<ZGUICallback*>(object);
    const ZGUICALLBACK function = callback ? callback->GetFunction() : nullptr;
    if (object)
        object->Release(); // the class farm keeps registered callbacks
    return function ? function(nullptr) : false;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexShowMissionPool()
try {
    ZavexSetActiveGUI("Pool");
    ZGUI* gui = ZGUI::GetActiveGUI();
    ZGUIControl* frame = gui ? gui->FindControl("Frame") : nullptr;
    if (!frame || frame->GetType() != ZGUI_POOL)
        return false;
    // No control of the unit-pool type can be made yet (a sheet's pool control is skipped), so a "Frame" of
    // that type never exists and there is nothing to fill.
    return false;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGUISetScaleFactor(float horizontal, float vertical)
try {
    GUIScaleX = horizontal;
    GUIScaleY = vertical;
    ZGUI::SetScaleFactor(horizontal, vertical);
    return true;
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexSetGUIOffset(long offset)
try {
    g_guiOffset = offset;
    return g_guiOffset;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
