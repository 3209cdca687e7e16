#pragma once
// ZGUIControl: the base of every GUI control. It holds what all controls share: the rectangle in the
// parent's coordinates, the texture and the part of it drawn, title and tooltip, visibility and the
// disabled state, the named callbacks by message type, the children (owned: one reference each) and the
// routing of messages among them, and a copy of the description it was made from. Its class id stays 0.
// Slots 11 to 31 follow the eleven of ZObject, in declaration order. Main thread only.
//
// Coordinates: the rectangle is in the parent's coordinates (screen coordinates for a root control);
// HandleMessage hands a message on to the children with the pointer position made relative to this control.
// Drawing goes to the device of the sheet being rendered (ZGUI::GetDrawDevice), tooltips and titles to the
// GUI's text output (ZGUI::GetFont).
//
// Timed movement: state -1 at rest at home, 1 moving out, -2 at rest out, 2 moving home; 0 never moves
// (only frames start at -1). Move starts a movement; AnimateMovement, called by the update of movable
// controls, runs it and sends message 22 when it ends.
#include "ZExport.h"
#include "core/ZMessage.h"
#include "core/ZObject.h"
#include "core/ZRect.h"
#include "gui/ZGUITypes.h"

#include <cstdint>
#include <vector>

class ZGUI;
class ZGUIDragRecord;
class ZTexture;

class ZAVEX_API ZGUIControl : public ZObject
{
public:
    static constexpr int TitleSize = 32;
    static constexpr int ToolTipSize = 64;
    static constexpr int TextureNameSize = 32;

    // Takes the rectangle, title, texture name, texture rectangles, colour, parents and GUI from the
    // description and keeps a copy of all of it.
    explicit ZGUIControl(const ZGUI_CONTROL_DESC& description);
    ZGUIControl(const ZGUIControl&) = delete;
    ZGUIControl& operator=(const ZGUIControl&) = delete;

    // Releases the children, the clones, the texture and the sound.
    /* 0 */ ~ZGUIControl() override;
    // Routes a message that reached this control: to the capture child or the child under the pointer
    // (relative position), else to this control's own callbacks; a left drag of a control that moves when
    // dragged drags it. True when taken. An invisible control takes nothing.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    /* 11 */ virtual void Show(bool show);
    /* 12 */ virtual void ShowTitle(bool show);
    // Binds a variable the control shows (progress bars); nothing here.
    /* 13 */ virtual void SetExternValue(long* value, int releaseFlag);
    /* 14 */ virtual void SetExternValue(float* value, int releaseFlag);
    /* 15 */ virtual bool operator<(const ZGUIControl& other) const;
    /* 16 */ virtual bool operator>(const ZGUIControl& other) const;
    // The child at that position, or null past the end. Borrowed.
    /* 17 */ virtual ZGUIControl* GetChild(unsigned long index);
    // The first child whose title equals the text exactly, or null. Borrowed.
    /* 18 */ virtual ZGUIControl* GetChild(const char* title);
    // The current texture rectangle becomes the description's first one.
    /* 19 */ virtual void ResetTexture();
    // A copy made from the stored description through the GUI; null when none could be made. The clone is in
    // no map of the GUI and no parent's children; it belongs to this control until placed under a parent.
    /* 20 */ virtual ZGUIControl* Clone();
    // Draws the control and its children at the parent's screen position (x, y).
    /* 21 */ virtual void Draw(long x, long y);
    /* 22 */ virtual void DrawChildControls(long x, long y);
    // A child reports a click; false here.
    /* 23 */ virtual bool ChildNotification(ZMessage message, ZGUIControl* child);
    /* 24 */ virtual void Update(float& elapsed) = 0;
    /* 25 */ virtual void UpdateChildControls(float& elapsed);
    // Adopts the control as a child (taking over the caller's reference); false refuses it.
    /* 26 */ virtual bool AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description);
    /* 27 */ virtual bool RemoveChild(ZGUIControl* control);
    // Tracks the pointer (types 12 to 14) and runs the callback bound to the message's type; true when
    // one ran.
    /* 28 */ virtual bool ProcessMessage(ZMessage message);
    // Fetches the texture of the texture name again (a missing one is reported), then the children's.
    /* 29 */ virtual void UpdateTexture();
    // Visible and the point inside the rectangle, edges included.
    /* 30 */ virtual bool IsInside(long x, long y);
    /* 31 */ virtual void ResetButton();

    using ZObject::operator=;
    using ZObject::Update;

    long GetWidth() const { return m_Rect.MaxX - m_Rect.MinX; }
    long GetHeight() const { return m_Rect.MaxY - m_Rect.MinY; }
    const ZRect& GetBoundRec() const { return m_Rect; }
    bool IsVisible() const { return m_Visible; }
    bool IsDisabled() const { return m_Disabled; }
    // The drawn rectangle becomes the disabled picture while disabled, the first picture when enabled.
    void SetDisabled(bool disabled);
    void MoveOnDrag(bool move) { m_MovesWhenDragged = move; }
    const char* GetTitle() const { return m_Title; }
    // The text shown as the title, cut to TitleSize - 1 characters.
    void SetTitle(const char* text);
    void SetCustomData(void* data) { m_CustomData = data; }
    void* GetCustomData() const { return m_CustomData; }
    uint32_t GetID() const { return m_ID; }
    ZGUI_CONTROL_TYPE GetType() const { return static_cast<ZGUI_CONTROL_TYPE>(m_ID >> 24); }
    // True when the new value equals the old one.
    bool SetSelection(bool selected);
    bool IsSelected() const { return m_Selected; }
    // Starts a timed movement by (dx, dy) over seconds (negative: the previous duration); false when the
    // state does not allow it (see the banner).
    bool Move(long dx, long dy, float seconds);
    int32_t GetMovementState() const { return m_MovementState; }
    // The rectangle in screen coordinates.
    void GetAbsolutePosition(ZRect& rect) const;
    long GetScreenX() const;
    long GetScreenY() const;
    // The first clone that has no parent, or null. Borrowed.
    ZGUIControl* GetFirstHangingClone() const;
    void SetTextColour(uint32_t colour) { m_TextColour = colour; }
    uint32_t GetTextColour() const { return m_TextColour; }
    const char* GetToolTip() const { return m_ToolTip; }
    void SetToolTip(const char* text);
    const char* GetTextureName() const { return m_TextureName; }
    // The texture drawn (borrowed; null before the sheet became active or when it is missing).
    ZTexture* GetTexture() const;
    const ZRect& GetCurrentTextureRect() const { return m_CurrentTextureRect; }
    bool IsDragging() const { return m_Dragging; }
    ZGUICALLBACK GetCallback(ZGUI_MESSAGE_TYPE type) const;
    ZGUIControl* GetParentControl() const { return m_Parent; }
    ZGUI* GetGUI() const { return m_GUI; }
    unsigned long GetChildCount() const { return static_cast<unsigned long>(m_Children.size()); }
    const ZGUI_CONTROL_DESC& GetDescription() const { return m_Desc; }

