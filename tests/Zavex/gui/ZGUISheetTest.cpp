// GUI sheets loaded from their scripts through the class farm: descriptions from every key, ids, scaling,
// message-map binding with shortcuts and initialisers, the callback registry, and bad sheets.
#include "GUITestDoubles.h"

#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZMessagePacket.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallbackManager.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUISheetScript.h"
#include "support/ObjectFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using guitest::Record;
using guitest::Trace;

namespace {
using Strings = std::vector<std::string>;

std::string Text(const ZRect& r)
{
    return std::to_string(r.MinX) + "," + std::to_string(r.MinY) + "," + std::to_string(r.MaxX) + "," +
           std::to_string(r.MaxY);
}

ZGUIControl* g_initialised = nullptr;
bool RememberInit(ZGUIControl* control)
{
    g_initialised = control;
    Trace().push_back(std::string("init ") + control->GetTitle());
    return true;
}

bool Second(ZGUIControl*)
{
    Trace().push_back("second");
    return true;
}

class GUISheets : public objecttest::EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        Trace().clear();
        ZClassFarm::GetInstance().RegisterManager(&ZGUICallbackManager::GetInstance());
        ZGUISheetScript::Register(*m_Script);
        ZGUI::SetScaleFactor(1.0f, 1.0f);
        m_Folder = AddFolder(ZFSP_GUI);
        ASSERT_EQ(ZavexRegisterPGUICallbackFunction("CLICKED", &Record<2>), 0);
        ASSERT_EQ(ZavexRegisterPGUICallbackFunction("INITPANEL", &RememberInit), 0);
    }
    void TearDown() override
    {
        EngineObjectsTest::TearDown();
        ZGUICallbackManager::DeleteInstance();
        ZGUISheetScript::SetGUIUnderConstruction(nullptr);
    }
    void WriteSheet(const std::string& name, const std::string& text)
    {
        std::ofstream(m_Folder / (name + ".gui")) << text;
    }
    // The sheet of that name through the class farm (held by its manager); null when it does not load.
    ZGUI* Load(const std::string& name)
    {
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(29, name.c_str());
        if (!object)
            return nullptr;
        object->Release(); // the manager keeps it
        return dynamic_cast<ZGUI*>(object);
    }
    // Runs a Lua line in the engine's state and returns the global "r" as an integer.
    uint32_t IdOf(const char* global)
    {
        lua_State* L = m_Script->GetState();
        lua_getglobal(L, global);
        const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)));
        lua_pop(L, 1);
        return id;
    }

    std::filesystem::path m_Folder;
};

const char* const MenuSheet = R"lua(
Loading_RetVal = Z_CreateInstance(29, "menu")
SETACTIVEGUI(Loading_RetVal)
root = GUIADDCONTROL({ ControlType = 7, Title = "Root", BoundRect = {0, 0, 1024, 768}, Texture = "GUI/menu.dds",
  Rec1STTexture = {0, 0, 256, 192}, MESSAGE_MAP = { {21, "INITPANEL"} } })
ok = GUIADDCONTROL({ Parent = root, ControlType = 6, Title = "OK", ToolTip = "Confirm", BoundRect = {100, 50, 300, 80},
  SecRect = {1, 2, 3, 4}, Texture = "GUI/buttons.dds", FontColor = 4294967295, FontHeight = 14, FontWidth = 7,
  Long1st = -3, Long2nd = 9, Float1st = 0.5, Float2nd = 2,
  Rec1STTexture = {0, 0, 200, 30}, Rec2NDTexture = {0, 30, 200, 60}, Rec8THTexture = {5, 6, 7, 8},
  MESSAGE_MAP = { {2, "NOBODY"}, {2, "CLICKED", 0, 28}, {7, "CLICKED"}, nil, {1, "CLICKED"} } })
none = GUIADDCONTROL({ Parent = root, ControlType = 4, Title = "Nothing" })
wrong = GUIADDCONTROL({ Parent = root, ControlType = 6, Title = 5, BoundRect = "x", Texture = {} })
)lua";
} // namespace

