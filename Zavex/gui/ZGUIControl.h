#pragma once
// ZGUIControl: the base of every GUI control. It holds what all controls share: the rectangle in the
// parent's coordinates, the texture and the part of it drawn, title and tooltip, visibility and the
// disabled state, the named callbacks by message type, the children (owned: one reference each) and the
// routing of messages among them, and a copy of the description it was made from. Its class id stays 0.
// Slots 11 to 31 follow the eleven of ZObject, in declaration order. Main thread only.
#include "ZExport.h"
#include "core/ZMessage.h"
#include "core/ZObject.h"
#include "core/ZRect.h"
#include "gui/ZGUITypes.h"

#include <cstdint>
#include <vector>

class ZGUI;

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
    // A copy made from the stored description; null here.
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
    // Fetches the texture of the texture name.
    /* 29 */ virtual void UpdateTexture();
    // Visible and the point inside the rectangle, edges included.
    /* 30 */ virtual bool IsInside(long x, long y);
    /* 31 */ virtual void ResetButton();

    using ZObject::Update;

    long GetWidth() const { return m_Rect.MaxX - m_Rect.MinX; }
    long GetHeight() const { return m_Rect.MaxY - m_Rect.MinY; }
    const ZRect& GetBoundRec() const { return m_Rect; }
    bool IsVisible() const { return m_Visible; }
    bool IsDisabled() const { return m_Disabled; }
    void SetDisabled(bool disabled) { m_Disabled = disabled; }
    void MoveOnDrag(bool move) { m_MovesWhenDragged = move; }
    const char* GetTitle() const { return m_Title; }
    void SetCustomData(void* data) { m_CustomData = data; }
    void* GetCustomData() const { return m_CustomData; }
    uint32_t GetID() const { return m_ID; }
    ZGUI_CONTROL_TYPE GetType() const { return static_cast<ZGUI_CONTROL_TYPE>(m_ID >> 24); }
    bool SetSelection(bool selected);
    ZGUIControl* GetParentControl() const { return m_Parent; }
    ZGUI* GetGUI() const { return m_GUI; }
    unsigned long GetChildCount() const { return static_cast<unsigned long>(m_Children.size()); }
    const ZGUI_CONTROL_DESC& GetDescription() const { return m_Desc; }

protected:
    void SetID(uint32_t id) { m_ID = id; }
    bool IsRoot() const { return m_Parent == nullptr; }
    // Binds the callback to that message type; state-changed (19) and initialise (21) run it at once.
    void RegisterFunction(ZGUI_MESSAGE_TYPE type, ZGUICALLBACK callback);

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
};