protected:
    void SetID(uint32_t id) { m_ID = id; }
    bool IsRoot() const { return m_Parent == nullptr; }
    // Binds the callback to that message type; state-changed (19) and initialise (21) run it at once.
    void RegisterFunction(ZGUI_MESSAGE_TYPE type, ZGUICALLBACK callback);
    // Runs the timed movement by elapsed seconds while it is moving (state 1 or 2).
    void AnimateMovement(float elapsed);
    // Calls the callback bound to the type, if any; true when one ran.
    bool RunCallback(uint32_t type);

    char m_Title[TitleSize];
    char m_ToolTip[ToolTipSize];
    int32_t m_PointerX;
    int32_t m_PointerY;
    uint32_t m_ID;
    ZRect m_Rect;
    char m_TextureName[TextureNameSize];
    ZObject* m_Texture; // a texture (class id 19), one reference
    ZRect m_CurrentTextureRect;
    ZRect m_DisabledTextureRect;
    bool m_Visible;
    bool m_Disabled;
    bool m_ShowTitle;
    void* m_CustomData;
    ZGUIControl* m_Parent;
    ZGUIControl* m_MessageParent;
    ZGUIControl* m_CaptureChild;
    bool m_MovesWhenDragged;
    ZObject* m_Sound; // a sound (class id 24), one reference
    ZGUI* m_GUI;
    std::vector<ZGUIControl*> m_Children;
    std::vector<ZGUIControl*> m_Clones;
    ZGUICALLBACK m_Callbacks[ZGUI_MESSAGE_TYPE_COUNT];
    int32_t m_Font;
    uint32_t m_TextColour;
    bool m_Dragging;
    bool m_Selected;
    float m_DragOpacity;
    ZGUI_CONTROL_DESC m_Desc;
    ZRect m_MovementTarget;
    float m_MovementDuration;
    int32_t m_MovementState;
    float m_MovementElapsed;
    int32_t m_MovementOffsetX;
    int32_t m_MovementOffsetY;

private:
    friend class ZGUI;
    friend class ZGUIDragRecord;
    // Containers that place, adopt or re-id the controls they hold.
    friend class ZGUIFrame;
    friend class ZGUISlideFrame;
    friend class ZGUIGridFrame;
    friend class ZGUIProgressBar;
    friend class ZGUIPool;
    friend class ZGUIUnitCard;
    friend class ZGUISelectionBox;
};
