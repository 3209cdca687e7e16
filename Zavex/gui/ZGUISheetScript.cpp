/*
 * Turns the Lua tables of a GUI sheet script into controls of the sheet under construction.
 * SETACTIVEGUI puts that sheet in one shared pointer; GUIADDCONTROL then reads its table into a
 * description, checks it, scales the bounding rectangle, adds the control and binds its message
 * map. So a sheet must be active before its first control, and a parent must exist before its
 * children. Reading and checking are separate passes over the same table: the first is silent, the
 * second reports. Binding can run callbacks that end the sheet, so the shared pointer is compared
 * again after each entry.
 */
#include "gui/ZGUISheetScript.h"

#include "core/ZClassFarm.h"
#include "core/ZFloatToInt.h"
#include "core/ZLog.h"
#include "core/ZScript.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICallback.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUITypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Borrowed: the sheet's owner destroys it, and Forget clears this pointer so that no later call
// reaches a dead sheet.
ZGUI* ZGUISheetScript::s_Building = nullptr;

namespace {
// Table reads below never raise a Lua error: raw access and type tests only.

const char* const RectKeys[8] = {"Rec1STTexture", "Rec2NDTexture", "Rec3RDTexture", "Rec4THTexture",
                                 "Rec5THTexture", "Rec6THTexture", "Rec7THTexture", "Rec8THTexture"};

// A number as an integer: truncated toward zero, the low 32 bits of the 64-bit result kept; NaN gives 0.
uint32_t IntegerBits(double value)
{
    // Must come first: NaN fails both range tests below, and casting it to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    // The literal rounds to 2^63 as a double, the first value too large for int64_t. The result is
    // the low half of the largest int64_t, which Integer turns into -1.
    if (value >= 9223372036854775807.0)
        return 0xFFFFFFFFu;
    // The low 32 bits of the smallest int64_t are zero.
    if (value <= -9223372036854775808.0)
        return 0;
    // The signed step truncates and the unsigned one wraps: -1.9 becomes -1 and then 0xFFFFFFFF,
    // while 4294967301.0 (2^32 + 5) becomes 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

// Tests the type first because lua_tonumber would also convert a numeric string; here "12" gives
// 0.
int32_t Integer(lua_State* L, int index)
{
    return static_cast<int32_t>(IntegerBits(lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) : 0.0));
}

// An id given as a number or as a user datum that GUIADDCONTROL returned.
uint32_t IdValue(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNUMBER)
        return IntegerBits(lua_tonumber(L, index));
    // Undoes the widening in L_GUIAddControl, which returns the 32-bit id as a pointer value, not
    // as an address to follow.
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lua_touserdata(L, index)));
    // Zero stands for "no control", so nil and the null user datum of a skipped control both read
    // as no parent.
    return 0;
}

// Pushes field key of the table at index (raw).
void Field(lua_State* L, int table, const char* key)
{
    // The key goes on the stack before the table is used, so the table index must be absolute; -1
    // would name the key itself. The caller pops the one value left behind.
    lua_pushstring(L, key);
    lua_rawget(L, table);
}

void CopyText(char* to, size_t size, const char* from)
{
    // Size must be at least 1, or the subtraction wraps. A 64-byte buffer keeps 63 characters and
    // the terminator.
    const size_t length = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Array {x1, y1, x2, y2} at the top of the stack into rect (entries as integers whatever their type).
void ReadRect(lua_State* L, ZRect& rect)
{
    // Made absolute because each entry pushed below would shift a relative index.
    const int table = lua_gettop(L);
    int32_t* const edges[4] = {&rect.MinX, &rect.MinY, &rect.MaxX, &rect.MaxY};
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(L, table, i + 1);
        // A missing entry counts as 0, so {10, 20} reads as {10, 20, 0, 0}, which CheckDescription
        // later finds inverted.
        const double value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumber(L, -1) : 0.0;
        *edges[i] = static_cast<int32_t>(IntegerBits(value));
        lua_pop(L, 1);
    }
}

