// Entities: defaults and properties, modificators, visibility, the drawing state, creation by sub-type,
// clones and the sub-type list, and the weapons a unit holds.
#include "support/UnitFakes.h"
#include "units/ZEntityFactory.h"
#include "units/ZEntityPropertyModificator.h"
#include "units/ZGeneralEntity.h"
#include "units/ZHumanEntity.h"
#include "units/ZLandMine.h"
#include "units/ZMovableEntity.h"
#include "units/ZTankEntity.h"
#include "units/ZWeaponEntity.h"
#include "core/ZObjectProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {
// Releases the test's reference when the Ref goes out of scope, which also covers an early return
// from a failed ASSERT.
struct Releaser
{
    void operator()(ZObject* object) const { object->Release(); }
};
template <class T> using Ref = std::unique_ptr<T, Releaser>;
} // namespace

TEST(ZEntity, DefaultsAndProperties)
{
    Ref<ZEntity> entity(new ZEntity());
    EXPECT_EQ(entity->GetClassID(), 22u);
    // Flag 128 is set from construction on, and clearing the visibility leaves it in place, as a
    // later test checks.
    EXPECT_TRUE(entity->IsFlagSet(128));
    EXPECT_EQ(entity->GetHealth(), 100);
    EXPECT_EQ(entity->GetStrength(), 100u);
    EXPECT_EQ(entity->GetRasterization(), 2u);
    EXPECT_EQ(entity->GetGroupNumber(), -1);
    EXPECT_FALSE(entity->IsDead());
    EXPECT_NE(entity->GetBoundingVolume(), nullptr);
    EXPECT_EQ(entity->GetStateMachine(), nullptr);

    // The order counts as well as the names, since properties are fetched by index. One inserted
    // in the middle shifts all that follow it.
    const char* const names[] = {"Object name",   "Origin",       "Entities",  "Meshes",           "Effects",
                                 "Rasterization", "Health",       "Armor",     "DamageResistance", "Width",
                                 "Length",        "HitPoints",    "HealSpeed", "ViewingRange",     "Expirience",
                                 "Strength",      "Modificators", "UnitName",  "BulletPass",       "CanFall"};
    // Must hold before the loop, which uses each GetProperty result without a null check.
    ASSERT_EQ(entity->GetPropertiesCount(), static_cast<long>(std::size(names)));
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
        EXPECT_STREQ(entity->GetProperty(i)->GetName(), names[i]);

    // Properties are set from text and converted to the field's own type, so the getters below
    // return a float and a string.
    entity->SetProperty("Width", "2.5");
    entity->SetProperty("UnitName", "Rifleman");
    EXPECT_FLOAT_EQ(entity->GetWidth(), 2.5f);
    EXPECT_STREQ(entity->GetDescription(), "Rifleman");
    entity->SetHealth(150);
    EXPECT_EQ(entity->GetHealth(), 150); // stored unclamped
    entity->SetHealth(-5);
    EXPECT_EQ(entity->GetHealth(), -5);
}

// ApplyModificator looks through the list for the asked kind, takes the first match and copies
// only its non-zero values onto the entity.
TEST(ZEntity, FirstModificatorOfTheKindReplacesNonZeroValues)
{
    Ref<ZEntity> entity(new ZEntity());
    entity->SetProperty("ViewingRange", "20");
    entity->SetProperty("Armor", "7");
    auto* first = new ZEntityPropertyModificator();
    first->Type = ZEM_KNEEL;
    first->ViewingRange = 30.0f;
    // A second entry of the same kind with another value: if the search went on past the first
    // match, the range would end at 99.
    auto* second = new ZEntityPropertyModificator();
    second->Type = ZEM_KNEEL;
    second->ViewingRange = 99.0f;
    entity->GetModificators().push_back(first); // the entity holds one reference on each
    entity->GetModificators().push_back(second);

    entity->ApplyModificator(ZEM_STAND); // no modificator of that kind
    EXPECT_FLOAT_EQ(entity->GetViewingRangeRef(), 20.0f);
    entity->ApplyModificator(ZEM_KNEEL);
    EXPECT_FLOAT_EQ(entity->GetViewingRangeRef(), 30.0f);
    // Because zero means "leave alone", a modificator cannot set a value to zero; the Armor of 7
    // survives.
    EXPECT_EQ(entity->GetArmor(), 7u); // zero in the modificator: left as it was
}

