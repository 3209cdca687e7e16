#pragma once
// ZHumanEntity: infantry (sub-type 1). It keeps the 57 virtual operations of the movable unit and adds none; its stances, animations, weapons and orders come with the infantry rules.
#include "ZExport.h"
#include "units/ZMovableEntity.h"

class ZAVEX_API ZHumanEntity : public ZMovableEntity
{
public:
    ZHumanEntity() = default;
    ZHumanEntity(const ZHumanEntity&) = delete;
    ZHumanEntity& operator=(const ZHumanEntity&) = delete;
    using ZMovableEntity::operator=;

    /* 0 */ ~ZHumanEntity() override = default;
};
