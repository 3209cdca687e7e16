#pragma once
// ZGUIScene: what a GUI sheet asks of the game scene beneath it. Messages that no control takes fall through
// to the scene: a double click, the rubber-band selection and the action click (the order that a right
// release over the scene gives the selected units). The facade supplies the engine's scene at start-up;
// tests give their own. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"
#include "units/ZUnitTypes.h"

class ZCamera;
class ZEntity;
class ZRect;

class ZAVEX_API ZGUIScene
{
public:
    /* 0 */ virtual ~ZGUIScene() = default;

    // The software cursor's screen position.
    /* 1 */ virtual long GetCursorX() = 0;
    /* 2 */ virtual long GetCursorY() = 0;
    // A left double click over no control, at screen (x, y).
    /* 3 */ virtual void DoubleClick(long x, long y) = 0;
    // The rubber band over the scene: shown or hidden, its screen rectangle, and selecting what it covers.
    /* 4 */ virtual void ShowSelectionBox(bool show) = 0;
    /* 5 */ virtual void SetSelectionBox(ZRect& box) = 0;
    /* 6 */ virtual void ApplySelectionBox() = 0;
    // The pick ray through screen (x, y) against the scene: false when the scene has no map; otherwise true,
    // with the entity hit (borrowed, may be null) and the point hit.
    /* 7 */ virtual bool Pick(long x, long y, ZEntity*& entity, ZVector3& point) = 0;
    // Gives the selected units the order of that command: at the entity when it is not null, else at the
    // point. Here: the selection box gives it (ZGUISelectionBox::ActionSelected); a test's scene may record
    // it instead.
    /* 8 */ virtual void Order(ZUNITCOMMANDS command, ZEntity* entity, const ZVector3& point);
    // The active camera (borrowed; null: none), which the compass shows and turns. Here: the engine's.
    /* 9 */ virtual ZCamera* GetCamera();
    // The screen's width in pixels. Here: 1024.
    /* 10 */ virtual long GetScreenWidth();
};