// Visibility is kept as one bit per index, and clearing it also drops the flags 0x100 and 0x200
// while the other flags stay.
TEST(ZEntity, VisibilityBitsAndFlags)
{
    Ref<ZEntity> entity(new ZEntity());
    entity->SetUnitVisibility(3);
    // 35 mod 32 is 3, so this lands on the bit that is already set and bit 4 stays clear.
    entity->SetUnitVisibility(35); // mod 32
    EXPECT_TRUE(entity->GetUnitVisibility(3));
    EXPECT_FALSE(entity->GetUnitVisibility(4));
    entity->FlagEnable(0x300);
    entity->ClearUnitVisibility();
    EXPECT_FALSE(entity->GetUnitVisibility(3));
    EXPECT_FALSE(entity->IsFlagSet(0x100));
    EXPECT_FALSE(entity->IsFlagSet(0x200));
    EXPECT_TRUE(entity->IsFlagSet(128));
}

// The first second passes before the alert and is not counted; after it 0.5 + 0.25 = 0.75 adds up.
TEST(ZEntity, AlertTimeRunsWhileAlert)
{
    Ref<ZEntity> entity(new ZEntity());
    entity->Update(1.0f, static_cast<ZMatrix4*>(nullptr));
    EXPECT_FLOAT_EQ(entity->GetAlertTime(), 0.0f);
    entity->SetAlert(true);
    entity->Update(0.5f, static_cast<ZMatrix4*>(nullptr));
    entity->Update(0.25f, static_cast<ZMatrix4*>(nullptr));
    EXPECT_FLOAT_EQ(entity->GetAlertTime(), 0.75f);
}

// Render puts the damage look into static fields for the length of the draw. The rows pin three
// points: full health does not burn, health 50 burns at level 0.75 and health 0 at level 0.
TEST(ZEntity, RenderSetsTheBurnAndBlinkLookOfVisibleEntities)
{
    struct Case
    {
        ENTID kind;
        int health;
        bool seen;
        bool expectBurn;
        float expectLevel;
    };
    const Case cases[] = {
        {ENTID_ENTITY, 100, false, false, 0.0f}, // drawn, undamaged
        {ENTID_ENTITY, 0, false, true, 0.0f},    {ENTID_ENTITY, 50, false, true, 0.75f},
        {ENTID_HUMAN, 50, false, false, 0.0f}, // a unit the local player does not see is not drawn
        {ENTID_HUMAN, 50, true, true, 0.75f},
    };
    for (const Case& c : cases) {
        Ref<unittest::FakeEntity> entity(new unittest::FakeEntity(c.kind));
        entity->SetHealth(c.health);
        // Flag 0x100 marks the entity as seen. The plain entity rows are drawn without it, the
        // human ones only with it.
        if (c.seen)
            entity->FlagEnable(0x100);
        // These values stay if the probe is never reached, as for the unseen unit: no burn, which
        // is what that row expects. The -1 is not a level any row expects, so a missed probe
        // cannot pass for a real reading.
        bool burned = false;
        float level = -1.0f;
        // The look is reset after drawing, so read it from a child while the entity draws.
        struct Probe : ZEntity
        {
            bool* burned;
            float* level;
            // Stands in the place of drawing and copies the two statics at the moment when
            // children are drawn, after the parent has set them and before it resets them.
            long Render(ZRenderDevice*, ZMatrix4*) override
            {
                *burned = ZEntity::RenderBurned;
                *level = ZEntity::BurnLevel;
                return 0;
            }
        };
        auto* probe = new Probe();
        probe->burned = &burned;
        probe->level = &level;
        entity->AddChildren(probe);
        // The entity keeps its own reference from AddChildren, so the probe lives on until the
        // entity goes.
        probe->Release();
        entity->Render(nullptr, nullptr);
        EXPECT_EQ(burned, c.expectBurn) << c.kind << " " << c.health;
        // Without burning the level has no meaning, so it is compared only when a burn is
        // expected.
        if (c.expectBurn) {
            EXPECT_FLOAT_EQ(level, c.expectLevel);
        }
        EXPECT_FALSE(ZEntity::RenderBurned);
    }
}

TEST(ZEntity, SelectedEntityBlinksForHalfASecond)
{
    Ref<ZEntity> entity(new ZEntity());
    entity->FlagEnable(2);
    entity->Render(nullptr, nullptr);
    // Blink stays set after the draw, unlike the factor, which is back at 0 once the top-level
    // entity is done.
    EXPECT_TRUE(ZEntity::Blink);
    EXPECT_FLOAT_EQ(ZEntity::BlinkFactor, 0.0f); // reset after drawing a top-level entity
}

