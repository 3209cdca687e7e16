#pragma once
// ZRocketLauncher (sub-type 138): a launcher of rockets; it keeps the 51 virtual operations of the rocket.
#include "ZExport.h"
#include "units/ZRocketEntity.h"

class ZAVEX_API ZRocketLauncher : public ZRocketEntity
{
public:
    ZRocketLauncher() = default;
    ZRocketLauncher(const ZRocketLauncher&) = delete;
    using ZRocketEntity::operator=;

    /* 0 */ ~ZRocketLauncher() override = default;
};
