// The GUI family of the flat API: GUI start-up and the callback registry, the active sheet and forwarding to
// it, the default unit action and the GUI scale factors. The engine's scene for the sheets (ZGUIScene) is
// the facade: its cursor, its rubber band and the pick ray of its active viewport.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"
#include "api/ZGameServices.h"

#include "api/Zavex.h"
#include "api/ZPlayerProfileManager.h"
#include "core/ZClassFarm.h"
#include "core/ZLog.h"
#include "core/ZRect.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallback.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIScene.h"
#include "gui/ZGUISelectionBox.h"
#include "gui/ZGUISheetScript.h"
#include "render/ZGameState.h"
#include "scene/ZSceneManager.h"
#include "render/ZViewport.h"
#include "core/ZClassIds.h"

#include <iterator>

namespace {
// Holds the last value given to ZavexSetGUIOffset, which also returns it; zero until the first
// call.
long g_guiOffset = 0;

// Keeps no state of its own: each call asks the facade, the flat API or the scene manager again,
// so the sheets see the present cursor, screen width and viewport without any refresh call. The
// single instance g_scene is handed to ZGUI in ZavexPGUIInit.
class EngineGUIScene final : public ZGUIScene
{
public:
    long GetCursorX() override { return static_cast<long>(Zavex::GetInstance().GetCursorPosX()); }
    long GetCursorY() override { return static_cast<long>(Zavex::GetInstance().GetCursorPosY()); }
    void DoubleClick(long x, long y) override
    {
        // The flat API takes unsigned coordinates, so a negative one would arrive as a huge value:
        // -1 becomes the largest unsigned long.
        ZavexEngineDoubleClick(static_cast<unsigned long>(x), static_cast<unsigned long>(y));
    }
    long GetScreenWidth() override { return static_cast<long>(ZavexGetScreenWidth()); }
    void ShowSelectionBox(bool show) override { Zavex::GetInstance().ShowSelectionBox(show); }
    void SetSelectionBox(ZRect& box) override { Zavex::GetInstance().SetSelectionBox(box); }
    void ApplySelectionBox() override { Zavex::GetInstance().ApplySelectionBox(); }
    // The result only says that there was a map to test; true does not promise a hit, so callers
    // must look at entity as well. When it returns false, point is left as the caller passed it.
    bool Pick(long x, long y, ZEntity*& entity, ZVector3& point) override
    {
        // Cleared before the map test, so that the early return leaves null and not an old pointer
        // in the caller's variable.
        entity = nullptr;
        ZSceneManager& scene = ZSceneManager::GetInstance();
        if (!scene.GetMap())
            return false;
        ZViewport* viewport = Zavex::GetInstance().GetActiveViewport();
        // These start values are the ray when no viewport is active: from the world origin along
        // positive z. With a viewport, both vectors go through Unproject before the collision
        // test.
        ZVector3 origin(0.0f, 0.0f, 0.0f);
        ZVector3 direction(0.0f, 0.0f, 1.0f);
        if (viewport)
            viewport->Unproject(static_cast<float>(x), static_cast<float>(y), origin, direction);
        entity = scene.CollideRay(origin, direction, point);
        return true;
    }
};

// Static storage matters here, because ZGUI::SetScene is given this object's address and not a
// copy.
EngineGUIScene g_scene;

// The current profile (the profile manager's default player) as the GUI's settings.
class EngineGUISettings final : public ZGUISettings
{
public:
    // The default player is looked up on each call and not remembered, so after a change of
    // profile the next call reads the volumes of the new one.
    int GetVolume(ZGUIVolume kind) override
    {
        const ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
        const int player = profiles->GetDefaultPlayer();
        switch (kind) {
        case ZGUIVOLUME_MASTER:
            return profiles->GetPlayerVolumeMaster(player);
        case ZGUIVOLUME_MUSIC:
            return profiles->GetPlayerVolumeMusic(player);
        case ZGUIVOLUME_SFX2D:
            return profiles->GetPlayerVolumeSFX2D(player);
        case ZGUIVOLUME_SFX3D:
            return profiles->GetPlayerVolumeSFX3D(player);
        }
        // Reached only by a kind outside the four cases, which reads as 255 and not as an error.
        return 255;
    }
    void SetVolume(ZGUIVolume kind, int volume) override
    {
        ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
        const int player = profiles->GetDefaultPlayer();
        // There is no default case: an unknown kind changes nothing, whereas GetVolume answers 255
        // for it.
        switch (kind) {
        case ZGUIVOLUME_MASTER:
            profiles->SetPlayerVolumeMaster(player, volume);
            break;
        case ZGUIVOLUME_MUSIC:
            profiles->SetPlayerVolumeMusic(player, volume);
            break;
        case ZGUIVOLUME_SFX2D:
            profiles->SetPlayerVolumeSFX2D(player, volume);
            break;
        case ZGUIVOLUME_SFX3D:
            profiles->SetPlayerVolumeSFX3D(player, volume);
            break;
        }
    }
    bool GetVoice() override
    {
        const ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
        return profiles->GetPlayerVoiceEnable(profiles->GetDefaultPlayer());
    }
    // Writes to the same default player that GetVoice reads, so a toggle can read the flag and
    // write back its opposite.
    void SetVoice(bool enabled) override
    {
        ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
        profiles->SetPlayerVoiceEnable(profiles->GetDefaultPlayer(), enabled);
    }
    // The mission count is the campaign status stored in the default player's profile; it is not
    // counted from the missions present.
    int GetMissionCount() override
    {
        const ZPlayerProfileManager* profiles = ZavexGetPlayerProfileManager();
        return profiles->GetPlayerCampaignStatus(profiles->GetDefaultPlayer());
    }
};

// Like g_scene, it is passed on by address in ZavexPGUIInit and so has to live as long as the
// program.
EngineGUISettings g_settings;

// Bridges the int parameter that ZGUIFrame::SetSpecialOptionTest expects to the enum of the flat
// API. The cast checks no range, so an unknown number is passed on as it is.
bool SpecialOptionEnabled(int option)
{
    return ZavexSpecialOptionsIsEnabled(static_cast<ZSPECIAL_OPTION>(option));
}

// The command callbacks that arm a default action: the player's next right click on the ground or on a unit
// gives the order.
template <ZUNITCOMMANDS Command> bool ArmCommand(ZGUIControl*)
{
    // The command is a template argument because a callback receives nothing but its control and
    // could not be told which order to arm. The control is ignored, so these callbacks also work
    // with null, as RunNamedCallback passes it.
    return ZGUI::SetDefaultAction(Command);
}
// Each constant names one instantiation of ArmCommand, so each armed command has its own function
// address to put in the table below.
constexpr ZGUICALLBACK GUICallback_CMDMOVE = &ArmCommand<ZUC_MOVE>;
constexpr ZGUICALLBACK GUICallback_CMDATTACK = &ArmCommand<ZUC_ATTACK>;
constexpr ZGUICALLBACK GUICallback_CMDGUARD = &ArmCommand<ZUC_GUARD>;
constexpr ZGUICALLBACK GUICallback_CMDENTER = &ArmCommand<ZUC_ENTER>;
constexpr ZGUICALLBACK GUICallback_CMDHEAL = &ArmCommand<ZUC_HEAL>;
constexpr ZGUICALLBACK GUICallback_CMDREPAIR = &ArmCommand<ZUC_REPAIR>;
constexpr ZGUICALLBACK GUICallback_CMDTIMEBOMB = &ArmCommand<ZUC_TIMEBOMB>;
// The callback name is spelled GRANATE and the command GRENADE. The registered string is a lookup
// key, so correcting the spelling on one side only would break the lookup for whoever still uses
// the other.
constexpr ZGUICALLBACK GUICallback_CMDGRANATE = &ArmCommand<ZUC_GRENADE>;
constexpr ZGUICALLBACK GUICallback_CMDDEMINE = &ArmCommand<ZUC_DEMINE>;

// One row of the start-up table: ZavexPGUIInit turns each row into a ZGUICallback object in the
// class farm.
struct CallbackEntry
{
    // The key under which the class farm finds the callback. RunNamedCallback uses some of these
    // strings literally, so renaming a row means changing its callers too.
    const char* Name;
    ZGUICALLBACK Function;
};

// The engine's named callbacks in registration order.
const CallbackEntry EngineCallbacks[] = {
    {"FIRE_HOLD", &ZGUISelectionBox::FireHoldSelected},
    {"FIRE_RETURN", &ZGUISelectionBox::FireReturnSelected},
    {"FIRE_ATWILL", &ZGUISelectionBox::FireAtWillSelected},
    {"MOVE_LOOSE", &ZGUISelectionBox::MoveLooseSelected},
    {"MOVE_STRICT", &ZGUISelectionBox::MoveStrictSelected},
    {"FORMCOLUMN", &ZGUISelectionBox::FormColumnSelected},
    {"FORMLINE", &ZGUISelectionBox::FormLineSelected},
    {"FORMVEE", &ZGUISelectionBox::FormVeeSelected},
    {"FORMCIRCLE", &ZGUISelectionBox::FormCircleSelected},
    {"FORMTRIANGLE", &ZGUISelectionBox::FormTriangleSelected},
    {"STEPBACK", &ZGUISelectionBox::StepBack},
    {"INITCOMPASS", &ZGUI::InitCompassButtons},
    {"INITCOMPASS2", &ZGUI::InitCompassButtons2},
    {"SETDLGRESULT_YES", &ZGUI::DlgResult_Yes},
    {"SETDLGRESULT_NO", &ZGUI::DlgResult_No},
    {"SETDLGRESULT_DELETE", &ZGUI::DlgResult_Delete},
    {"SETDLGRESULT_LOAD", &ZGUI::DlgResult_Load},
    {"SETDLGRESULT_CREATE", &ZGUI::DlgResult_Create},
    {"INITMAINMENU", &ZGUI::INITMAINMENU},
    {"INITPROFILEEDIT", &ZGUI::ProfileEditBox},
    {"INITCREATEBUTTON", &ZGUI::ProfileCreateButton},
    {"INITDELETEBUTTON", &ZGUI::ProfileDeleteButton},
    {"INITBACKBUTTON", &ZGUI::ProfileBackButton},
    {"INITLOADBUTTON", &ZGUI::ProfileLoadButton},
    {"VOICEFRAME", &ZGUI::VOICEFRAME},
    {"MISSIONDFRAME", &ZGUI::MISSIONDFRAME},
    {"CMDMOVE", GUICallback_CMDMOVE},
    {"CMDATTACK", GUICallback_CMDATTACK},
    {"CMDSTOP", &ZGUISelectionBox::StopSelected},
    {"CMDGUARD", GUICallback_CMDGUARD},
    {"CMDENTER", GUICallback_CMDENTER},
    {"CMDEXIT", &ZGUISelectionBox::ExitSelected},
    {"CMDHEAL", GUICallback_CMDHEAL},
    {"CMDREPAIR", GUICallback_CMDREPAIR},
    {"CMDTIMEBOMB", GUICallback_CMDTIMEBOMB},
    {"CMDRADIOBOMB", &ZGUISelectionBox::RadioBombSelected},
    {"CMDGRANATE", GUICallback_CMDGRANATE},
    {"CMDDEMINE", GUICallback_CMDDEMINE},
    {"CMDDEPLOY", &ZGUISelectionBox::DeploySelected},
    {"CMDSWITCH", &ZGUISelectionBox::SwitchSelected},
    {"CMDSTAND", &ZGUISelectionBox::StandSelected},
    {"CMDKNEEL", &ZGUISelectionBox::KneelSelected},
    {"CMDLAY", &ZGUISelectionBox::LaySelected},
    {"INITACTION", &ZGUI::InitActionButtons},
    {"INITSPECOP", &ZGUI::InitSpecialOptions},
    {"INITPLAYERNAME", &ZGUI::InitPlayerName},
    {"INITPLAYERNAME2", &ZGUI::InitPlayerName2},
    {"INITPROFILE", &ZGUI::InitProfileFrame},
    {"INITCAMPAIGN", &ZGUI::InitCampaign},
    {"INITSINGLE", &ZGUI::InitSingle},
    {"SINGLE_TOGGLE", &ZGUI::SingleToggle},
    {"INITM_01", &ZGUI::INITM_01},
    {"INITM_02", &ZGUI::INITM_02},
    {"INITM_03", &ZGUI::INITM_03},
    {"INITM_04", &ZGUI::INITM_04},
    {"INITM_05", &ZGUI::INITM_05},
    {"INITM_06", &ZGUI::INITM_06},
    {"INITM_07", &ZGUI::INITM_07},
    {"INITM_08", &ZGUI::INITM_08},
    {"INITM_09", &ZGUI::INITM_09},
    {"INITM_10", &ZGUI::INITM_10},
    {"INITM_11", &ZGUI::INITM_11},
    {"INITM_12", &ZGUI::INITM_12},
    {"INITM_13", &ZGUI::INITM_13},
    {"INITM_14", &ZGUI::INITM_14},
    {"INITM_15", &ZGUI::INITM_15},
    {"INITM_16", &ZGUI::INITM_16},
    {"MissionClick", &ZGUI::MissionClick},
    {"MISSIONPICTURE", &ZGUI::MISSIONPICTURE},
    {"MISSIONTEXT", &ZGUI::MISSIONTEXT},
    {"PROF1", &ZGUI::PROF1},
    {"PROF2", &ZGUI::PROF2},
    {"PROF3", &ZGUI::PROF3},
    {"PROF4", &ZGUI::PROF4},
    {"PROF5", &ZGUI::PROF5},
    {"PROF6", &ZGUI::PROF6},
    {"PROF7", &ZGUI::PROF7},
    {"PROF8", &ZGUI::PROF8},
    {"PROF1t", &ZGUI::PROF1Text},
    {"PROF2t", &ZGUI::PROF2Text},
    {"PROF3t", &ZGUI::PROF3Text},
    {"PROF4t", &ZGUI::PROF4Text},
    {"PROF5t", &ZGUI::PROF5Text},
    {"PROF6t", &ZGUI::PROF6Text},
    {"PROF7t", &ZGUI::PROF7Text},
    {"PROF8t", &ZGUI::PROF8Text},
    {"PROG_MASTER", &ZGUI::Master_P},
    {"PROG_MUSIC", &ZGUI::Music_P},
    {"PROG_SFX2D", &ZGUI::Sfx2D_P},
    {"PROG_SFX3D", &ZGUI::Sfx3D_P},
    {"PROG_CLICK", &ZGUI::VolumeProgressClick},
    {"MUSICPLUS", &ZGUI::MUSICPLUS},
    {"MUSICMINUS", &ZGUI::MUSICMINUS},
    {"MUSICTOGGLE", &ZGUI::MUSICTOGGLE},
    {"MASTERPLUS", &ZGUI::MASTERPLUS},
    {"MASTERMINUS", &ZGUI::MASTERMINUS},
    {"MASTERTOGGLE", &ZGUI::MASTERTOGGLE},
    {"SFX2DPLUS", &ZGUI::SFX2DPLUS},
    {"SFX2DMINUS", &ZGUI::SFX2DMINUS},
    {"SFX2DTOGGLE", &ZGUI::SFX2DTOGGLE},
    {"SFX3DPLUS", &ZGUI::SFX3DPLUS},
    {"SFX3DMINUS", &ZGUI::SFX3DMINUS},
    {"SFX3DTOGGLE", &ZGUI::SFX3DTOGGLE},
    {"PROG_VALUE", &ZGUI::PROG_VALUE},
    {"VOICETOGGLE", &ZGUI::VOICETOGGLE},
    {"VOICETOGGLEBUTTON", &ZGUI::VOICETOGGLEBUTTON},
    {"MASTERTOGGLEBUTTON", &ZGUI::MASTERTOGGLEBUTTON},
    {"MUSICTOGGLEBUTTON", &ZGUI::MUSICTOGGLEBUTTON},
    {"SFX3DTOGGLEBUTTON", &ZGUI::SFX3DTOGGLEBUTTON},
    {"SFX2DTOGGLEBUTTON", &ZGUI::SFX2DTOGGLEBUTTON},
    {"SWITCHUPGRADEVIEW", &ZGUIPool::SwitchUpgradesView},
    {"SO_AIRST", &ZGUI::SpecOp_AirSt},
    {"SO_LONGR", &ZGUI::SpecOp_LongR},
    {"SO_INTEL", &ZGUI::SpecOp_Intel},
    {"SO_REINF", &ZGUI::SpecOp_Reinf},
    {"SO_SPECF", &ZGUI::SpecOp_Specf},
    {"SO_SATEL", &ZGUI::SpecOp_Satel},
    {"SO_LASER", &ZGUI::SpecOp_Laser},
    {"SO_ARTIL", &ZGUI::SpecOp_Aritl},
};
// Adding or removing a row stops the build until this number is changed as well. It does not
// notice a repeated name: the second row of that name would be counted here but skipped at
// registration.
static_assert(std::size(EngineCallbacks) == 119, "the engine registers 119 named callbacks");
} // namespace