TEST_F(GUISheets, SheetBuildsControlsFromEveryKey)
{
    ZGUI::SetScaleFactor(0.78125f, 0.78125f); // 800 x 600
    WriteSheet("menu", MenuSheet);
    ZGUI* gui = Load("menu");
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(ZGUISheetScript::GetGUIUnderConstruction(), gui);
    const uint32_t root = IdOf("root");
    const uint32_t ok = IdOf("ok");
    EXPECT_EQ(root, 0x07800001u);
    EXPECT_EQ(ok, 0x06000002u);
    EXPECT_EQ(IdOf("none"), 0u);
    // The initialiser ran while the sheet loaded, with the control complete.
    EXPECT_EQ(g_initialised, gui->FindControl(root));
    EXPECT_EQ(Trace(), (Strings{"init Root"}));

    ZGUIControl* button = gui->FindControl(ok);
    ASSERT_NE(button, nullptr);
    const ZGUI_CONTROL_DESC& d = button->GetDescription();
    EXPECT_EQ(Text(d.BoundRect), "78,39,234,63");
    EXPECT_EQ(Text(d.SecRect), "1,2,3,4");
    EXPECT_STREQ(d.Title, "OK");
    EXPECT_STREQ(button->GetToolTip(), "Confirm");
    EXPECT_STREQ(button->GetTextureName(), "GUI/buttons.dds");
    EXPECT_EQ(d.FontColor, 0xFFFFFFFFu);
    EXPECT_EQ(d.FontHeight, 14);
    EXPECT_EQ(d.FontWidth, 7);
    EXPECT_EQ(d.Long1st, -3);
    EXPECT_EQ(d.Long2nd, 9);
    EXPECT_FLOAT_EQ(d.Float1st, 0.5f);
    EXPECT_FLOAT_EQ(d.Float2nd, 2.0f);
    EXPECT_EQ(Text(d.RecTexture[1]), "0,30,200,60");
    EXPECT_EQ(Text(d.RecTexture[7]), "5,6,7,8");
    EXPECT_EQ(Text(button->GetCurrentTextureRect()), "0,0,200,30");
    EXPECT_EQ(button->GetParentControl(), gui->FindControl(root));
    // Keys of the wrong type are ignored.
    ZGUIControl* wrong = gui->FindControl(IdOf("wrong"));
    ASSERT_NE(wrong, nullptr);
    EXPECT_STREQ(wrong->GetTitle(), "");
    EXPECT_EQ(Text(wrong->GetBoundRec()), "0,0,0,0");

    // Bindings: the unregistered name is reported and skipped, the rest bound; nothing after the hole.
    EXPECT_TRUE(Reported("callback \"NOBODY\" is not registered"));
    EXPECT_EQ(button->GetCallback(ZGUIM_LEFTCLICK), &Record<2>);
    EXPECT_EQ(button->GetCallback(ZGUIM_RIGHTRELEASE), &Record<2>);
    EXPECT_EQ(button->GetCallback(ZGUIM_LEFTRELEASE), nullptr);

    // The shortcut {0, 28} reaches the button as a click.
    Trace().clear();
    ZMessagePacket key;
    key.Message = ZMessage{ZGUIM_KEYPRESSED, 0, 28u << 16};
    EXPECT_TRUE(gui->HandleMessage(&key));
    EXPECT_EQ(Trace(), (Strings{"OK:2"}));
}

TEST_F(GUISheets, BadSheetsReportAndTheRestLoads)
{
    // An unknown type and an unknown parent are reported; the controls after them are made.
    WriteSheet("partial", R"lua(
Loading_RetVal = Z_CreateInstance(29, "partial")
SETACTIVEGUI(Loading_RetVal)
a = GUIADDCONTROL({ ControlType = 42, Title = "Strange" })
b = GUIADDCONTROL({ Parent = 12345, ControlType = 6, Title = "Lost" })
c = GUIADDCONTROL({ ControlType = 6, Title = "Fine", Texture = "GUI/nowhere.dds" })
)lua");
    ZGUI* gui = Load("partial");
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(Reported("control \"Strange\": no control of type 42"));
    EXPECT_EQ(IdOf("b"), 0u);
    ASSERT_NE(gui->FindControl("Fine"), nullptr);
    // A missing texture is reported when the sheet becomes active; the control stays.
    ZGUI::SetActiveGUI(gui);
    EXPECT_TRUE(Reported("texture \"GUI/nowhere.dds\" not found"));
    EXPECT_EQ(gui->FindControl("Fine")->GetTexture(), nullptr);

    // A run-time error half-way: the controls before it stay.
    WriteSheet("broken", R"lua(
Loading_RetVal = Z_CreateInstance(29, "broken")
SETACTIVEGUI(Loading_RetVal)
GUIADDCONTROL({ ControlType = 7, Title = "Before" })
nosuchfunction()
GUIADDCONTROL({ ControlType = 7, Title = "After" })
)lua");
    ZGUI* broken = Load("broken");
    EXPECT_TRUE(Reported("nosuchfunction"));
    // A failing file gives no sheet; what it built before the error is released with its object.
    EXPECT_EQ(broken, nullptr);

    // A syntax error: reported with the file's line; no sheet.
    WriteSheet("syntax", "Loading_RetVal = Z_CreateInstance(29, \"syntax\")\nGUIADDCONTROL({ ControlType = 7,, })\n");
    EXPECT_EQ(Load("syntax"), nullptr);
    EXPECT_TRUE(Reported("syntax"));
}

