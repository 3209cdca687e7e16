/*
 * Checks that a player keeps the units added to it, finds them by index, ID and name, passes
 * updates on to them and lets go of them at its end. AddObject takes over the reference a unit is
 * created with, so a test that needs a unit afterwards must hold one of its own.
 */
#include "support/UnitFakes.h"
#include "units/ZPlayer.h"

#include <gtest/gtest.h>

using unittest::EntityObjID;
using unittest::FakeEntity;

TEST(ZPlayer, KeepsItsUnitsAndFindsThem)
{
    ZPlayer* player = new ZPlayer();
    player->SetUniqueID(2);
    EXPECT_EQ(player->GetClassID(), 31u);
    EXPECT_TRUE(player->IsActive());

    auto* a = new FakeEntity(ENTID_HUMAN, EntityObjID(2, 5));
    auto* b = new FakeEntity(ENTID_TANK, EntityObjID(2, 6));
    auto* twin = new FakeEntity(ENTID_HUMAN, EntityObjID(2, 7));
    a->SetName("Alpha");
    b->SetName("Bravo");
    twin->SetName("Alpha");
    a->AddRef(); // the test keeps one reference to see the release
    player->AddObject(a);
    player->AddObject(b);
    player->AddObject(twin);
    ASSERT_EQ(player->GetObjectCount(), 3);
    EXPECT_EQ(player->GetObjectAt(1), b);
    EXPECT_EQ(player->GetObjectAt(3), nullptr);

    // Lookups by ID and by name hand out an extra reference, so each hit is released here;
    // GetObjectAt adds none.
    ZObject* found = player->GetObjectByID(EntityObjID(2, 6));
    EXPECT_EQ(found, b);
    found->Release();
    EXPECT_EQ(player->GetObjectByID(EntityObjID(3, 6)), nullptr); // another player's bits
    EXPECT_EQ(player->GetObjectByID(EntityObjID(2, 9)), nullptr);
    found = player->GetObjectByName("Alpha");
    EXPECT_EQ(found, a); // the first of two with that name
    found->Release();
    EXPECT_EQ(player->GetObjectByName("alpha"), nullptr); // case-sensitive

    player->RemoveObject(b); // not released: the caller takes it over
    player->RemoveObject(b); // not held: nothing happens
    EXPECT_EQ(player->GetObjectCount(), 2);
    b->Release();

    player->Update(0.5f, nullptr);
    player->Release(); // releases its objects
    // Zero shows that the player gave back exactly one of the two references.
    EXPECT_EQ(a->Release(), 0);
}

TEST(ZPlayer, UpdatesEveryUnit)
{
    ZPlayer* player = new ZPlayer();
    auto* unit = new FakeEntity(ENTID_HUMAN);
    unit->SetAlert(true);
    player->AddObject(unit);
    player->Update(0.25f, nullptr);
    EXPECT_FLOAT_EQ(unit->GetAlertTime(), 0.25f);
    // Empties the list but leaves the player alive, so it still needs its own Release.
    EXPECT_TRUE(player->ReleaseObjects());
    EXPECT_EQ(player->GetObjectCount(), 0);
    player->Release();
}
