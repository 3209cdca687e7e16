#pragma once
// ZGUIFrame (control type 7): a container that groups controls and can slide; the base of the plain,
// sliding and grid frames, the selection box and the unit pool.
#include "ZExport.h"
#include "gui/ZGUIControl.h"

#include <cstdint>
#include <vector>

class ZAVEX_API ZGUIFrame : public ZGUIControl
{
public:
    // The slide distance is the low 16 bits of Long1st and Long2nd, as signed numbers.
    explicit ZGUIFrame(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIFrame() override;
    // Runs a timed movement while one is under way, then updates the children.
    /* 24 */ void Update(float& elapsed) override;
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

protected:
    std::vector<ZGUIControl*> m_SlideChildren; // borrowed: children of type 10
    int16_t m_SlideX;
    int16_t m_SlideY;
};
