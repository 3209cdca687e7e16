#include "core/ZMatrix4.h"
#include "render/ZLight.h"

#include <gtest/gtest.h>

namespace {
void ExpectColour(const ZColorRGB& expected, const ZColorRGB& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
}

TEST(ZLightTest, ANewLightHasTheDefaults)
{
    ZLight light;
    EXPECT_EQ(ZVector3(0, 0, 0), light.GetPosition());
    EXPECT_EQ(ZVector3(0, 0, 1), light.GetDirection());
    EXPECT_EQ(1, light.GetType());
    ExpectColour(ZColorRGB(1, 1, 1), light.GetColor());
    ExpectColour(ZColorRGB(1, 1, 1), light.GetSpecular());
    ExpectColour(ZColorRGB(0, 0, 0), light.GetAmbient());
    EXPECT_EQ(0.0f, light.GetFalloff());
    EXPECT_EQ(1000.0f, light.GetRange());
    EXPECT_EQ(1.0f, light.GetAttenuationConstant());
    EXPECT_EQ(0.0f, light.GetAttenuationLinear());
    EXPECT_EQ(0.0f, light.GetAttenuationQuadratic());
    EXPECT_EQ(0.0f, light.GetTheta());
    EXPECT_EQ(0.0f, light.GetPhi());
    EXPECT_EQ(0xFFFFFFFFul, light.GetShadowMap());
    EXPECT_EQ(0ul, light.GetID());
    EXPECT_FALSE(light.HasCone());
    EXPECT_TRUE(light.ThrowsShadows());
    EXPECT_EQ(0ul, light.GetTexture());
}

TEST(ZLightTest, SettersStoreExactlyWhatTheyAreGiven)
{
    ZLight light;
    light.SetType(ZLIGHT_DIRECTIONAL);
    light.SetID(7);
    light.SetDirection(ZVector3(0, -4, 3)); // not normalised
    light.SetAmbient(ZColorRGB(0.1f, 0.2f, 0.3f));
    light.SetSpecular(ZColorRGB(2.0f, -1.0f, 0.5f)); // not clamped
    light.SetRange(-5.0f);
    light.SetFalloff(0.25f);
    light.SetAttenuationConstant(3.0f);
    light.SetAttenuationLinear(0.5f);
    light.SetAttenuationQuadratic(0.125f);
    light.SetCone(0.7f, 0.3f); // phi, then theta
    EXPECT_EQ(0, light.SetShadowMap(42));
    light.SetTexture(99);

    EXPECT_EQ(ZLIGHT_DIRECTIONAL, light.GetType());
    EXPECT_EQ(7ul, light.GetID());
    EXPECT_EQ(ZVector3(0, -4, 3), light.GetDirection());
    ExpectColour(ZColorRGB(0.1f, 0.2f, 0.3f), light.GetAmbient());
    ExpectColour(ZColorRGB(2.0f, -1.0f, 0.5f), light.GetSpecular());
    EXPECT_EQ(-5.0f, light.GetRange());
    EXPECT_EQ(0.25f, light.GetFalloff());
    EXPECT_EQ(3.0f, light.GetAttenuationConstant());
    EXPECT_EQ(0.5f, light.GetAttenuationLinear());
    EXPECT_EQ(0.125f, light.GetAttenuationQuadratic());
    EXPECT_EQ(0.7f, light.GetPhi());
    EXPECT_EQ(0.3f, light.GetTheta());
    EXPECT_FALSE(light.HasCone());
    EXPECT_EQ(42ul, light.GetShadowMap());
    EXPECT_EQ(0ul, light.GetTexture()); // the texture slot is never read back
    light.DisableTexture();
    EXPECT_EQ(0ul, light.GetTexture());
}

TEST(ZLightTest, ColourAndDiffuseAreOneField)
{
    ZLight light;
    light.SetColor(ZColorRGB(0.5f, 0.25f, 0.125f));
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
    source.SetAttenuationConstant(0.0f);
    source.SetAttenuationLinear(0.1f);
    source.SetAttenuationQuadratic(0.01f);
    source.SetCone(0.8f, 0.4f);
    source.SetShadowMap(5);
    source.SetID(3);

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
    EXPECT_EQ(&assigned, &(assigned = source));
    expectSame(assigned);
}
} // namespace
