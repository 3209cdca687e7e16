#include "core/ZMessagePacket.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"

#include <gtest/gtest.h>

TEST(ZLandMineManager, PlacesMinesOfTheTwoTypes)
{
    ZLandMineManager& manager = ZLandMineManager::GetInstance();
    manager.AddMine(ZLMT_ANTIPERSONNEL, 10.7f, 20.2f);
    manager.AddMine(ZLMT_ANTIVEHICLE, 30.0f, 40.0f);
    EXPECT_EQ(manager.AddMine(static_cast<ZLANDMINETYPE>(2), 1.0f, 1.0f), 0u); // refused
    ASSERT_EQ(manager.GetMineCount(), 2u);

    auto* first = static_cast<ZLandMine*>(manager.GetMineIndexed(0));
    auto* second = static_cast<ZLandMine*>(manager.GetMineIndexed(1));
    EXPECT_EQ(first->GetEntityID(), ENTID_LANDMINE);
    EXPECT_EQ(first->GetTileX(), 10);
    EXPECT_EQ(first->GetTileZ(), 20);
    EXPECT_FLOAT_EQ(first->GetDamage(), 1000.0f);
    EXPECT_FLOAT_EQ(second->GetDamage(), 3000.0f);
    EXPECT_FLOAT_EQ(second->GetRadius(), 20.0f);
    EXPECT_EQ(first->GetObjID() >> 12, 0u); // numbered in the order of AddMine
    EXPECT_EQ(second->GetObjID() >> 12, 1u);
    EXPECT_EQ(manager.GetMine(second->GetObjID()), second);
    EXPECT_EQ(manager.GetMine(12345), nullptr);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_FALSE(first->IsRemoved());
    ZMessagePacket packet;
    packet.Message.Type = ZUM_HIT;
    EXPECT_TRUE(first->HandleMessage(&packet));
    EXPECT_FALSE(first->IsRemoved());
    packet.Message.Type = ZUM_TARGETDESTROYED;
    EXPECT_FALSE(first->HandleMessage(&packet));
    EXPECT_TRUE(first->IsRemoved());

    manager.ClearAll();
    EXPECT_EQ(manager.GetMineCount(), 0u);
    ZLandMineManager::DeleteInstance();
}
