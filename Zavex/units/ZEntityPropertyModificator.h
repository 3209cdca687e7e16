#pragma once
// ZEntityPropertyModificator (class id 32, "zmdf"): replacement values for a fixed set of entity
// properties under a kind (ZENTITYMODIFICATOR). An entity applies the first modificator of a kind in its
// "Modificators" list through ZObject::ApplyPropertyChanges: every value that is not zero replaces the
// entity's property of the same name. "Defense" and "Type" have no namesake on any entity.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZAVEX_API ZEntityPropertyModificator : public ZObject
{
public:
    // All values zero; class id 32; properties registered in the order the object files use.
    ZEntityPropertyModificator();
    ZEntityPropertyModificator(const ZEntityPropertyModificator& other);
    // The object part (ZObject::operator=), then every field.
    ZEntityPropertyModificator& operator=(ZEntityPropertyModificator& other);
    using ZObject::operator=;

    /* 0 */ ~ZEntityPropertyModificator() override;

    int32_t GetType() const { return Type; }

    int32_t Type;
    ZVector3 FireOrigin;
    float Damage;
    float Radius;
    ZVector3 Range;
    float Accuracy;
    float RotationSpeed;
    float FireRate;
    int32_t HitPoints;
    int32_t Armor;
    int32_t Defense;
    float ViewingRange;
    float MaxSpeed;
    float Acceleration;
    float DeAcceleration;
    int32_t HealSpeed;

private:
    void RegisterProperties();
    void CopyFields(const ZEntityPropertyModificator& other);
};
