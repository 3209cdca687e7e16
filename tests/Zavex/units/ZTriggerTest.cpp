/*
 * Checks how trigger conditions are evaluated and how trigger objects describe themselves through
 * ids and named properties. The conditions are plain callbacks that count their calls in one
 * shared counter, so a test sees both the answer of a combined condition and how many operands
 * were asked. Objects come from new and are given back with Release, the combined condition before
 * its operands.
 */
#include "core/ZObjectProperty.h"
#include "units/ZTrigger.h"
#include "units/ZTriggerAction.h"
#include "units/ZTriggerFunction.h"
#include "units/ZTriggerGlyph.h"

#include <gtest/gtest.h>

namespace {
int g_evaluated = 0;
bool Yes(ZTriggerFunction*)
{
    ++g_evaluated;
    return true;
}
bool No(ZTriggerFunction*)
{
    ++g_evaluated;
    return false;
}
} // namespace

TEST(ZTriggerGlyph, EvaluatesWithShortCircuit)
{
    auto* yes = new ZTriggerFunction();
    auto* no = new ZTriggerFunction();
    yes->SetRoutine(&Yes);
    no->SetRoutine(&No);
    auto* glyph = new ZTriggerGlyph();

    struct Case
    {
        int32_t type;
        ZObject* left;
        ZObject* right;
        bool expected;
        int evaluations;
    };
    // With And a false left operand settles the answer, so {no, yes} costs one call; with Or a
    // true left one does. Types 0 and 3 are neither: they give false without asking an operand.
    const Case cases[] = {
        {ZTriggerGlyph::And, yes, yes, true, 2},
        {ZTriggerGlyph::And, no, yes, false, 1},
        {ZTriggerGlyph::Or, yes, no, true, 1},
        {ZTriggerGlyph::Or, no, yes, true, 2},
        {0, yes, yes, false, 0},
        {3, yes, yes, false, 0},
    };
    for (const Case& c : cases) {
        glyph->SetType(c.type);
        glyph->SetOperands(c.left, c.right);
        // Both callbacks add to the same counter, so without this the counts of earlier rows would
        // be included.
        g_evaluated = 0;
        EXPECT_EQ(glyph->Evaluate(), c.expected) << c.type;
        EXPECT_EQ(g_evaluated, c.evaluations) << c.type;
    }

    auto* plain = new ZTriggerFunction();
    EXPECT_FALSE(plain->Evaluate()); // no routine
    EXPECT_FALSE(ZTriggerGlyph::Evaluate(nullptr));
    plain->Release();
    glyph->Release();
    yes->Release();
    no->Release();
}

TEST(ZTrigger, ClassIdsPropertiesAndAssignment)
{
    auto* trigger = new ZTrigger();
    EXPECT_EQ(trigger->GetClassID(), 16u);
    ASSERT_EQ(trigger->GetPropertiesCount(), 5);
    EXPECT_STREQ(trigger->GetProperty(1)->GetName(), "Action");
    EXPECT_STREQ(trigger->GetProperty(4)->GetName(), "Enabled");
    // The value goes in as text; after the assignment the copy reads it as the number 3.
    trigger->SetProperty("Loop", "3");
    auto* copy = new ZTrigger();
    *copy = *trigger;
    EXPECT_EQ(copy->GetLoop(), 3);

    auto* action = new ZTriggerAction();
    EXPECT_EQ(action->GetClassID(), 27u);
    action->Execute(); // no routine: nothing
    auto* glyph = new ZTriggerGlyph();
    EXPECT_EQ(glyph->GetClassID(), 26u);
    EXPECT_STREQ(glyph->GetProperty(5)->GetName(), "RightFunction");

    glyph->Release();
    action->Release();
    copy->Release();
    trigger->Release();
}
