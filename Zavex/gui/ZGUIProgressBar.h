#pragma once
// ZGUIProgressBar (control type 9): a bar with a knob that shows a value between a minimum and a maximum
// and can be bound to a long or float variable, which it follows every update. It draws its background,
// the filled part and the knob (a picture child at SecRect, showing the third picture); dragging the knob or,
// on the four volume bars, moving the pressed pointer sets the value. Each change runs the callback bound
// to the state-changed message (19); the volume bars also set the profile's and the sound driver's volume
// while their switch is on. Every progress bar is listed in ProgressBars while it exists.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

#include <cstdint>

class ZGUIPictureBox;

class ZAVEX_API ZGUIProgressBar : public ZGUIControl
{
public:
    explicit ZGUIProgressBar(const ZGUI_CONTROL_DESC& description);
    // Leaves the list of progress bars.
    /* 0 */ ~ZGUIProgressBar() override;
    // Binds a variable the bar follows (null unbinds); a non-zero release flag drops the binding when the
    // engine clears its resources.
    /* 13 */ void SetExternValue(long* value, int releaseFlag) override;
    /* 14 */ void SetExternValue(float* value, int releaseFlag) override;
    // Background, fill and knob.
    /* 21 */ void Draw(long x, long y) override;
    // A left drag of the knob moves it along the bar and sets the value from where it stops.
    /* 23 */ bool ChildNotification(ZMessage message, ZGUIControl* child) override;
    // Follows the bound variable; the children are not updated.
    /* 24 */ void Update(float& elapsed) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    // Clamped to the range; moves the knob; true.
    bool SetValue(float value);
    float GetValue() const { return m_Value; }
    void SetRange(float minimum, float maximum, bool apply);
    float GetMinimum() const { return m_Minimum; }
    float GetMaximum() const { return m_Maximum; }
    bool SetHorizontal(bool horizontal);
    void SetShowKnob(bool show) { m_ShowKnob = show; }
    float GetStep() const { return m_Step; }
    int32_t GetKnobPosition() const { return m_KnobPosition; }
    ZGUIPictureBox* GetKnob() const { return m_Knob; }
    // Unbinds every bar bound with a non-zero release flag.
    static void ReleaseExternValues();

protected:
    // The bar's length along its direction.
    long Length() const { return m_Horizontal ? GetWidth() : GetHeight(); }

    ZRect m_Background;
    ZRect m_Fill;
    float m_Maximum;
    float m_Minimum;
    float m_Value;
    float m_Step;
    int32_t m_KnobPosition;
    int32_t m_Margin;
    bool m_ShowKnob;
    bool m_Horizontal;
    ZGUIPictureBox* m_Knob; // a child (held here alone when the bar refused it)
    void* m_Bound;
    float m_CachedValue;
    bool m_BoundIsFloat;
    int32_t m_ReleaseFlag;
    bool m_MouseDown;
    bool m_OwnsKnob;
};
