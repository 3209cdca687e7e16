#pragma once
// Value types of the GUI: control types, GUI message types, dialog results and the description of one
// control as a sheet gives it.
#include "core/ZRect.h"

#include <cstdint>

class ZGUI;
class ZGUIControl;

enum ZGUI_CONTROL_TYPE : int32_t
{
    ZGUI_BUTTON = 0,
    ZGUI_RADIOBUTTON = 1,
    ZGUI_CHECKBOX = 2,
    ZGUI_EDITBOX = 3,
    ZGUI_NONE4 = 4,
    ZGUI_TEXTBOX = 5,
    ZGUI_PICTUREBOX = 6,
    ZGUI_FRAME = 7,
    ZGUI_NONE8 = 8,
    ZGUI_PROGRESSBAR = 9,
    ZGUI_SLIDEFRAME = 10,
    ZGUI_ROTATINGIMAGE = 11,
    ZGUI_MINIMAPVIEW = 12,
    ZGUI_SELECTIONBOX = 13,
    ZGUI_GRIDFRAME = 14,
    ZGUI_POOL = 15,
    ZGUI_UNITCARD = 16,
    ZGUI_PLAINFRAME = 17,
};

// Parameter 1 of mouse messages holds the pointer position (x low, y high 16 bits, each signed).
enum ZGUI_MESSAGE_TYPE : int32_t
{
    ZGUIM_LEFTPRESS = 0,
    ZGUIM_LEFTRELEASE = 1,
    ZGUIM_LEFTCLICK = 2,
    ZGUIM_LEFTDOUBLECLICK = 3,
    ZGUIM_LEFTDRAG = 4,
    ZGUIM_LEFTDROP = 5,
    ZGUIM_RIGHTPRESS = 6,
    ZGUIM_RIGHTRELEASE = 7,
    ZGUIM_RIGHTCLICK = 8,
    ZGUIM_NOTMADE = 9,
    ZGUIM_RIGHTDRAG = 10,
    ZGUIM_RIGHTDROP = 11,
    ZGUIM_POINTERMOVED = 12,
    ZGUIM_ENTER = 13,
    ZGUIM_LEAVE = 14,
    ZGUIM_DRAGENTER = 15,
    ZGUIM_DRAGLEAVE = 16,
    ZGUIM_CHARACTER = 17,
    ZGUIM_KEYPRESSED = 18,
    ZGUIM_STATECHANGED = 19,
    ZGUIM_FOCUSLOST = 20,
    ZGUIM_INITIALISE = 21,
    ZGUIM_MOVEMENTFINISHED = 22,
};

constexpr int ZGUI_MESSAGE_TYPE_COUNT = 23;

enum ZGUIDIALOGRESULT : int32_t
{
    ZGUIDR_NO = 3,
    ZGUIDR_YES = 4,
    ZGUIDR_LOAD = 5,
    ZGUIDR_CREATE = 6,
    ZGUIDR_DELETE = 7,
    ZGUIDR_OPEN = 8, // the dialog is still open
};

// A keyboard shortcut as the key-pressed message carries it in its second parameter: the modifier flags in
// the low 16 bits, the key code of the input's key record in the high 16 bits. Shortcuts compare whole.
using ZGUIShortcut = uint32_t;

constexpr ZGUIShortcut ZGUIMakeShortcut(uint32_t keyCode, uint32_t modifiers)
{
    return (keyCode & 0xFFFFu) << 16 | (modifiers & 0xFFFFu);
}
constexpr uint32_t ZGUIShortcutKey(ZGUIShortcut shortcut)
{
    return shortcut >> 16;
}

// A named GUI callback: takes the control that fired and answers whether it handled the message.
using ZGUICALLBACK = bool (*)(ZGUIControl* control);

// What lies under the pointer, as the engine's hover test reports it to ZGUI::SetActionOverride.
enum POINTEROVERRIDE : int32_t
{
    POINTEROVERRIDE_GROUND = 257,    // the ground, or nothing that matters
    POINTEROVERRIDE_OWNUNIT = 258,   // one of the local player's units
    POINTEROVERRIDE_OTHERSIDE = 259, // an entity of another side
    POINTEROVERRIDE_OTHER = 260,     // handled, never sent
    POINTEROVERRIDE_RESET = 261,     // the pointer is not over the scene
};

// The description of one control; zero-filled when made, so a key a sheet lacks leaves its field 0.
struct ZGUI_CONTROL_DESC
{
    ZRect BoundRect;
    ZRect SecRect;
    char Title[32];
    int32_t FontHeight;
    int32_t FontWidth;
    uint32_t MessageParentID;
    int32_t Long1st;
    int32_t Long2nd;
    float Float1st;
    float Float2nd;
    uint32_t FontColor;
    ZGUI_CONTROL_TYPE ControlType;
    char Texture[64];
    char ToolTip[64];
    ZRect RecTexture[8]; // Rec1STTexture to Rec8THTexture
    ZGUIControl* Parent;
    ZGUIControl* MessageParent;
    ZGUI* GUI;

    ZGUI_CONTROL_DESC()
        : Title{}
        , FontHeight(0)
        , FontWidth(0)
        , MessageParentID(0)
        , Long1st(0)
        , Long2nd(0)
        , Float1st(0.0f)
        , Float2nd(0.0f)
        , FontColor(0)
        , ControlType(ZGUI_BUTTON)
        , Texture{}
        , ToolTip{}
        , Parent(nullptr)
        , MessageParent(nullptr)
        , GUI(nullptr)
    {}
};
