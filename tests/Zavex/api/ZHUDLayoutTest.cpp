// What the HUD shows: the mission clock and its countdowns, the pointer cell, the obstacle view's colours
// and quadrants; and the facade's HUD switches.
#include "api/ZHUDLayout.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIFrame.h"
#include "render/ZGameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

::testing::AssertionResult SameRect(const ZRect& a, const ZRect& b)
{
    // Gives an AssertionResult instead of a bool, so a failed check prints both rectangles.
    if (a.MinX == b.MinX && a.MinY == b.MinY && a.MaxX == b.MaxX && a.MaxY == b.MaxY)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.MinX << ", " << a.MinY << ", " << a.MaxX << ", " << a.MaxY
                                         << ") vs (" << b.MinX << ", " << b.MinY << ", " << b.MaxX << ", " << b.MaxY
                                         << ")";
}

TEST(ZHUDLayout, TheClockBlockShowsWholeSecondsAndTheRunningCountdowns)
{
    struct Case
    {
        const char* name;
        ZHUDLayout::ClockState state;
        Lines lines;
    };
    // Fractions are cut off, not rounded: 125.9 seconds show as 02:05.
    ZHUDLayout::ClockState clock;
    clock.GameTime = 125.9f;
    // Reinforcement is due at 300 seconds. At 299.5 half a second is left, which shows as 00:00;
    // at 300 the line is gone. Special forces are due at 240, so they have no line here although
    // they are still marked as waiting.
    ZHUDLayout::ClockState lastSecond;
    lastSecond.GameTime = 299.5f;
    lastSecond.ReinforcementWaiting = true;
    lastSecond.SpecialForcesWaiting = true;
    ZHUDLayout::ClockState due = lastSecond;
    due.GameTime = 300.0f;
    // Special forces have 240 - 10 = 230 seconds left, shown as 03:50. The other two times are
    // given as what remains, and a line stays while any of it is left: 0.5 still shows, as 00:00.
    ZHUDLayout::ClockState early;
    early.GameTime = 10.0f;
    early.SpecialForcesWaiting = true;
    early.SatelliteLeft = 61.0f;
    early.IntelligenceLeft = 0.5f;
    const Case cases[] = {
        {"clock", clock, {"Mission time: 02:05"}},
        {"last second", lastSecond, {"Mission time: 04:59", "Reinforcement: 00:00"}},
        {"due", due, {"Mission time: 05:00"}},
        {"early", early, {"Mission time: 00:10", "Special forces: 03:50", "Satellite: 01:01", "Intelligence: 00:00"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZHUDLayout::ClockLines(c.state), c.lines) << c.name;
    // Minutes are not wrapped into hours: 6000 / 60 = 100 takes three digits.
    EXPECT_EQ(ZHUDLayout::ClockLine("Mission time", 6000.0f), "Mission time: 100:00");
}

TEST(ZHUDLayout, PointerCellsAndObstacleColours)
{
    // Cells are 32 apart and start one pixel in: column 3 runs from 3 * 32 + 1 = 97 to 4 * 32 =
    // 128, row 2 from 2 * 32 + 1 = 65 to 96.
    const ZRect cell = ZHUDLayout::PointerCell(3, 2);
    EXPECT_TRUE(SameRect(cell, ZRect(97, 65, 128, 96)));
    EXPECT_TRUE(SameRect(ZHUDLayout::PointerCell(0, 0), ZRect(1, 1, 32, 32)));

    // The count starts at bit 20. While it is zero, only the terrain flag chooses between the two
    // 0x6 colours. Otherwise the terrain no longer matters: bit 24 gives 0xF00F even with bit 23
    // set, bit 23 alone gives 0xF0F0, and neither gives 0xFFFF.
    const struct
    {
        uint32_t word;
        bool terrain;
        uint16_t pixel;
    } tiles[] = {
        {0, false, 0x6000},
        {0, true, 0x6F00},
        {1u << 20, false, 0xFFFF},
        {3u << 20 | 1u << 23, true, 0xF0F0},
        {1u << 20 | 1u << 24, false, 0xF00F},
        {1u << 20 | 3u << 23, false, 0xF00F},
        {1u << 23, true, 0x6F00}, // no count: the terrain decides
    };
    for (const auto& t : tiles)
        EXPECT_EQ(ZHUDLayout::ObstaclePixel(t.word, t.terrain), t.pixel) << std::hex << t.word;

    // Quadrants 1 to 4 go row by row through a 512 x 512 picture in squares of 256; 0 takes the
    // whole picture.
    EXPECT_TRUE(SameRect(ZHUDLayout::ObstacleSource(1), ZRect(0, 0, 256, 256)));
    EXPECT_TRUE(SameRect(ZHUDLayout::ObstacleSource(2), ZRect(256, 0, 512, 256)));
    EXPECT_TRUE(SameRect(ZHUDLayout::ObstacleSource(3), ZRect(0, 256, 256, 512)));
    EXPECT_TRUE(SameRect(ZHUDLayout::ObstacleSource(4), ZRect(256, 256, 512, 512)));
    EXPECT_TRUE(SameRect(ZHUDLayout::ObstacleSource(0), ZRect(0, 0, 512, 512)));
}

class HUDSwitches : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The frames are locals of the test body and are already destroyed when this runs, so the
        // global pointers have to be cleared before anything else follows them.
        ZGUI::InGameFrame = nullptr;
        ZGUI::pMISSIONDFRAME = nullptr;
        Zavex::DeleteInstance();
    }
};

