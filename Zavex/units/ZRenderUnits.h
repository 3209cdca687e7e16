#pragma once
// ZRenderUnits: the units' answers to what render code asks of them (IRenderUnits): the references a camera
// holds on the unit it follows, entities filed into and out of the obstacle maps, and water recording its own
// footprint. Installed by the facade when the library loads. Main thread only.
#include "ZExport.h"
#include "render/IRenderUnits.h"

class ZAVEX_API ZRenderUnits : public IRenderUnits
{
public:
    void AddRef(ZMovableEntity* unit) override;
    void Release(ZMovableEntity* unit) override;
    bool IsDead(ZMovableEntity* unit) override;
    ZVector3 GetPosition(ZMovableEntity* unit) override;
    ZVector3 GetOrientation(ZMovableEntity* unit) override;
    void PushObstacle(ZDynamicMap& map, ZObject* object) override;
    void PopObstacle(ZDynamicMap& map, ZObject* object) override;
};