TEST_F(GUISheets, SetActiveGUIAndTheGUIUnderConstruction)
{
    // Before any sheet GUIADDCONTROL returns nothing.
    ZGUISheetScript::SetGUIUnderConstruction(nullptr);
    Run("r = GUIADDCONTROL({ ControlType = 7 })");
    EXPECT_EQ(IdOf("r"), 0u);
    WriteSheet("first", "Loading_RetVal = Z_CreateInstance(29, \"first\")\nSETACTIVEGUI(Loading_RetVal)\n");
    ZGUI* first = Load("first");
    ASSERT_NE(first, nullptr);
    // A sheet that forgets SETACTIVEGUI adds to the sheet loaded before it.
    WriteSheet("second", "Loading_RetVal = Z_CreateInstance(29, \"second\")\n"
                         "GUIADDCONTROL({ ControlType = 7, Title = \"Stray\" })\n");
    ZGUI* second = Load("second");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->FindControl("Stray"), nullptr);
    EXPECT_EQ(second->FindControl("Stray"), nullptr);
    // "Loading_RetVal" wins over the argument; a value that is no sheet is refused.
    lua_State* L = m_Script->GetState();
    lua_pushlightuserdata(L, second);
    lua_setglobal(L, "s2");
    lua_pushlightuserdata(L, first);
    lua_setglobal(L, "Loading_RetVal");
    Run("SETACTIVEGUI(s2)");
    EXPECT_EQ(ZGUISheetScript::GetGUIUnderConstruction(), first);
    Run("Loading_RetVal = nil SETACTIVEGUI(s2)");
    EXPECT_EQ(ZGUISheetScript::GetGUIUnderConstruction(), second);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(0x07800001u)));
    lua_setglobal(L, "notasheet");
    Run("SETACTIVEGUI(notasheet)");
    EXPECT_EQ(ZGUISheetScript::GetGUIUnderConstruction(), second);
    EXPECT_TRUE(Reported("not a GUI sheet"));
    Run("GUIADDCONTROL(5)"); // not a table: nothing
}

TEST_F(GUISheets, CallbackRegistryAndActiveSheet)
{
    // The first registration of a name wins.
    EXPECT_EQ(ZavexRegisterPGUICallbackFunction("MAP", &Record<1>), 0);
    EXPECT_EQ(ZavexRegisterPGUICallbackFunction("MAP", &Second), 0);
    WriteSheet("map", R"lua(
Loading_RetVal = Z_CreateInstance(29, "map")
SETACTIVEGUI(Loading_RetVal)
m = GUIADDCONTROL({ ControlType = 6, Title = "M", BoundRect = {0, 0, 10, 10}, MESSAGE_MAP = { {2, "MAP"} } })
)lua");
    ZGUI* previous = ZGUI::GetActiveGUI();
    EXPECT_EQ(ZavexSetActiveGUI("nosuchsheet"), E_FAIL);
    EXPECT_EQ(ZGUI::GetActiveGUI(), previous);
    ASSERT_EQ(ZavexSetActiveGUI("map"), 0);
    ZGUI* gui = ZavexGetActiveGUI();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->FindControl(IdOf("m"))->GetCallback(ZGUIM_LEFTCLICK), &Record<1>);
    EXPECT_EQ(ZavexRegisterFunction(IdOf("m"), ZGUIM_RIGHTCLICK, &Second), 1);
    EXPECT_EQ(ZavexRegisterFunction(0x06000999u, ZGUIM_RIGHTCLICK, &Second), 1);
    EXPECT_EQ(gui->FindControl(IdOf("m"))->GetCallback(ZGUIM_RIGHTCLICK), &Second);
    EXPECT_EQ(ZavexGUIUpdate(0.1f, nullptr), 0);
    ZGUI::SetActiveGUI(nullptr);
    EXPECT_EQ(ZavexRegisterFunction(IdOf("m"), ZGUIM_LEFTCLICK, &Second), E_FAIL);
    EXPECT_EQ(ZavexGUIUpdate(0.1f, nullptr), 23);
    EXPECT_EQ(ZavexGUIRender(nullptr, nullptr), E_FAIL);
    EXPECT_FALSE(ZavexGUIHandleMessage(nullptr));
    // A callback name is never looked for as a file.
    std::ofstream(m_Folder / "GHOST.GCF") << "Loading_RetVal = nil";
    EXPECT_EQ(ZClassFarm::GetInstance().GetObjectA(30, "GHOST"), nullptr);
}

