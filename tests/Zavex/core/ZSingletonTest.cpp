/*
 * Checks the life cycle of a singleton base: creation on first use, deletion through the class or
 * directly, and creation again afterwards. The tests share one static pointer and one live count,
 * so each ends by deleting its instance to give the next a clean start.
 */
#include "core/ZSingleton.h"

#include <gtest/gtest.h>

namespace {
struct Counted : ZSingleton<Counted>
{
    static inline int s_live = 0;
    Counted() { ++s_live; }
    virtual ~Counted() { --s_live; }
    // Reads the pointer inherited from the base without creating an instance, which GetInstance
    // would do.
    static Counted* Current() { return Instance; }
};
} // namespace

// Stands outside the unnamed namespace because a specialisation must be in a namespace that
// encloses its template.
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
    // Destruction itself resets the pointer, so the next GetInstance makes a new object instead of
    // returning a dead one.
    delete instance;
    EXPECT_EQ(Counted::Current(), nullptr);
    EXPECT_EQ(Counted::s_live, 0);
    Counted::GetInstance();
    EXPECT_EQ(Counted::s_live, 1);
    Counted::DeleteInstance();
}

// FindInstance only looks: it hands back whatever instance the steps before it left (or null) and never makes one.
TEST(ZSingleton, FindInstanceNeverCreates)
{
    enum class Step
    {
        None,
        Create,
        CreateThenDelete,
        CreateThenDestroy,
        DeleteTwiceThenCreate
    };
    struct Case
    {
        const char* name;
        Step step;
        bool expectFound;
    };
    const Case cases[] = {
        {"never made", Step::None, false},
        {"made by GetInstance", Step::Create, true},
        {"removed by DeleteInstance", Step::CreateThenDelete, false},
        {"destroyed directly", Step::CreateThenDestroy, false},
        {"made again after a delete", Step::DeleteTwiceThenCreate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays null for the steps that must leave no instance, so one comparison serves both
        // outcomes.
        Counted* made = nullptr;
        switch (c.step) {
        case Step::None:
            break;
        case Step::Create:
            made = &Counted::GetInstance();
            break;
        case Step::CreateThenDelete:
            Counted::GetInstance();
            Counted::DeleteInstance();
            break;
        case Step::CreateThenDestroy:
            delete Counted::GetInstancePtr();
            break;
        case Step::DeleteTwiceThenCreate:
            Counted::GetInstance();
            Counted::DeleteInstance();
            Counted::DeleteInstance();
            made = Counted::GetInstancePtr();
            break;
        }
        const int live = Counted::s_live;
        // Looks twice, since an instance created by the first look would show up in the second.
        for (int look = 0; look < 2; ++look) {
            Counted* found = Counted::FindInstance();
            EXPECT_EQ(found, made);
            EXPECT_EQ(found != nullptr, c.expectFound);
            EXPECT_EQ(Counted::s_live, live); // looking made nothing
            EXPECT_EQ(Counted::Current(), found);
        }
        // Also runs when nothing exists, which is harmless, and resets the state for the next
        // case.
        Counted::DeleteInstance();
        EXPECT_EQ(Counted::s_live, 0);
    }
}