// Leaves rect as it was when the key is absent or not a table; the other key readers below keep
// their targets in the same way.
void ReadRectKey(lua_State* L, int table, const char* key, ZRect& rect)
{
    Field(L, table, key);
    if (lua_type(L, -1) == LUA_TTABLE)
        ReadRect(L, rect);
    lua_pop(L, 1);
}

void ReadTextKey(lua_State* L, int table, const char* key, char* to, size_t size)
{
    Field(L, table, key);
    if (lua_type(L, -1) == LUA_TSTRING) {
        // Lua owns these characters, so they are copied before the pop. An empty text counts as
        // absent and leaves the target unchanged.
        const char* text = lua_tostring(L, -1);
        if (text && *text)
            CopyText(to, size, text);
    }
    lua_pop(L, 1);
}

template <class T> void ReadIntegerKey(lua_State* L, int table, const char* key, T& to)
{
    Field(L, table, key);
    if (lua_type(L, -1) == LUA_TNUMBER)
        to = static_cast<T>(Integer(L, -1));
    lua_pop(L, 1);
}

void ReadFloatKey(lua_State* L, int table, const char* key, float& to)
{
    Field(L, table, key);
    if (lua_type(L, -1) == LUA_TNUMBER)
        to = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
}

// The two ids differ from the other keys: when absent they are set to 0 instead of keeping the
// earlier value. The parent id travels beside the description because AddControl takes it
// separately.
void ReadDescription(lua_State* L, int table, ZGUI_CONTROL_DESC& desc, uint32_t& parentId)
{
    Field(L, table, "Parent");
    parentId = IdValue(L, -1);
    lua_pop(L, 1);
    ReadIntegerKey(L, table, "ControlType", desc.ControlType);
    Field(L, table, "MessageParentID");
    desc.MessageParentID = IdValue(L, -1);
    lua_pop(L, 1);
    ReadRectKey(L, table, "BoundRect", desc.BoundRect);
    ReadRectKey(L, table, "SecRect", desc.SecRect);
    ReadTextKey(L, table, "ToolTip", desc.ToolTip, sizeof(desc.ToolTip));
    ReadTextKey(L, table, "Title", desc.Title, sizeof(desc.Title));
    ReadIntegerKey(L, table, "FontHeight", desc.FontHeight);
    ReadIntegerKey(L, table, "FontWidth", desc.FontWidth);
    ReadIntegerKey(L, table, "Long1st", desc.Long1st);
    ReadIntegerKey(L, table, "Long2nd", desc.Long2nd);
    ReadIntegerKey(L, table, "FontColor", desc.FontColor);
    ReadFloatKey(L, table, "Float1st", desc.Float1st);
    ReadFloatKey(L, table, "Float2nd", desc.Float2nd);
    ReadTextKey(L, table, "Texture", desc.Texture, sizeof(desc.Texture));
    for (int i = 0; i < 8; ++i)
        ReadRectKey(L, table, RectKeys[i], desc.RecTexture[i]);
}

// Where a control of the sheet is: the sheet's name and the line of the GUIADDCONTROL call.
struct Where
{
    const char* Sheet;
    int Line;
};

Where Locate(lua_State* L, ZGUI* gui)
{
    lua_Debug ar{};
    int line = 0;
    // Level 0 is the running C function and level 1 the script code that called it. The line stays
    // 0 if Lua has no such level.
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "l", &ar))
        line = ar.currentline;
    return Where{gui->GetName(), line};
}

// Whether the sheet makes a control of that type and sub-kind.
bool Creatable(int32_t type, int32_t kind)
{
    // The sub-kind matters only for text boxes and grid frames. The two unused types lie inside
    // the default range, so they need their own case.
    switch (type) {
    case ZGUI_EDITBOX:
    case ZGUI_TEXTBOX:
        return kind >= 0 && kind <= 5;
    case ZGUI_GRIDFRAME:
        return ZGUIGridFrame::IsCellType(kind);
    case ZGUI_NONE4:
    case ZGUI_NONE8:
        return false;
    default:
        return type >= ZGUI_BUTTON && type <= ZGUI_PLAINFRAME;
    }
}