namespace {
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string SpriteText(const guitest::Sprite& s)
{
    return s.Texture + " " + Text(s.Dest) + " " + Text(s.Source);
}
} // namespace

TEST_F(GUISheets, DemoSheetsLoadAndDrawWhereTheyPlaceTheirControls)
{
    const std::filesystem::path data = std::filesystem::path(ZAVEX_TEST_SOURCE_DIR) / "Data";
    for (const char* name : {"mainmenu", "ingame"})
        WriteSheet(name, ReadFile(data / "GUI" / (std::string(name) + ".gui")));
    ZClassFarm& farm = ZClassFarm::GetInstance();
    farm.RegisterManagerOf(ZTexture::ClassID);
    for (const char* name : {"GUI/menu.dds", "GUI/buttons.dds", "GUI/ingame.dds"}) {
        EXPECT_TRUE(std::filesystem::exists(data / "Textures" / name)) << name;
        auto* texture = new ZTexture(name);
        texture->SetName(name);
        ASSERT_TRUE(farm.ForbidenAddObject(texture));
    }
    for (const char* name : {"MISSION", "PROFILE", "OPTIONS", "CREDITS", "ESCAPE"})
        ZavexRegisterPGUICallbackFunction(name, &Record<2>);
    ZavexPGUIInit();                                                     // the engine's command callbacks
    ZavexRegisterPGUICallbackFunction("INGAMEGUIID", &ZGUI::RememberID); // as the game registers it
    guitest::FakeScene scene;
    ZGUI::SetScene(&scene);
    ZGUI::SetScaleFactor(0.78125f, 0.78125f); // 800 x 600

    ASSERT_EQ(ZavexSetActiveGUI("mainmenu"), 0);
    ZGUI* menu = ZGUI::GetActiveGUI();
    guitest::SpriteDevice device;
    menu->Render(&device, nullptr);
    ASSERT_EQ(device.Sprites.size(), 6u);
    EXPECT_EQ(SpriteText(device.Sprites[0]), "GUI/menu.dds 0,0,800,600 0,0,256,256");
    EXPECT_EQ(SpriteText(device.Sprites[1]), "GUI/buttons.dds 300,219,500,256 0,0,256,32");
    EXPECT_EQ(SpriteText(device.Sprites[5]), "GUI/buttons.dds 300,419,500,456 0,0,256,32");
    // A click on "Quit" runs the game's "ESCAPE".
    for (uint32_t type : {0u, 1u}) {
        ZMessagePacket packet;
        packet.Message = ZMessage{type, 430u << 16 | 400u, 0};
        ZavexGUIHandleMessage(&packet);
    }
    EXPECT_EQ(Trace(), (Strings{"Quit:2"}));

    ASSERT_EQ(ZavexSetActiveGUI("ingame"), 0);
    ZGUI* ingame = ZGUI::GetActiveGUI();
    device.Sprites.clear();
    ingame->Render(&device, nullptr);
    ASSERT_EQ(device.Sprites.size(), 12u); // the strips, eight buttons, the selection panel and the minimap
    EXPECT_EQ(SpriteText(device.Sprites[0]), "GUI/ingame.dds 0,0,800,31 0,0,256,64");
    // The panel's frame and the action frame are known to the engine.
    ASSERT_NE(ZGUI::InGameFrame, nullptr);
    EXPECT_EQ(ZGUI::InGameFrame->GetBoundRec().MinY, 519);
    EXPECT_NE(ZGUI::pActionFrame, nullptr);
    EXPECT_EQ(SpriteText(device.Sprites[1]), "GUI/ingame.dds 0,519,800,600 0,96,256,256");
    EXPECT_EQ(SpriteText(device.Sprites[3]), "GUI/ingame.dds 75,535,125,585 32,64,64,96"); // attack, in the bar
    // The attack key arms the attack; a right click in the scene gives it.
    ZMessagePacket key;
    key.Message = ZMessage{ZGUIM_KEYPRESSED, 0, 30u << 16};
    EXPECT_TRUE(ZavexGUIHandleMessage(&key));
    EXPECT_EQ(ZGUI::GetAction(), ZUC_ATTACK);
    scene.HitPoint = ZVector3(12.0f, 0.0f, 34.0f);
    for (uint32_t type : {6u, 7u}) {
        ZMessagePacket packet;
        packet.Message = ZMessage{type, 300u << 16 | 400u, 0};
        ZavexGUIHandleMessage(&packet);
    }
    EXPECT_EQ(scene.Calls, (Strings{"show 0", "order 4 point 12,34"}));
    ZGUI::SetScene(nullptr);
    ZGUI::SetActiveGUI(nullptr);
}

