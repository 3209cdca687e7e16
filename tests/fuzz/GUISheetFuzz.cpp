// Fuzzes GUI sheets: the input runs as a sheet script in the engine's script state with the sheet functions
// registered, and the sheet it leaves in "Loading_RetVal" is activated, sent a few mouse and key messages,
// updated and drawn (without a device). As when the engine loads a sheet, the run is one object-file load:
// the objects the script makes and neither returns nor hands to a manager are given back afterwards.
#include "core/ZClassFarm.h"
#include "core/ZMessagePacket.h"
#include "core/ZObjectLoadScope.h"
#include "core/ZObjectManager.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallback.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUISheetScript.h"

extern "C" {
#include <lua.h>
}

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
bool Noop(ZGUIControl*)
{
    return true;
}

void RegisterCallback(const char* name)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* object = farm.ForbidenCreateObject(ZGUICallback::ClassID, 0);
    auto* callback = static_cast<ZGUICallback*>(object);
    callback->SetName(name);
    callback->SetFunction(&Noop);
    if (!farm.ForbidenAddObject(callback))
        callback->Release();
}

ZScript* Setup()
{
    static ZScript* script = [] {
        auto* s = new ZScript(true);
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManagerOf(29);
        farm.RegisterManager(&ZGUICallbackManager::GetInstance());
        ZGUISheetScript::Register(*s);
        ZGUI::SetScaleFactor(0.78125f, 0.78125f);
        for (const char* name : {"CLICK", "INIT", "MOVED"})
            RegisterCallback(name);
        return s;
    }();
    return script;
}

void Send(ZGUI* gui, uint32_t type, uint32_t param1, uint32_t param2)
{
    ZMessagePacket packet;
    packet.Message = ZMessage{type, param1, param2};
    gui->HandleMessage(&packet);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZScript* script = Setup();
    lua_State* L = script->GetState();
    lua_pushnil(L);
    lua_setglobal(L, "Loading_RetVal");
    ZGUISheetScript::SetGUIUnderConstruction(nullptr);
    ZObjectLoadScope created;
    script->DoBuffer(reinterpret_cast<const char*>(data), size, "fuzz.gui");
    lua_getglobal(L, "Loading_RetVal");
    void* value = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "Loading_RetVal");
    if (!ZGUI::IsSheet(value) || !created.Made(static_cast<ZObject*>(value)))
        return 0;
    created.ReleaseUnclaimed(static_cast<ZObject*>(value));
    auto* gui = static_cast<ZGUI*>(value);
    ZGUI::SetActiveGUI(gui);
    const uint32_t positions[] = {0x00000000u, 0x00280064u, 0x012C0200u, 0xFFFFFFFFu};
    for (uint32_t pos : positions) {
        for (uint32_t type : {12u, 0u, 12u, 1u, 3u, 6u, 7u, 18u, 17u})
            Send(gui, type, pos, 28u << 16);
    }
    gui->Update(0.1f, nullptr);
    gui->Update(0.5f, nullptr);
    gui->Render(nullptr, nullptr);
    ZGUI::SetActiveGUI(nullptr);
    // A sheet made as a description is held by its manager, which keeps that reference.
    ZObjectManager* manager = ZClassFarm::GetInstance().GetManager(29);
    if (!manager || !manager->HoldsObject(gui))
        gui->Release();
    return 0;
}