bool Inverted(const ZRect& r)
{
    // Equal edges pass, so an empty rectangle such as {0, 0, 0, 0} is not inverted.
    return r.MinX > r.MaxX || r.MinY > r.MaxY;
}

// Keys of the wrong kind of value are reported and ignored; values that make no control (an unknown type or
// sub-kind, an inverted rectangle, a texture name too long to keep, a parent the sheet lacks) are reported
// and the control is skipped. True when the control can be made.
bool CheckDescription(lua_State* L, int table, ZGUI* gui, const ZGUI_CONTROL_DESC& desc, uint32_t parentId)
{
    const Where at = Locate(L, gui);
    // Looks at the table again because the description no longer shows whether a value had the
    // wrong type. A missing key is not reported; the result is true only for a present key of the
    // wanted type.
    const auto keyOf = [&](const char* key, int wanted, const char* kind) {
        Field(L, table, key);
        const int type = lua_type(L, -1);
        lua_pop(L, 1);
        if (type != LUA_TNIL && type != wanted)
            ZLog::ReportError("GUI sheet \"%s\", line %d: control \"%s\": \"%s\" is not %s; ignored", at.Sheet, at.Line,
                              desc.Title, key, kind);
        return type == wanted;
    };
    keyOf("ControlType", LUA_TNUMBER, "a number");
    keyOf("Title", LUA_TSTRING, "a text");
    keyOf("BoundRect", LUA_TTABLE, "a rectangle");
    keyOf("SecRect", LUA_TTABLE, "a rectangle");
    const bool texture = keyOf("Texture", LUA_TSTRING, "a text");
    for (const char* key : RectKeys)
        keyOf(key, LUA_TTABLE, "a rectangle");
    // Returns false so that each failed test can report and leave in one statement.
    const auto skip = [&](const char* what, long value) {
        ZLog::ReportError("GUI sheet \"%s\", line %d: control \"%s\": %s %ld; skipped", at.Sheet, at.Line, desc.Title,
                          what, value);
        return false;
    };
    if (!Creatable(desc.ControlType, desc.Long1st)) {
        if (desc.ControlType == ZGUI_EDITBOX || desc.ControlType == ZGUI_TEXTBOX)
            return skip("no text box kind (Long1st)", desc.Long1st);
        if (desc.ControlType == ZGUI_GRIDFRAME)
            return skip("no grid cell type (Long1st)", desc.Long1st);
        return skip("no control of type", desc.ControlType);
    }
    // Runs before scaling, so the reported edge is the number written in the sheet.
    if (Inverted(desc.BoundRect))
        return skip("an inverted BoundRect, left", desc.BoundRect.MinX);
    for (int i = 0; i < 8; ++i) {
        // The grid's counts and the card's places are not texture parts.
        if (Inverted(desc.RecTexture[i]) && desc.ControlType != ZGUI_GRIDFRAME)
            return skip(RectKeys[i], desc.RecTexture[i].MinX);
    }
    // Measures the Lua string itself, since the copy in the description may already be cut. A
    // length equal to TextureNameSize is refused because the terminator needs a place.
    if (texture) {
        Field(L, table, "Texture");
        const size_t length = std::strlen(lua_tostring(L, -1));
        lua_pop(L, 1);
        if (length >= static_cast<size_t>(ZGUIControl::TextureNameSize))
            return skip("a texture name too long, characters", static_cast<long>(length));
    }
    // The margin is taken from both sides: at width 100, Long1st 49 leaves 2 pixels and passes,
    // while 50 leaves none and is skipped. Taking the width as at least 1 lets a zero-width bar
    // with no margin through.
    if (desc.ControlType == ZGUI_PROGRESSBAR &&
        (desc.Long1st < 0 || 2L * desc.Long1st >= std::max(desc.BoundRect.MaxX - desc.BoundRect.MinX, 1)))
        return skip("a progress bar margin (Long1st) that leaves no bar", desc.Long1st);
    if (desc.ControlType == ZGUI_GRIDFRAME && (desc.RecTexture[7].MinX < 0 || desc.RecTexture[7].MinY < 0 ||
                                               desc.RecTexture[7].MinX * desc.RecTexture[7].MinY > 4096))
        return skip("a grid size out of range, rows", desc.RecTexture[7].MinX);
    // Looks only among controls already added, which is why parents come first in a sheet.
    if (parentId != 0 && !gui->FindControl(parentId))
        return skip("a parent the sheet lacks, id", static_cast<long>(parentId));
    // Only reported: unlike a missing parent, this does not stop the control from being made.
    if (desc.MessageParentID != 0 && !gui->FindControl(desc.MessageParentID))
        ZLog::ReportError("GUI sheet \"%s\", line %d: control \"%s\": message parent %u is not in the sheet; ignored",
                          at.Sheet, at.Line, desc.Title, desc.MessageParentID);
    return true;
}

