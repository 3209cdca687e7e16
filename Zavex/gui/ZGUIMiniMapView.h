#pragma once
// ZGUIMiniMapView (control type 12): the battle map in a corner of the in-game screen. It shows the camera's
// range of the map turned by half a turn (larger map x further left, larger map z further up), draws the
// outline of the ground the camera sees in green, moves the camera to a left click or drag, and turns a right
// click into the armed move or attack order for the selection panel's units at that place.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "gui/ZGUIControl.h"

#include <array>

class ZCamera;

class ZAVEX_API ZGUIMiniMapView : public ZGUIControl
{
public:
    struct Point
    {
        float X;
        float Y;
    };

    explicit ZGUIMiniMapView(const ZGUI_CONTROL_DESC& description);
    using ZGUIControl::operator=;
    using ZGUIControl::Update;

    /* 21 */ void Draw(long x, long y) override;
    // Runs a timed movement while one is under way, then updates the children.
    /* 24 */ void Update(float& elapsed) override;
    // Left press and left drag inside the view move the camera over the map point; a right press gives the
    // armed move (1) or attack (4) order there and resets the armed action. Right drags, enter and leave are
    // taken without effect; other messages are not taken.
    /* 28 */ bool ProcessMessage(ZMessage message) override;

    // The map point under the view position (x, y) (the parent's coordinates), at height y.
    ZVector3 MapPoint(long x, long y, float height) const;
    // Works the outline out anew from the active viewport's corners over the map's average height (nothing
    // without a map or a viewport).
    void ComputeOutline();
    const std::array<Point, 4>& GetOutline() const { return m_Outline; }

    // The part of the line a-b to draw inside rect: both ends inside, the whole line; both outside, nothing
    // (false); one inside, from that end to the first side met in the order top, right, bottom, left.
    static bool ClipLine(const ZRect& rect, Point a, Point b, Point& from, Point& to);

private:
    // The working camera (the active viewport's), or null.
    static ZCamera* Camera();

    std::array<Point, 4> m_Outline{};
};