// A sub-type without a class of its own, here 5 and 200, still gives a plain ZEntity, and that
// entity keeps the number it was asked for.
TEST(ZEntityFactory, CreatesTheClassOfEachSubType)
{
    struct Case
    {
        ENTID subType;
        // Held by reference because type_info cannot be copied; the objects typeid refers to last
        // as long as the program.
        const std::type_info& type;
    };
    const Case cases[] = {
        {ENTID_ENTITY, typeid(ZEntity)},
        {ENTID_HUMAN, typeid(ZHumanEntity)},
        {ENTID_TANK, typeid(ZTankEntity)},
        {ENTID_GENERAL, typeid(ZGeneralEntity)},
        {ENTID_LANDMINE, typeid(ZLandMine)},
        {static_cast<ENTID>(5), typeid(ZEntity)},
        {static_cast<ENTID>(200), typeid(ZEntity)},
    };
    for (const Case& c : cases) {
        Ref<ZEntity> entity(CreateEntityByType(c.subType));
        ASSERT_NE(entity, nullptr);
        // typeid compares the exact class. A dynamic_cast would also accept a class derived from
        // the expected one.
        EXPECT_EQ(typeid(*entity), c.type) << c.subType;
        EXPECT_EQ(entity->GetEntityID(), c.subType);
    }
}

// A clone takes over the class and the property values. With a name given it is called that; with
// null it gets the description's name, "_EID" and a six-digit number.
TEST(ZEntityFactory, ClonesTakeValuesAndGeneratedNames)
{
    EXPECT_EQ(CloneEntity(nullptr, nullptr), nullptr);
    Ref<ZEntity> rifleman(CreateEntityByType(ENTID_HUMAN));
    rifleman->SetName("Rifleman");
    rifleman->SetIsDescription(1);
    // The description is its own description here, and clones inherit that pointer. This is why a
    // clone of a clone still leads back to the rifleman.
    rifleman->SetDescription(rifleman.get());
    rifleman->SetProperty("Armor", "12");

    Ref<ZEntity> named(CloneEntity(rifleman.get(), "Alpha"));
    EXPECT_STREQ(named->GetName(), "Alpha");
    EXPECT_EQ(typeid(*named), typeid(ZHumanEntity));
    EXPECT_EQ(named->GetArmor(), 12u);

    Ref<ZEntity> first(CloneEntity(rifleman.get(), nullptr));
    Ref<ZEntity> second(CloneEntity(first.get(), nullptr)); // named after the description, not the clone
    const std::string a = first->GetName();
    const std::string b = second->GetName();
    // Checked first because the number is read from position 12, the length of "Rifleman_EID";
    // stoi throws when no digits are found there.
    ASSERT_EQ(a.rfind("Rifleman_EID", 0), 0u) << a;
    ASSERT_EQ(b.rfind("Rifleman_EID", 0), 0u) << b;
    EXPECT_EQ(a.size(), std::string("Rifleman_EID000001").size());
    // Only the step between the two numbers is compared, since the absolute value depends on how
    // many names were generated before.
    EXPECT_EQ(std::stoi(b.substr(12)), std::stoi(a.substr(12)) + 1);
    EXPECT_EQ(first->GetDescriptionPtr(), rifleman.get());
}

TEST(ZEntityFactory, SubTypeListHasSeventeenEntries)
{
    // A marker value: after the two refused indices below it must still be there, so a failed call
    // does not write to its output.
    int subType = -7;
    char* name = nullptr;
    ASSERT_TRUE(GetEntityTypeInfo(0, &subType, &name));
    EXPECT_EQ(subType, 0);
    EXPECT_STREQ(name, "Entity");
    // The list index is not the sub-type: index 1 holds sub-type 3 and index 16 holds 139.
    ASSERT_TRUE(GetEntityTypeInfo(1, &subType, &name));
    EXPECT_EQ(subType, 3);
    EXPECT_STREQ(name, "Tank entity");
    ASSERT_TRUE(GetEntityTypeInfo(16, &subType, &name));
    EXPECT_EQ(subType, 139);
    EXPECT_STREQ(name, "Animated entity");
    subType = -7;
    EXPECT_FALSE(GetEntityTypeInfo(17, &subType, &name));
    EXPECT_FALSE(GetEntityTypeInfo(-1, &subType, &name));
    EXPECT_EQ(subType, -7);
}

