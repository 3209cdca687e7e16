/*
 * Holds a set of replacement values and publishes them as named properties. The constructors
 * register the address of each field under its name, so generic property code can reach the values
 * without knowing this class. Copying and assigning share one field-by-field routine, and a new
 * value has to be added both there and in the registration.
 */
#include "units/ZEntityPropertyModificator.h"
#include "core/ZClassIds.h"

// Zero means "leave the entity's value alone", so a fresh modificator changes nothing until a
// value is set. Range and FireOrigin are left to their own default constructor.
ZEntityPropertyModificator::ZEntityPropertyModificator()
    : Type(0)
    , Damage(0.0f)
    , Radius(0.0f)
    , Accuracy(0.0f)
    , RotationSpeed(0.0f)
    , FireRate(0.0f)
    , HitPoints(0)
    , Armor(0)
    , Defense(0)
    , ViewingRange(0.0f)
    , MaxSpeed(0.0f)
    , Acceleration(0.0f)
    , DeAcceleration(0.0f)
    , HealSpeed(0)
{
    RegisterProperties();
    SetClassID(ZCLSID_PROPERTY_MODIFICATOR);
}

ZEntityPropertyModificator::ZEntityPropertyModificator(const ZEntityPropertyModificator& other)
    : ZObject(other)
{
    CopyFields(other);
    // Registration takes addresses inside this object, so the copy registers its own fields.
    // Assignment has no such step, because its target was registered when it was constructed.
    RegisterProperties();
}

ZEntityPropertyModificator& ZEntityPropertyModificator::operator=(ZEntityPropertyModificator& other)
{
    if (this != &other) {
        ZObject::operator=(other);
        CopyFields(other);
    }
    return *this;
}

ZEntityPropertyModificator::~ZEntityPropertyModificator() = default;

void ZEntityPropertyModificator::RegisterProperties()
{
    RegisterProperty("Damage", &Damage);
    RegisterProperty("Radius", &Radius);
    RegisterProperty("RotationSpeed", &RotationSpeed);
    RegisterProperty("FireRate", &FireRate);
    RegisterProperty("Accuracy", &Accuracy);
    RegisterProperty("ViewingRange", &ViewingRange);
    RegisterProperty("MaxSpeed", &MaxSpeed);
    RegisterProperty("Acceleration", &Acceleration);
    RegisterProperty("DeAcceleration", &DeAcceleration);
    RegisterProperty("HitPoints", &HitPoints);
    RegisterProperty("Armor", &Armor);
    RegisterProperty("Defense", &Defense);
    RegisterProperty("HealSpeed", &HealSpeed);
    RegisterProperty("Range", &Range);
    RegisterProperty("Type", &Type);
    RegisterProperty("FireOrigin", &FireOrigin);
}

// Covers just the fields declared in this class; both callers handle the ZObject part first.
void ZEntityPropertyModificator::CopyFields(const ZEntityPropertyModificator& other)
{
    Type = other.Type;
    FireOrigin = other.FireOrigin;
    Damage = other.Damage;
    Radius = other.Radius;
    Range = other.Range;
    Accuracy = other.Accuracy;
    RotationSpeed = other.RotationSpeed;
    FireRate = other.FireRate;
    HitPoints = other.HitPoints;
    Armor = other.Armor;
    Defense = other.Defense;
    ViewingRange = other.ViewingRange;
    MaxSpeed = other.MaxSpeed;
    Acceleration = other.Acceleration;
    DeAcceleration = other.DeAcceleration;
    HealSpeed = other.HealSpeed;
}
