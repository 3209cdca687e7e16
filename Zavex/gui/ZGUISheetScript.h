#pragma once
// ZGUISheetScript: the two script functions through which a GUI sheet builds itself.
//
// A sheet ("<name>.gui", search-path kind 25) is a Lua script that
//   1. creates its ZGUI (class id 29) and leaves it in the global "Loading_RetVal":
//        Loading_RetVal = Z_CreateInstance(29, "mainmenu")
//   2. calls SETACTIVEGUI(Loading_RetVal): the GUI under construction becomes that sheet (a non-null
//      "Loading_RetVal" wins over the argument);
//   3. calls GUIADDCONTROL{...} once per control, parents first, keeping the returned ids:
//        local root = GUIADDCONTROL{ ControlType = 7, Title = "Menu", BoundRect = {0, 0, 1024, 768},
//                                    Texture = "GUI/menu.dds", Rec1STTexture = {0, 0, 256, 192},
//                                    MESSAGE_MAP = { {21, "INITMAINMENU"}, {2, "CMDMOVE", 0, 50} } }
// Keys, each optional, read in this order: "Parent", "ControlType", "MessageParentID", "BoundRect" (layout
// units of a 1024 x 768 screen, scaled by the GUI scale factors), "SecRect" (not scaled), "ToolTip" (63
// characters kept), "Title" (31), "FontHeight", "FontWidth", "Long1st", "Long2nd", "FontColor" (integers:
// truncated, the low 32 bits kept), "Float1st", "Float2nd", "Texture" (63; a control keeps 31),
// "Rec1STTexture" .. "Rec8THTexture", "MESSAGE_MAP". A key of another Lua type is ignored. Each MESSAGE_MAP
// entry is {message type, "CALLBACK NAME", modifiers, key code}; reading stops at the first entry that is
// not a table. GUIADDCONTROL returns the control's id as a user datum (a null one when no control was made).
//
// Bad sheets: an unknown parent, a type without a control or a callback nobody registered is reported to the
// error log with the sheet's and the control's names, and the rest of the sheet goes on loading. A value
// passed where a sheet is expected is used only when it is a live sheet. Main thread only.
#include "ZExport.h"

extern "C" {
#include <lua.h>
}

class ZGUI;
class ZScript;
struct ZGUI_CONTROL_DESC;

class ZAVEX_API ZGUISheetScript
{
public:
    // Registers "GUIADDCONTROL" and "SETACTIVEGUI" with the script state.
    static void Register(ZScript& script);
    // The sheet that GUIADDCONTROL fills (borrowed; null before any SETACTIVEGUI).
    static ZGUI* GetGUIUnderConstruction() { return s_Building; }
    static void SetGUIUnderConstruction(ZGUI* gui) { s_Building = gui; }
    // Called by a sheet that is being destroyed.
    static void Forget(ZGUI* gui);

    static int L_GUIAddControl(lua_State* L);
    static int L_SetActiveGUI(lua_State* L);

private:
    static ZGUI* s_Building;
};