// Binds the entries of the MESSAGE_MAP table at index to the control.
void BindMessageMap(lua_State* L, int map, ZGUI* gui, uint32_t id, const ZGUI_CONTROL_DESC& desc)
{
    // Lua arrays start at 1, and a gap ends the map. Each round leaves the stack as it found it,
    // so the map index stays valid.
    for (int i = 1;; ++i) {
        lua_rawgeti(L, map, i);
        if (lua_type(L, -1) != LUA_TTABLE) {
            lua_pop(L, 1);
            return;
        }
        const int entry = lua_gettop(L);
        lua_rawgeti(L, entry, 1);
        const int32_t type = Integer(L, -1);
        lua_rawgeti(L, entry, 2);
        const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        // Copied because the stack is cut back before the name is used for the lookup and the
        // reports.
        char callbackName[64] = {};
        if (name)
            CopyText(callbackName, sizeof(callbackName), name);
        lua_rawgeti(L, entry, 3);
        lua_rawgeti(L, entry, 4);
        // With four values pushed, -2 is the third (modifiers) and -1 the fourth (key code). {2,
        // "CMDMOVE", 0, 50} gives modifiers 0 and key 50; ZGUIMakeShortcut takes them in the
        // opposite order.
        const uint32_t modifiers = lua_type(L, -2) == LUA_TNUMBER ? IntegerBits(lua_tonumber(L, -2)) : 0;
        const uint32_t keyCode = lua_type(L, -1) == LUA_TNUMBER ? IntegerBits(lua_tonumber(L, -1)) : 0;
        const ZGUIShortcut shortcut = ZGUIMakeShortcut(keyCode, modifiers);
        // Drops the entry and its four values together.
        lua_settop(L, entry - 1);

        ZObject* object =
            callbackName[0] ? ZClassFarm::GetInstance().GetObjectA(ZGUICallback::ClassID, callbackName) : nullptr;
        // The class id is compared before the downcast, so an object of another class is treated
        // as unregistered.
        ZGUICallback* callback =
            object && object->GetClassID() == ZGUICallback::ClassID ? static_cast<ZGUICallback*>(object) : nullptr;
        if (!callback) {
            ZLog::ReportError("GUI sheet \"%s\": control \"%s\": callback \"%s\" is not registered; message %d "
                              "left unbound",
                              gui->GetName(), desc.Title, callbackName, static_cast<int>(type));
        } else if (type < 0 || type >= ZGUI_MESSAGE_TYPE_COUNT) {
            // The range is tested before the number is cast to the message enum below.
            ZLog::ReportError("GUI sheet \"%s\": control \"%s\": message type %d does not exist; \"%s\" left "
                              "unbound",
                              gui->GetName(), desc.Title, static_cast<int>(type), callbackName);
        } else if (id != 0) {
            ZGUICALLBACK function = callback->GetFunction();
            gui->RegisterFunction(id, static_cast<ZGUI_MESSAGE_TYPE>(type), function, shortcut);
        }
        // Releases the looked-up object on every branch, including one of the wrong class or with
        // a bad message type.
        if (object)
            object->Release();
        // A callback bound to 19 or 21 ran at once and may have released this sheet.
        if (ZGUISheetScript::GetGUIUnderConstruction() != gui)
            return;
    }
}
} // namespace