TEST(ZMovableEntity, WeaponsRegisterWithTheirUnitAndAnswerForIt)
{
    // The cast relies on the factory building a ZTankEntity for this sub-type, which is a
    // ZMovableEntity.
    Ref<ZMovableEntity> unit(static_cast<ZMovableEntity*>(CreateEntityByType(ENTID_TANK)));
    EXPECT_FLOAT_EQ(unit->GetDamage(), 0.0f);
    // With no weapons the range reads 10000 to 0, the smallest value above the largest. Callers
    // can meet this reversed pair and must not take it for a real range.
    EXPECT_FLOAT_EQ(unit->GetMinMaxWeaponRange().x, 10000.0f);
    EXPECT_FLOAT_EQ(unit->GetMinMaxWeaponRange().y, 0.0f);

    ZEntity* turret = CreateEntityByType(ENTID_DOME);
    ZEntity* cannon = CreateEntityByType(ENTID_CANNON);
    ZEntity* gun = CreateEntityByType(ENTID_GUN);
    cannon->SetProperty("Damage", "300");
    cannon->SetProperty("Range", "5 80 0");
    cannon->SetProperty("Ammunition", "12");
    gun->SetProperty("Damage", "20");
    gun->SetProperty("Range", "2 40 0");
    // The cannon joins the turret before the turret has a unit, so it can be registered only
    // later, when the unit adopts the turret.
    turret->AddChildren(cannon); // a weapon on a turret registers with the unit that adopts the turret
    unit->AddChildren(turret);
    unit->AddChildren(gun);
    // The parents hold their own references now. The raw pointers stay usable below for as long as
    // the unit lives.
    cannon->Release();
    turret->Release();
    gun->Release();

    ASSERT_EQ(unit->GetWeaponsCount(), 2);
    // The cannon comes first because the turret was added before the gun. An index past the end
    // gives null.
    EXPECT_EQ(unit->GetWeapon(0), cannon);
    EXPECT_EQ(unit->GetWeapon(2), nullptr);
    EXPECT_EQ(static_cast<ZWeaponEntity*>(cannon)->GetAmmunition(), 12); // magazine filled
    // The unit's damage is that of its strongest weapon, 300, not the sum of 320.
    EXPECT_FLOAT_EQ(unit->GetDamage(), 300.0f);
    // The two ends are taken separately over all weapons: the smaller of 5 and 2, and the larger
    // of 80 and 40. The result of 2 to 80 belongs to neither weapon alone.
    EXPECT_FLOAT_EQ(unit->GetMinMaxWeaponRange().x, 2.0f);
    EXPECT_FLOAT_EQ(unit->GetMinMaxWeaponRange().y, 80.0f);
    EXPECT_FALSE(unit->IsRocketLaunched());
}

TEST(ZMovableEntity, ModesCommandsAndDefaults)
{
    Ref<ZMovableEntity> unit(static_cast<ZMovableEntity*>(CreateEntityByType(ENTID_HUMAN)));
    EXPECT_EQ(unit->GetFireMode(), 4u);
    EXPECT_EQ(unit->GetMovingMode(), 16u);
    EXPECT_FLOAT_EQ(unit->GetMaxSpeed(), 10.0f);
    ASSERT_NE(unit->GetStateMachine(), nullptr);
    unit->SetFireMode(ZFM_HOLDFIRE);
    unit->SetMovingMode(ZMM_STRICT);
    EXPECT_EQ(unit->GetFireMode(), 1u);
    EXPECT_EQ(unit->GetMovingMode(), 8u);

    unit->SetProperty("AvailableCommands", "4101"); // move, attack, deploy
    // 4101 is 4096 + 4 + 1. The deploy bit, 4096, is left out of the answer, which leaves 5.
    EXPECT_EQ(unit->GetCommands(), 5u);             // no passengers: no deploy
    // The argument is a mask, so several commands can be asked about in one call.
    EXPECT_TRUE(unit->SupportCommand(static_cast<ZUNITCOMMANDS>(ZUC_MOVE | ZUC_ATTACK)));
    EXPECT_FALSE(unit->SupportCommand(ZUC_GUARD));
    EXPECT_TRUE(unit->ProcessCommand(ZUC_STAND));
    EXPECT_FALSE(unit->IsDisabled());
}
