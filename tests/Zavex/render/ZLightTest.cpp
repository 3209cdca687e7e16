/*
 * Checks a light's setters, getters, copy and assignment against values written out by hand.
 * Fields turns what a light reports into one row of numbers, so a test can compare the whole light
 * at once and notice a change in a value it did not mean to touch. The table test edits a copy of
 * the default row for each setter. The other tests look at what a row cannot show: two names for
 * one colour, the position seen through the node, and copies of a fully set light.
 */
#include "core/ZMatrix4.h"
#include "render/ZLight.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
void ExpectColour(const ZColorRGB& expected, const ZColorRGB& actual)
{
    // Exact comparison is right here, because the setters store the floats they are given and do
    // no arithmetic on them.
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
}

// Every value a light reports, in one row: position 0-2, direction 3-5, type 6, colour 7-9, specular 10-12,
// ambient 13-15, falloff 16, range 17, attenuation 18-20 (constant, linear, quadratic), phi 21, theta 22,
// shadow map 23, id 24, texture 25.
std::vector<double> Fields(ZLight& l)
{
    const ZVector3 p = l.GetPosition();
    const ZVector3 d = l.GetDirection();
    const ZColorRGB c = l.GetColor();
    const ZColorRGB s = l.GetSpecular();
    const ZColorRGB a = l.GetAmbient();
    return {p.x,
            p.y,
            p.z,
            d.x,
            d.y,
            d.z,
            static_cast<double>(l.GetType()),
            c.r,
            c.g,
            c.b,
            s.r,
            s.g,
            s.b,
            a.r,
            a.g,
            a.b,
            l.GetFalloff(),
            l.GetRange(),
            l.GetAttenuationConstant(),
            l.GetAttenuationLinear(),
            l.GetAttenuationQuadratic(),
            l.GetPhi(),
            l.GetTheta(),
            static_cast<double>(l.GetShadowMap()),
            static_cast<double>(l.GetID()),
            static_cast<double>(l.GetTexture())};
}

// The row of a new light: direction (0, 0, 1), type 1, colour and specular white, ambient black,
// range 1000, constant attenuation 1. The shadow map starts at 0xFFFFFFFF, which a double holds
// exactly, as it does every 32-bit integer, so the cast loses nothing.
const std::vector<double> Defaults = {
    0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1000, 1, 0, 0, 0, 0, static_cast<double>(0xFFFFFFFFul), 0, 0};

// Each setter on a new light changes its own values, stored as given (neither normalised nor clamped), and
// no other: a setter writing a neighbour's field, or the cone's angles swapped, shows here.
TEST(ZLightTest, EachSetterChangesItsOwnValuesOnly)
{
    struct Case
    {
        const char* name;
        void (*set)(ZLight&);
        // Pairs of an index into the Fields row and the value expected there; an empty list means
        // the setter leaves the whole row at its defaults.
        std::vector<std::pair<int, double>> changed;
    };
    // The fractions are sums of powers of two, such as 0.125 and 0.75, so a float widened to
    // double equals the double written in the table. A value like 0.1 would differ after the
    // widening and fail the exact comparison.
    const Case cases[] = {
        {"position", [](ZLight& l) { l.SetPosition(ZVector3(1, 2, 3)); }, {{0, 1}, {1, 2}, {2, 3}}},
        {"direction", [](ZLight& l) { l.SetDirection(ZVector3(0, -4, 3)); }, {{3, 0}, {4, -4}, {5, 3}}},
        {"type", [](ZLight& l) { l.SetType(ZLIGHT_DIRECTIONAL); }, {{6, ZLIGHT_DIRECTIONAL}}},
        {"colour", [](ZLight& l) { l.SetColor(ZColorRGB(0.5f, 0.25f, 0.125f)); }, {{7, 0.5}, {8, 0.25}, {9, 0.125}}},
        {"diffuse", [](ZLight& l) { l.SetDiffuse(ZColorRGB(0.5f, 0.25f, 0.125f)); }, {{7, 0.5}, {8, 0.25}, {9, 0.125}}},
        {"specular", [](ZLight& l) { l.SetSpecular(ZColorRGB(2.0f, -1.0f, 0.5f)); }, {{10, 2}, {11, -1}, {12, 0.5}}},
        {"ambient",
         [](ZLight& l) { l.SetAmbient(ZColorRGB(0.5f, 0.25f, 0.125f)); },
         {{13, 0.5}, {14, 0.25}, {15, 0.125}}},
        {"falloff", [](ZLight& l) { l.SetFalloff(0.25f); }, {{16, 0.25}}},
        {"range", [](ZLight& l) { l.SetRange(-5.0f); }, {{17, -5}}},
        {"constant", [](ZLight& l) { l.SetAttenuationConstant(3.0f); }, {{18, 3}}},
        {"linear", [](ZLight& l) { l.SetAttenuationLinear(0.5f); }, {{19, 0.5}}},
        {"quadratic", [](ZLight& l) { l.SetAttenuationQuadratic(0.125f); }, {{20, 0.125}}},
        {"cone: phi, then theta", [](ZLight& l) { l.SetCone(0.75f, 0.25f); }, {{21, 0.75}, {22, 0.25}}},
        {"shadow map", [](ZLight& l) { l.SetShadowMap(42); }, {{23, 42}}},
        {"id", [](ZLight& l) { l.SetID(7); }, {{24, 7}}},
        {"texture (never read back)", [](ZLight& l) { l.SetTexture(99); }, {}},
    };
    ZLight fresh;
    EXPECT_EQ(Fields(fresh), Defaults);
    EXPECT_FALSE(fresh.HasCone());
    EXPECT_TRUE(fresh.ThrowsShadows());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZLight light;
        c.set(light);
        // For the cone case this ends as the default row with 0.75 at index 21 and 0.25 at index
        // 22; the other 24 values must still match.
        std::vector<double> expected = Defaults;
        for (const auto& [index, value] : c.changed)
            expected[index] = value;
        EXPECT_EQ(Fields(light), expected);
        EXPECT_FALSE(light.HasCone());
    }
}

