#pragma once
// ZGUIButton (control type 0): a push button. It draws one of four pictures of its texture by its state
// (1 normal, 2 under the pointer, 3 pressed or checked, 4 held down) and fades from the previous picture to
// the new one over 0.11 s; a press plays the sound named "click". Its commands are the callbacks the sheet
// binds to its messages (usually the click). A disabled button takes every message and does nothing.
// The base of the check box and the radio button. Main thread only.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

class ZAVEX_API ZGUIButton : public ZGUIControl
{
public:
    // Seconds the fade from the previous picture lasts.
    static constexpr float FadeTime = 0.11f;

    explicit ZGUIButton(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIButton() override;
    /* 21 */ void Draw(long x, long y) override;
    // Only the fade time advances; children are not updated.
    /* 24 */ void Update(float& elapsed) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    // Back to the first picture without a fade, the children as well.
    /* 31 */ void ResetButton() override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    // Picture n (1 to 4) of the description.
    const ZRect& GetPicture(int n) const { return m_Pictures[n - 1]; }
    const ZRect& GetPreviousPicture() const { return m_PreviousPicture; }
    float GetFadeTime() const { return m_Fade; }

protected:
    // The previous picture becomes the current one, the fade starts again and picture n is shown.
    void ShowPicture(int n);
    // Draws the fade: the previous picture under the current one at fade / divisor until FadeTime.
    void DrawFaded(long x, long y, float divisor);
    // The title over the picture, centred in the button's font and text colour, while the title is shown.
    void DrawLabel(long x, long y);
    void PlayClick();

    ZRect m_Pictures[4];
    bool m_Pressed;
    ZRect m_PreviousPicture;
    float m_Fade;
};
