// GUI sheets loaded from their scripts through the class farm: descriptions from every key, ids, scaling,
// message-map binding with shortcuts and initialisers, the callback registry, and bad sheets.
#include "GUITestDoubles.h"

#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZMessagePacket.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUIGlobals.h"
#include "gui/ZGUIProgressBar.h"
#include "gui/ZGUITextBoxBase.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUIFrame.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUICheckBox.h"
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
        // The text boxes' fonts live in the engine's font table until the engine shuts down; no engine
        // runs here.
        ZavexFontReleaseAll();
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

TEST_F(GUISheets, BadEntriesAreReportedWithTheSheetAndLineAndTheRestLoads)
{
    struct Case
    {
        const char* Entry; // line 4 of the sheet
        const char* Report;
        bool Made;
    };
    const Case cases[] = {
        {R"(ControlType = 4, Title = "X")", "no control of type 4; skipped", false},
        {R"(ControlType = -1, Title = "X")", "no control of type -1; skipped", false},
        {R"(ControlType = 5, Long1st = 9, Title = "X")", "no text box kind (Long1st) 9; skipped", false},
        {R"(ControlType = 3, Long1st = -1, Title = "X")", "no text box kind (Long1st) -1; skipped", false},
        {R"(ControlType = 14, Long1st = 5, Title = "X")", "no grid cell type (Long1st) 5; skipped", false},
        {R"(ControlType = 6, Title = "X", BoundRect = {50, 0, 10, 10})", "an inverted BoundRect", false},
        {R"(ControlType = 6, Title = "X", Rec2NDTexture = {0, 40, 10, 30})", "Rec2NDTexture 0; skipped", false},
        {R"(ControlType = 6, Title = "X", Texture = "GUI/a_texture_name_far_too_long_to_keep.dds")",
         "a texture name too long", false},
        {R"(ControlType = 9, Title = "X", BoundRect = {0, 0, 100, 10}, Long1st = 60)",
         "a progress bar margin (Long1st) that leaves no bar 60; skipped", false},
        {R"(ControlType = 6, Title = "X", Parent = 777)", "a parent the sheet lacks, id 777", false},
        {R"(ControlType = 6, Title = "X", MessageParentID = 99)", "message parent 99 is not in the sheet; ignored",
         true},
        {R"(ControlType = "button", Title = "X")", "\"ControlType\" is not a number; ignored", true},
        {R"(ControlType = 6, Title = "X", Texture = 12)", "\"Texture\" is not a text; ignored", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "bad" + std::to_string(n++);
        WriteSheet(name,
                   "Loading_RetVal = Z_CreateInstance(29, \"" + name + "\")\nSETACTIVEGUI(Loading_RetVal)\n\n" +
                       "bad = GUIADDCONTROL({ " + c.Entry + " })\n" +
                       "good = GUIADDCONTROL({ ControlType = 0, Title = \"Good\", BoundRect = {0, 0, 10, 10} })\n");
        ZGUI* gui = Load(name);
        ASSERT_NE(gui, nullptr) << c.Entry;
        const std::string where = "GUI sheet \"" + name + "\", line 4: control \"X\": ";
        EXPECT_TRUE(Reported(where + c.Report)) << c.Entry;
        EXPECT_EQ(IdOf("bad") != 0, c.Made) << c.Entry;
        EXPECT_NE(gui->FindControl("Good"), nullptr) << c.Entry; // the rest of the sheet loads
    }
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
    for (const char* name : {"GUI/menu.dds", "GUI/buttons.dds", "GUI/ingame.dds", "GUI/selection.dds"}) {
        EXPECT_TRUE(std::filesystem::exists(data / "Textures" / name)) << name;
        auto* texture = new ZTexture(name);
        texture->SetName(name);
        ASSERT_TRUE(farm.ForbidenAddObject(texture));
    }
    // The in-game sheet's panels start hidden, as the game's initialisers leave them.
    for (const char* name :
         {"MISSION", "ESCINIT", "EscapeEscape", "RESTART", "MAINMENU", "QUITDEMO", "MAINMENU2", "MAINMENU3", "COMPASS"})
        ZavexRegisterPGUICallbackFunction(name, [](ZGUIControl* control) {
            if (control && control->GetType() == ZGUI_FRAME)
                control->Show(false);
            return true;
        });
    for (const char* name : {"PROFILE", "OPTIONS", "CREDITS", "ESCAPE", "MAP", "SHOWMENU"})
        ZavexRegisterPGUICallbackFunction(name, &Record<2>);
    ZavexPGUIInit();                                                     // the engine's command callbacks
    ZavexRegisterPGUICallbackFunction("INGAMEGUIID", &ZGUI::RememberID); // as the game registers it
    guitest::FakeScene scene;
    ZGUI::SetScene(&scene);
    ZGUI::SetScaleFactor(0.78125f, 0.78125f); // 800 x 600

    ASSERT_EQ(ZavexSetActiveGUI("mainmenu"), 0);
    ZGUI* menu = ZGUI::GetActiveGUI();
    guitest::SpriteDevice device;
    menu->Update(1.0f, nullptr); // the buttons' fade is over
    menu->Render(&device, nullptr);
    ASSERT_EQ(device.Sprites.size(), 6u);
    EXPECT_EQ(SpriteText(device.Sprites[0]), "GUI/menu.dds 0,0,800,600 0,0,256,256");
    EXPECT_EQ(SpriteText(device.Sprites[1]), "GUI/buttons.dds 300,219,500,256 0,0,256,32");
    EXPECT_EQ(SpriteText(device.Sprites[5]), "GUI/buttons.dds 300,419,500,456 0,0,256,32");
    // A click on "Quit" runs the game's "ESCAPE".
    for (uint32_t type : {0u, 1u}) {
        ZMessagePacket packet;
        packet.Message = ZMessage{type, ZGUIGeometry::PackedPosition(400, 430), 0};
        ZavexGUIHandleMessage(&packet);
    }
    EXPECT_EQ(Trace(), (Strings{"Quit:2"}));

    ASSERT_EQ(ZavexSetActiveGUI("ingame"), 0);
    ZGUI* ingame = ZGUI::GetActiveGUI();
    device.Sprites.clear();
    ingame->Update(1.0f, nullptr);
    ingame->Render(&device, nullptr);
    // The strips, eight command buttons, the back button, the minimap and the two buttons choosing it or the
    // compass (hidden), the Menu button and the drawer of keys with its tab; the selection panel shows
    // nothing while nothing is selected, the special options' frame nothing while none is allowed.
    ASSERT_EQ(device.Sprites.size(), 17u);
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
        packet.Message = ZMessage{type, ZGUIGeometry::PackedPosition(400, 300), 0};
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

namespace {
// The game program's pool registrations: the control's parent is the pool.
template <ZGUIFrame* ZGUIPool::*Field> bool RegisterPane(ZGUIControl* control)
{
    auto* pool = control ? dynamic_cast<ZGUIPool*>(control->GetParentControl()) : nullptr;
    if (pool)
        pool->*Field = dynamic_cast<ZGUIFrame*>(control);
    return pool != nullptr;
}
template <ZGUICheckBox* ZGUIPool::*Field> bool RegisterSwitch(ZGUIControl* control)
{
    auto* pool = control ? dynamic_cast<ZGUIPool*>(control->GetParentControl()) : nullptr;
    if (pool)
        pool->*Field = dynamic_cast<ZGUICheckBox*>(control);
    return pool != nullptr;
}

void Message(uint32_t type, int x, int y, uint32_t param2 = 0)
{
    ZMessagePacket packet;
    packet.Message = ZMessage{type, ZGUIGeometry::PackedPosition(x, y), param2};
    ZavexGUIHandleMessage(&packet);
}
} // namespace

TEST_F(GUISheets, TheOptionsProfileAndPoolSheetsWireTheirControls)
{
    const std::filesystem::path data = std::filesystem::path(ZAVEX_TEST_SOURCE_DIR) / "Data";
    for (const char* name : {"options", "profile", "Pool"})
        WriteSheet(name, ReadFile(data / "GUI" / (std::string(name) + ".gui")));
    EXPECT_TRUE(std::filesystem::exists(data / "Textures" / "GUI" / "controls.dds"));
    ZavexRegisterPGUICallbackFunction("REGSPOOL", &RegisterPane<&ZGUIPool::SoldierPool>);
    ZavexRegisterPGUICallbackFunction("REGVPOOL", &RegisterPane<&ZGUIPool::VehiclePool>);
    ZavexRegisterPGUICallbackFunction("REGSUPGRADES", &RegisterPane<&ZGUIPool::SoldierUpgrades>);
    ZavexRegisterPGUICallbackFunction("REGVUPGRADES", &RegisterPane<&ZGUIPool::VehicleUpgrades>);
    ZavexRegisterPGUICallbackFunction("REGSBUTTON", &RegisterSwitch<&ZGUIPool::SoldierSwitch>);
    ZavexRegisterPGUICallbackFunction("REGVBUTTON", &RegisterSwitch<&ZGUIPool::VehicleSwitch>);
    ZavexPGUIInit();
    guitest::FakeScene scene;
    guitest::FakeSettings settings;
    ZGUI::SetScene(&scene);
    ZGUI::SetSettings(&settings);

    // Options: the bars, switches and buttons are remembered and act.
    ASSERT_EQ(ZavexSetActiveGUI("options"), 0);
    ASSERT_NE(ZGUI::MusicProgress, nullptr);
    ASSERT_NE(ZGUI::MusicToggle, nullptr);
    ASSERT_NE(ZGUI::VolumeToggle, nullptr);
    EXPECT_FLOAT_EQ(ZGUI::MusicProgress->GetMaximum(), 255.0f);
    ZGUI::MusicProgress->SetValue(100.0f);
    Message(ZGUIM_LEFTPRESS, 264 + 344 + 10, 200 + 80 + 10); // the music "+"
    Message(ZGUIM_LEFTRELEASE, 264 + 344 + 10, 200 + 80 + 10);
    EXPECT_FLOAT_EQ(ZGUI::MusicProgress->GetValue(), 110.0f);
    Message(ZGUIM_LEFTPRESS, 264 + 10, 200 + 80 + 10); // the music switch off
    Message(ZGUIM_LEFTRELEASE, 264 + 10, 200 + 80 + 10);
    EXPECT_FALSE(Music_ONOFF);
    ZGUI::ResetToggles();

    // Profile: typing a name into the edit box.
    ASSERT_EQ(ZavexSetActiveGUI("profile"), 0);
    ASSERT_NE(ZGUI::ProfileEdit, nullptr);
    ASSERT_NE(ZGUI::ProfileButtons[7], nullptr);
    ASSERT_NE(ZGUI::pProfileText[7], nullptr);
    EXPECT_EQ(ZGUI::pProfileText[0]->GetTextColour(), 0xffffcd80u);
    ASSERT_NE(ZGUI::ProfileCreate, nullptr);
    ZGUI::ProfileEdit->GetTextBox()->SetText("");
    Message(ZGUIM_LEFTPRESS, 400, 520);
    Message(ZGUIM_LEFTRELEASE, 400, 520);
    EXPECT_TRUE(ZGUI::ProfileEdit->IsEditing());
    for (char c : std::string("Ann"))
        Message(ZGUIM_CHARACTER, static_cast<uint8_t>(c), 0);
    EXPECT_STREQ(ZGUI::ProfileEdit->GetTextBox()->GetText(), "Ann");
    // A radio group of eight places: a click on the third presses it alone.
    Message(ZGUIM_LEFTPRESS, 330, 250);
    Message(ZGUIM_LEFTRELEASE, 330, 250);
    EXPECT_TRUE(ZGUI::ProfileButtons[2]->IsPressed());
    EXPECT_FALSE(ZGUI::ProfileButtons[0]->IsPressed());

    // Pool: shown and filled for the player "US".
    const bool shown = ZavexShowMissionPool();
    ZGUI* pool = ZGUI::GetActiveGUI();
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetName(), "Pool");
    auto* frame = dynamic_cast<ZGUIPool*>(pool->FindControl("Frame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(shown);
    ASSERT_NE(frame->SoldierPool, nullptr);
    ZGUIControl* riflemen = frame->SoldierPool->GetChild("Riflemans");
    ASSERT_NE(riflemen, nullptr);
    EXPECT_EQ(riflemen->GetChildCount(), frame->GetPlayer() ? 8u : 0u);
    EXPECT_EQ(frame->GetGrid()->GetChildCount(), 8u); // the legend
    EXPECT_TRUE(ZGUIPool::SwitchUpgradesView(frame->SoldierSwitch));
    ZGUI::SetSettings(nullptr);
}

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

TEST_P(MissionPool, ActivatesThePoolSheetAndFillsItsPoolFrame)
{
    struct Case
    {
        const char* Controls; // the "Pool" sheet's controls; null: no such sheet
        bool PoolActive;
        bool Shown;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {R"(GUIADDCONTROL({ ControlType = 6, Title = "Other", BoundRect = {0, 0, 10, 10} }))", true, false},
        {R"(GUIADDCONTROL({ ControlType = 7, Title = "Frame", BoundRect = {0, 0, 10, 10} }))", true, false},
        {R"(GUIADDCONTROL({ ControlType = 15, Title = "Frame", BoundRect = {0, 0, 10, 10} }))", true, true},
    };
    const Case& c = cases[GetParam()];
    ZGUI::SetActiveGUI(nullptr);
    if (c.Controls)
        WriteSheet("Pool", std::string("Loading_RetVal = Z_CreateInstance(29, \"Pool\")\n"
                                       "SETACTIVEGUI(Loading_RetVal)\n") +
                               c.Controls + "\n");
    EXPECT_EQ(ZavexShowMissionPool(), c.Shown);
    EXPECT_EQ(Reported("has no unit pool control \"Frame\""), !c.Shown);
    ZGUI* active = ZGUI::GetActiveGUI();
    EXPECT_EQ(active != nullptr && std::string(active->GetName()) == "Pool", c.PoolActive);
    ZGUI::SetActiveGUI(nullptr);
}

// No sheet, a sheet without "Frame", a "Frame" that is no unit pool, a unit pool.
INSTANTIATE_TEST_SUITE_P(Sheets, MissionPool, ::testing::Values(0, 1, 2, 3));