TEST(ZLightTest, ColourAndDiffuseAreOneField)
{
    ZLight light;
    light.SetColor(ZColorRGB(0.5f, 0.25f, 0.125f));
    // Written through one name and read through the other, in both directions, so two separate
    // fields could not pass.
    ExpectColour(ZColorRGB(0.5f, 0.25f, 0.125f), light.GetDiffuse());
    light.SetDiffuse(ZColorRGB(0.9f, 0.8f, 0.7f));
    ExpectColour(ZColorRGB(0.9f, 0.8f, 0.7f), light.GetColor());
}

TEST(ZLightTest, PositionIsTheLightsOwnAndLeavesTheTransformation)
{
    ZLight light;
    ZNode& node = light; // through the node's slots
    node.SetPosition(ZVector3(3, 4, 5));
    EXPECT_EQ(ZVector3(3, 4, 5), node.GetPosition());
    EXPECT_EQ(ZVector3(3, 4, 5), light.GetPosition());
    const ZMatrix4& transformation = light.GetTransformationM();
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so this asks for the identity: a
    // position written into the matrix would show as 3, 4 and 5 among the other elements.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, transformation[i]) << i;
}

TEST(ZLightTest, CopyAndAssignmentTakeEveryField)
{
    ZLight source;
    source.SetName("Lamp");
    source.SetPosition(ZVector3(1, 2, 3));
    source.SetDirection(ZVector3(0, -1, 0));
    source.SetType(ZLIGHT_SPOT);
    source.SetColor(ZColorRGB(0.5f, 0.5f, 0.0f));
    source.SetSpecular(ZColorRGB(0.0f, 0.5f, 0.5f));
    source.SetAmbient(ZColorRGB(0.2f, 0.2f, 0.2f));
    source.SetFalloff(1.5f);
    source.SetRange(60.0f);
    // Zero rather than the default 1, so a copy that skipped this field would show.
    source.SetAttenuationConstant(0.0f);
    source.SetAttenuationLinear(0.1f);
    source.SetAttenuationQuadratic(0.01f);
    source.SetCone(0.8f, 0.4f);
    source.SetShadowMap(5);
    source.SetID(3);

    // Compares getter by getter against the source, which is captured by reference and must stay
    // unchanged until both targets have been checked.
    const auto expectSame = [&source](ZLight& light) {
        EXPECT_EQ(source.GetPosition(), light.GetPosition());
        EXPECT_EQ(source.GetDirection(), light.GetDirection());
        EXPECT_EQ(source.GetType(), light.GetType());
        ExpectColour(source.GetColor(), light.GetColor());
        ExpectColour(source.GetSpecular(), light.GetSpecular());
        ExpectColour(source.GetAmbient(), light.GetAmbient());
        EXPECT_EQ(source.GetFalloff(), light.GetFalloff());
        EXPECT_EQ(source.GetRange(), light.GetRange());
        EXPECT_EQ(source.GetAttenuationConstant(), light.GetAttenuationConstant());
        EXPECT_EQ(source.GetAttenuationLinear(), light.GetAttenuationLinear());
        EXPECT_EQ(source.GetAttenuationQuadratic(), light.GetAttenuationQuadratic());
        EXPECT_EQ(source.GetPhi(), light.GetPhi());
        EXPECT_EQ(source.GetTheta(), light.GetTheta());
        EXPECT_EQ(source.GetShadowMap(), light.GetShadowMap());
        EXPECT_EQ(source.GetID(), light.GetID());
    };

    ZLight copy(source);
    expectSame(copy);
    EXPECT_STREQ("Lamp", copy.GetName()); // the node's copy came first

    ZLight assigned;
    // The inner parentheses run the assignment, and the address shows that it returns the assigned
    // light itself and not a copy.
    EXPECT_EQ(&assigned, &(assigned = source));
    expectSame(assigned);
}
} // namespace
