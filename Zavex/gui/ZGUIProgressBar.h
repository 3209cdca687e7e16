#pragma once
// ZGUIProgressBar (control type 9): a bar with a knob that shows a value and can be bound to a variable.
// Every progress bar is listed in ProgressBars while it exists.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

#include <cstdint>

class ZAVEX_API ZGUIProgressBar : public ZGUIControl
{
public:
    explicit ZGUIProgressBar(const ZGUI_CONTROL_DESC& description);
    // Leaves the list of progress bars.
    /* 0 */ ~ZGUIProgressBar() override;
    // Binds a variable the bar follows; a non-zero release flag drops the binding when the engine clears
    // its resources.
    /* 13 */ void SetExternValue(long* value, int releaseFlag) override;
    /* 14 */ void SetExternValue(float* value, int releaseFlag) override;
    /* 24 */ void Update(float& elapsed) override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    bool SetValue(float value);
    float GetValue() const { return m_Value; }
    void SetRange(float minimum, float maximum, bool apply);
    // Unbinds every bar bound with a non-zero release flag.
    static void ReleaseExternValues();

protected:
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
    ZGUIControl* m_Knob;
    void* m_Bound;
    float m_CachedValue;
    bool m_BoundIsFloat;
    int32_t m_ReleaseFlag;
    bool m_MouseDown;
};
