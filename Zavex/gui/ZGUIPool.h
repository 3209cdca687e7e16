#pragma once
// ZGUIPool (control type 15): the pre-mission panel of the player's forces: a soldier pool and a vehicle
// pool, each with an upgrades view that two switches bring up, and a grid of unit cards. From its sheet it
// keeps the grid whose Long1st is 6 (a child), the first unit card (the pattern, not drawn) and the first
// plain frame (not drawn). The game program registers the frames and switches by writing the six public
// fields. Initialize fills the "Riflemans" grid of the soldier pool with copies of the pattern.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"

class ZGUICheckBox;
class ZGUIGridFrame;
class ZGUIPlainFrame;
class ZGUIUnitCard;
class ZPlayer;

class ZAVEX_API ZGUIPool : public ZGUIFrame
{
public:
    // The copies of the pattern Initialize adds, and how many of them show the unit.
    static constexpr int CardCount = 8;
    static constexpr int UnitCards = 3;

    explicit ZGUIPool(const ZGUI_CONTROL_DESC& description);
    // Releases the pattern and the plain frame it kept.
    /* 0 */ ~ZGUIPool() override;
    // Ignores every notification: false.
    /* 23 */ bool ChildNotification(ZMessage message, ZGUIControl* child) override;
    /* 26 */ bool AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description) override;
    using ZGUIFrame::operator=;
    using ZGUIFrame::Update;

    // The callback of the two switches: the pool is the switch's parent. Only one switch stays on; the
    // pools show while the other kind's switch is off, the upgrade views while their own is on. False until
    // the four frames and two switches are registered.
    static bool SwitchUpgradesView(ZGUIControl* control);
    // Fills the pool for the player (null: nothing). False when the soldier pool frame or the pattern is
    // missing or the soldier pool has no "Riflemans" grid.
    bool Initialize(ZPlayer* player);

    ZGUIGridFrame* GetGrid() const { return m_Grid; }
    ZGUIUnitCard* GetPattern() const { return m_Pattern; }
    ZGUIPlainFrame* GetPlainFrame() const { return m_PlainFrame; }
    ZPlayer* GetPlayer() const { return m_Player; }

    // Written by the game program (borrowed).
    ZGUIFrame* SoldierPool;
    ZGUIFrame* VehiclePool;
    ZGUIFrame* SoldierUpgrades;
    ZGUIFrame* VehicleUpgrades;
    ZGUICheckBox* VehicleSwitch;
    ZGUICheckBox* SoldierSwitch;

private:
    // Shows or hides one kind's upgrades view (the frame is registered).
    void SwitchSoldiersUpgrades(bool show);
    void SwitchVehiclesUpgrades(bool show);

    ZGUIGridFrame* m_Grid;        // a child
    ZGUIUnitCard* m_Pattern;      // held here
    ZGUIPlainFrame* m_PlainFrame; // held here
    ZPlayer* m_Player;            // borrowed
};