TEST_F(HUDSwitches, TheFlatSettersReachTheFacade)
{
    EXPECT_EQ(ZavexEngineSetCursorPos(12, 34), 0);
    EXPECT_EQ(ZavexGetCursorPosX(), 12u);
    EXPECT_EQ(ZavexGetCursorPosY(), 34u);
    ZavexEngineShowMic(true);
    ZavexEngineDisplayVoice(true);
    EXPECT_TRUE(Zavex::GetInstance().IsMicShown());
    EXPECT_TRUE(Zavex::GetInstance().IsVoiceTextShown());
    char phrase[] = "move";
    ZavexSetOutputString(phrase);
    EXPECT_STREQ(Zavex::GetInstance().GetOutputString(), "move");
    ZavexSetVoiceTextColor(0xFF00FF00u);
    EXPECT_EQ(ZavexGetVoiceTextColor(), 0xFF00FF00u);
    ZavexSetVoiceTextColor(0xFFFFFFFFu);
    EXPECT_EQ(ZavexEngineShowDynamicObstacles(true), 0);
    EXPECT_TRUE(ZavexEngineDoesShowDynamicObstacles());
    // This call answers 1, unlike the switch two lines above, which answers 0.
    EXPECT_EQ(ZavexEngineDynamicObstaclesQuadrant(3), 1);
}

TEST_F(HUDSwitches, TheObjectiveSlidesInAndOutWhileThePanelIsShown)
{
    EXPECT_EQ(ZavexEngineDisplayObjective(), E_FAIL); // no panel
    ZGUIFrame panel{ZGUI_CONTROL_DESC()};
    ZGUIFrame objective{ZGUI_CONTROL_DESC()};
    ZGUI::InGameFrame = &panel;
    ZGUI::pMISSIONDFRAME = &objective;
    // A hidden panel is refused just like a missing one, and the objective must not be toggled by
    // the refused calls: the first accepted call below has to show it.
    panel.Show(false);
    EXPECT_EQ(ZavexEngineDisplayObjective(), E_FAIL);
    panel.Show(true);
    EXPECT_EQ(ZavexEngineDisplayObjective(), 0);
    EXPECT_TRUE(Zavex::GetInstance().IsObjectiveShown());
    EXPECT_NE(objective.GetMovementState(), 0); // sliding
    // One second is enough to finish the slide, so the end position can be checked after a single
    // update. The expected edge is scaled and cut to a whole number.
    float elapsed = 1.0f;
    objective.Update(elapsed);
    EXPECT_EQ(objective.GetBoundRec().MinX, static_cast<int32_t>(240.0f * GUIScaleX));
    // The same call slides the objective back. The shown flag changes at once, while the frame
    // reaches 0 only after the next update.
    EXPECT_EQ(ZavexEngineDisplayObjective(), 0);
    EXPECT_FALSE(Zavex::GetInstance().IsObjectiveShown());
    elapsed = 1.0f;
    objective.Update(elapsed);
    EXPECT_EQ(objective.GetBoundRec().MinX, 0);
}
} // namespace