namespace {
ZGUIControl* g_stopControl = reinterpret_cast<ZGUIControl*>(1);
bool g_stopResult = true;
bool Stop(ZGUIControl* control)
{
    g_stopControl = control;
    Trace().push_back("stop");
    return g_stopResult;
}
} // namespace

TEST_F(GUISheets, StopAllActionsRunsTheStopCallbackWithNoControl)
{
    // Nothing registered under "CMDSTOP": nothing runs.
    EXPECT_FALSE(ZavexGUIStopAllActions());
    EXPECT_TRUE(Trace().empty());
    ASSERT_EQ(ZavexRegisterPGUICallbackFunction("CMDSTOP", &Stop), 0);
    for (bool result : {true, false}) {
        g_stopResult = result;
        g_stopControl = reinterpret_cast<ZGUIControl*>(1);
        EXPECT_EQ(ZavexGUIStopAllActions(), result);
        EXPECT_EQ(g_stopControl, nullptr);
    }
    EXPECT_EQ(Trace(), (Strings{"stop", "stop"}));
}

// The farm keeps a loaded sheet: each case runs in a fresh fixture.
class MissionPool : public GUISheets, public ::testing::WithParamInterface<int>
{
};

TEST_P(MissionPool, ActivatesThePoolSheetAndWantsAPoolFrame)
{
    struct Case
    {
        const char* Controls; // the "Pool" sheet's controls; null: no such sheet
        bool PoolActive;
    };
    const Case cases[] = {
        {nullptr, false},
        {R"(GUIADDCONTROL({ ControlType = 6, Title = "Other", BoundRect = {0, 0, 10, 10} }))", true},
        {R"(GUIADDCONTROL({ ControlType = 7, Title = "Frame", BoundRect = {0, 0, 10, 10} }))", true},
    };
    const Case& c = cases[GetParam()];
    ZGUI::SetActiveGUI(nullptr);
    if (c.Controls)
        WriteSheet("Pool", std::string("Loading_RetVal = Z_CreateInstance(29, \"Pool\")\n"
                                       "SETACTIVEGUI(Loading_RetVal)\n") +
                               c.Controls + "\n");
    EXPECT_FALSE(ZavexShowMissionPool());
    EXPECT_TRUE(Reported("has no unit pool control \"Frame\""));
    ZGUI* active = ZGUI::GetActiveGUI();
    EXPECT_EQ(active != nullptr && std::string(active->GetName()) == "Pool", c.PoolActive);
    ZGUI::SetActiveGUI(nullptr);
}

// No sheet, a sheet without "Frame", a "Frame" that is no unit pool.
INSTANTIATE_TEST_SUITE_P(Sheets, MissionPool, ::testing::Values(0, 1, 2));
