#include "core/ZSingleton.h"

#include <gtest/gtest.h>

namespace {
struct Counted : ZSingleton<Counted>
{
    static inline int s_live = 0;
    Counted() { ++s_live; }
    virtual ~Counted() { --s_live; }
    static Counted* Current() { return Instance; }
};
} // namespace

template <> Counted* ZSingleton<Counted>::Instance = nullptr;

TEST(ZSingleton, CreatesOnFirstUseAndAgainAfterDelete)
{
    EXPECT_EQ(Counted::Current(), nullptr);
    Counted& first = Counted::GetInstance();
    EXPECT_EQ(&first, Counted::GetInstancePtr());
    EXPECT_EQ(&first, Counted::Initiate());
    EXPECT_EQ(Counted::s_live, 1);

    Counted::DeleteInstance();
    EXPECT_EQ(Counted::Current(), nullptr);
    EXPECT_EQ(Counted::s_live, 0);
    Counted::DeleteInstance(); // no instance: nothing happens
    EXPECT_EQ(Counted::s_live, 0);

    EXPECT_NE(Counted::GetInstancePtr(), nullptr);
    EXPECT_EQ(Counted::s_live, 1);
    Counted::DeleteInstance();
}

TEST(ZSingleton, DeletingDirectlyClearsTheInstance)
{
    Counted* instance = Counted::GetInstancePtr();
    delete instance;
    EXPECT_EQ(Counted::Current(), nullptr);
    EXPECT_EQ(Counted::s_live, 0);
    Counted::GetInstance();
    EXPECT_EQ(Counted::s_live, 1);
    Counted::DeleteInstance();
}