// The order counts: the managers must be in the class farm before the loop at the end creates
// callbacks and adds them there. It may be called again, since managers already in place are left
// alone and names already known are skipped.
long ZavexPGUIInit()
try {
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // Tested first, so that a second start-up does not register the GUI manager again and lose the
    // sheets it holds.
    if (!farm.GetManager(ZCLSID_GUI))
        farm.RegisterManagerOf(29);
    // Registering a manager empties it: a second start-up keeps the callbacks registered so far.
    if (farm.GetManager(ZGUICallback::ClassID) != ZGUICallbackManager::GetInstancePtr())
        farm.RegisterManager(ZGUICallbackManager::GetInstancePtr());
    // The sheet commands need a script engine to register with; without one this step is left out
    // and the start-up goes on.
    if (ZScript::Script)
        ZGUISheetScript::Register(*ZScript::Script);
    // From here on the GUI reaches the engine through these hooks: scene, game services, settings
    // and the test for special options.
    ZGUI::SetScene(&g_scene);
    ZGUI::SetGameServices(&ZGetGameServices());
    ZGUI::SetSettings(&g_settings);
    ZGUIFrame::SetSpecialOptionTest(&SpecialOptionEnabled);
    // The single results are not looked at, so one row that cannot be registered does not keep the
    // following rows out.
    for (const CallbackEntry& entry : EngineCallbacks)
        ZavexRegisterPGUICallbackFunction(entry.Name, entry.Function);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The first registration of a name wins. Registering "CMDSTOP" a second time with another function
// returns 0, yet a lookup still finds the first function; a return of 0 therefore does not prove
// that the given function is in use.
long ZavexRegisterPGUICallbackFunction(const char* name, ZGUICALLBACK function)
try {
    ZClassFarm& farm = ZClassFarm::GetInstance();
    if (ZObject* existing = farm.GetObjectA(ZGUICallback::ClassID, name)) {
        // The lookup was only a test for existence, but it handed out a reference, which has to be
        // given back.
        existing->Release();
        return 0;
    }
    // From here to the hand-over to the class farm, this function owns the new object and must
    // release it on each failing path.
    ZObject* object = farm.ForbidenCreateObject(ZGUICallback::ClassID, 0);
    ZGUICallback* callback = dynamic_cast<ZGUICallback*>(object);
    if (!callback) {
        // The cast also fails for an object of another class, which still carries a reference to
        // give back; a null object has none.
        if (object)
            object->Release();
        return E_FAIL;
    }
    // Set before the object is added, because the class farm finds it by this name.
    callback->SetName(name);
    callback->SetFunction(function);
    // After a successful add the creation reference stays with the class farm, hence no Release
    // then. A refused object has no other owner and is released here.
    if (!farm.ForbidenAddObject(callback))
        callback->Release();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// Needs an active sheet, so ZavexSetActiveGUI comes first; without one the result is E_FAIL.
// Success is 1 here and not 0 as in the neighbouring functions, so comparing the result with 0
// would take success for failure.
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

// A name that is not found, or that belongs to something other than a ZGUI, returns E_FAIL and
// leaves the former sheet active.
long ZavexSetActiveGUI(const char* name)
try {
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_GUI, name);
    ZGUI* gui = dynamic_cast<ZGUI*>(object);
    if (!gui) {
        if (object)
            object->Release();
        return E_FAIL;
    }
    // The lookup's reference is held until the sheet has been handed over, so the sheet cannot
    // disappear during the call. After the Release, this function no longer keeps it alive.
    ZGUI::SetActiveGUI(gui);
    gui->Release();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The pointer is borrowed: no reference is added here, so the caller must not release it. Null
// means no active sheet or a caught exception.
ZGUI* ZavexGetActiveGUI()
try {
    return ZGUI::GetActiveGUI();
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

long ZavexGUIUpdate(float elapsed, ZMatrix4* matrix)
try {
    ZGUI* gui = ZGUI::GetActiveGUI();
    // With no active sheet the answer is 23 and not E_FAIL, so a caller can tell this case from an
    // exception; ZavexGUIRender gives E_FAIL for both.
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
    // Without an active sheet the message counts as not handled, so the caller can pass it on
    // elsewhere.
    return gui ? gui->HandleMessage(packet) : false;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGUISetDefaultAction(ZUNITCOMMANDS command)
try {
    // The same call that the ArmCommand callbacks make, so a command armed through the API and one
    // armed by a button replace each other.
    return ZGUI::SetDefaultAction(command);
} catch (...) {
    return ZApiFailure(__func__, false);
}

namespace {
// Runs the callback registered under the name with no control; false when none is registered.
bool RunNamedCallback(const char* name)
{
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZGUICallback::ClassID, name);
    auto* callback = dynamic_cast<ZGUICallback*>(object);
    // The function pointer is copied out before the Release, so the callback object is not touched
    // afterwards.
    const ZGUICALLBACK function = callback ? callback->GetFunction() : nullptr;
    if (object)
        object->Release(); // the class farm keeps registered callbacks
    // A callback reached this way must accept a null control. False has two meanings for the
    // caller: no such callback, or the callback itself returned false.
    return function ? function(nullptr) : false;
}
} // namespace

// Goes through the registry and does not call the selection box directly, so it returns false
// until ZavexPGUIInit has registered "CMDSTOP".
bool ZavexGUIStopAllActions()
try {
    return RunNamedCallback("CMDSTOP");
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexSetMovingMode(int mode)
try {
    // The mode arrives as a plain int; a value that matches neither case runs no callback and
    // returns false.
    switch (mode) {
    case ZMM_STRICT:
        return RunNamedCallback("MOVE_STRICT");
    case ZMM_LOOSE:
        return RunNamedCallback("MOVE_LOOSE");
    default:
        return false;
    }
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexSetFireMode(int mode)
try {
    switch (mode) {
    case ZFM_HOLDFIRE:
        return RunNamedCallback("FIRE_HOLD");
    case ZFM_RETURNFIRE:
        return RunNamedCallback("FIRE_RETURN");
    case ZFM_FIREATWILL:
        return RunNamedCallback("FIRE_ATWILL");
    default:
        return false;
    }
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexSetFormation(E_FORMATION_TYPE type)
try {
    // Indexed by the formation type, so the order must follow E_FORMATION_TYPE: 0 runs
    // "FORMTRIANGLE" and 4 runs "FORMVEE". It differs from the order of the registration table,
    // which does not matter because the lookup goes by name.
    static const char* const names[] = {"FORMTRIANGLE", "FORMCIRCLE", "FORMLINE", "FORMCOLUMN", "FORMVEE"};
    // Keeps the index within the five names: -1 and 5 both return false.
    if (type < 0 || type >= static_cast<int>(std::size(names)))
        return false;
    return RunNamedCallback(names[type]);
} catch (...) {
    return ZApiFailure(__func__, false);
}

// Switches to the pool sheet, finds the pool control in it, makes "US" the active player and fills
// the pool for that player. A missing pool returns early, before the active player is touched.
bool ZavexShowMissionPool()
try {
    // The result is not checked: if there is no sheet "Pool", the former one stays active and is
    // searched instead. The control test below decides whether to go on.
    ZavexSetActiveGUI("Pool");
    ZGUI* gui = ZGUI::GetActiveGUI();
    ZGUIControl* frame = gui ? gui->FindControl("Frame") : nullptr;
    // The control's own type is compared before the cast, so a control that merely has the name
    // "Frame" gives null here and ends in the error report.
    auto* pool = frame && frame->GetType() == ZGUI_POOL ? dynamic_cast<ZGUIPool*>(frame) : nullptr;
    if (!pool) {
        ZLog::ReportError("Mission pool: the active GUI sheet \"%s\" has no unit pool control \"Frame\"",
                          gui ? gui->GetName() : "(none)");
        return false;
    }
    // The pool shows the forces of the human player "US".
    ZPlayer* player = nullptr;
    // This creates the player if it does not exist yet, and side 1 also makes it the scene
    // manager's active player, so showing the pool changes state outside the GUI. If activation
    // fails, the pool is initialized with null.
    if (ZavexGPActivatePlayer("US", 1) == 0)
        ZavexGPGetActivePlayer(&player);
    pool->Initialize(player);
    return true;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexGUISetScaleFactor(float horizontal, float vertical)
try {
    // The factors are kept in two places, these globals and ZGUI itself; code that changes them
    // elsewhere must update both or they will disagree.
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
