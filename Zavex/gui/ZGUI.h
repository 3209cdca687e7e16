#pragma once
// ZGUI (class id 29, "gui"): one GUI sheet, an engine object that owns a tree of controls built from the
// sheet's descriptions and routes the GUI messages of mouse and keyboard to them. Sheets are filed in the
// scene and updated every frame; the class also holds the GUI's engine-wide state (the active sheet, the
// dialog result, the armed unit command, the pointer kind and the armed special option). Main thread only.
#include "ZExport.h"
#include "render/ZLevelOptions.h"
#include "core/ZObject.h"
#include "gui/ZGUITypes.h"
#include "units/ZUnitTypes.h"

#include <cstdint>

class ZAVEX_API ZGUI : public ZObject
{
public:
    // "No command": the value of DefaultAction and OverrideAction when nothing is armed.
    static constexpr uint32_t NoAction = 0x800000;
    static constexpr int32_t NoPointerOverride = 256;

    // The sheet that is drawn and receives messages (the first sheet constructed becomes it). Borrowed.
    static ZGUI* activeGUI;
    static ZGUIDIALOGRESULT DialogResult;
    static ZUNITCOMMANDS DefaultAction;
    static ZUNITCOMMANDS OverrideAction;
    static int32_t Pointer;
    static int32_t PointerOverride;
    static ZSPECIAL_OPTION SpecialOption;
    static bool selecting;

    // Visible; class id 29; the dialog result becomes "open".
    ZGUI();
    ZGUI(const ZGUI&) = delete;
    // The object part (ZObject::operator=): the sheet manager's clone.
    ZGUI& operator=(ZGUI& other);
    using ZObject::operator=;

    /* 0 */ ~ZGUI() override;
    // Updates the sheet's controls; an invisible sheet is not updated. Returns 0.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Draws the sheet's controls; an invisible sheet draws nothing. Returns 0.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // Routes a GUI message to the controls, else to the scene; true when something took it.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // Sheets are never written back: false.
    /* 9 */ bool Save(ZFile* file) override;

    void Show(bool show) { m_Visible = show; }
    bool IsVisible() const { return m_Visible; }
    bool IsAnimating() const { return m_Animating; }
    static ZGUI* GetActiveGUI() { return activeGUI; }
    static void SetActiveGUI(ZGUI* gui) { activeGUI = gui; }

protected:
    bool m_Visible;
    bool m_Animating;
    uint32_t m_IdCounter;
};