void ZGUISheetScript::Register(ZScript& script)
{
    script.Register("GUIADDCONTROL", &ZGUISheetScript::L_GUIAddControl);
    script.Register("SETACTIVEGUI", &ZGUISheetScript::L_SetActiveGUI);
}

void ZGUISheetScript::Forget(ZGUI* gui)
{
    // Compares first, so destroying some other sheet does not interrupt the one being built.
    // BindMessageMap relies on this reset to notice that its sheet has gone.
    if (s_Building == gui)
        s_Building = nullptr;
}

int ZGUISheetScript::L_GUIAddControl(lua_State* L)
{
    ZGUI* gui = s_Building;
    // Returns no value here, while a refused control below returns a null user datum; as a
    // "Parent" both read as 0.
    if (!gui || lua_type(L, 1) != LUA_TTABLE)
        return 0;
    ZGUI_CONTROL_DESC desc;
    uint32_t parentId = 0;
    ReadDescription(L, 1, desc, parentId);
    if (!CheckDescription(L, 1, gui, desc, parentId)) {
        lua_settop(L, 1);
        lua_pushlightuserdata(L, nullptr);
        return 1;
    }
    // Scales the edges rather than the sizes, so two controls that share an edge still share it
    // after rounding. At scale 1.25 an edge at 101 becomes 126.25 and then 126.
    desc.BoundRect.MinX = RoundToInt(static_cast<float>(desc.BoundRect.MinX) * ZGUI::GetScaleX());
    desc.BoundRect.MaxX = RoundToInt(static_cast<float>(desc.BoundRect.MaxX) * ZGUI::GetScaleX());
    desc.BoundRect.MinY = RoundToInt(static_cast<float>(desc.BoundRect.MinY) * ZGUI::GetScaleY());
    desc.BoundRect.MaxY = RoundToInt(static_cast<float>(desc.BoundRect.MaxY) * ZGUI::GetScaleY());
    const uint32_t id = gui->AddControl(desc, parentId);

    // Bound after AddControl because registration needs the new id.
    Field(L, 1, "MESSAGE_MAP");
    if (lua_type(L, -1) == LUA_TTABLE)
        BindMessageMap(L, lua_gettop(L), gui, id, desc);
    // The sheet may be gone by now, so only the id is used from here on.
    lua_settop(L, 1);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    return 1;
}

int ZGUISheetScript::L_SetActiveGUI(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TLIGHTUSERDATA) {
        void* value = lua_touserdata(L, 1);
        // The pointer is checked against the live sheets before the cast. A null one is passed
        // over without a report and leaves the current sheet in place.
        if (ZGUI::IsSheet(value))
            s_Building = static_cast<ZGUI*>(value);
        else if (value)
            ZLog::ReportError("SETACTIVEGUI: the argument is not a GUI sheet");
    }
    // Read after the argument, so a valid sheet in the global replaces the one just set.
    lua_getglobal(L, "Loading_RetVal");
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
        void* value = lua_touserdata(L, -1);
        if (ZGUI::IsSheet(value))
            s_Building = static_cast<ZGUI*>(value);
        else if (value)
            ZLog::ReportError("SETACTIVEGUI: \"Loading_RetVal\" is not a GUI sheet");
    }
    lua_pop(L, 1);
    return 0;
}
