/*
 * Checks how a ZObject exposes its fields as named properties: values are set from text, wide
 * text, raw pointers or another property, then read back through the same routes and in the fields
 * themselves. A table drives one parameterized test over the plain kinds, and single tests cover
 * defaults, malformed text, missing names and mismatched kinds. The second half turns to
 * references and collections, where the owner's description flag decides between sharing an object
 * held by the fake manager and cloning it. Reference counts are read along the way to show who
 * holds what, so the owners' releases are part of what is tested.
 */
#include "core/ZCollectionProperty.h"
#include "core/ZColorRGB.h"
#include "core/ZColorRGBA.h"
#include "core/ZMatrix4.h"
#include "core/ZNode.h"
#include "core/ZObject.h"
#include "core/ZObjectProperty.h"
#include "core/ZPositionObject.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"
#include "support/FakeObjectManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// An object with one registered field of every plain kind, in this order.
struct AllKinds : ZObject
{
    int32_t i1 = 0;
    int32_t i2 = 0;
    float f = 0.0f;
    bool b = false;
    char text[64] = {};
    std::string str;
    ZVector3 v3;
    ZVector4 v4;
    ZMatrix4 m;
    ZColorRGB c3;
    ZColorRGBA c4;
    std::vector<ZObjectProperty*> changed;

    // The order here fixes the indices used in the Kinds table: "Object name" takes index 0, so
    // "Int" is 1 and "Fade" is 11. A field added in the middle shifts the rows after it.
    AllKinds()
    {
        RegisterProperty("Int", 1, &i1);
        RegisterProperty("Count", 2, &i2);
        RegisterProperty("Speed", 3, &f);
        RegisterProperty("Visible", 4, &b);
        // Registered as kind 5, but the property reports type 6, and 6 is also what CreateProperty
        // takes for a text property.
        RegisterProperty("Label", 5, text);
        RegisterProperty("Script", 7, &str);
        RegisterProperty("Offset", 8, &v3);
        RegisterProperty("Plane", 9, &v4);
        RegisterProperty("Frame", 11, &m);
        RegisterProperty("Tint", 12, &c3);
        RegisterProperty("Fade", 13, &c4);
    }
    // Keeps the property pointers in order of arrival, so a test can check both how many changes
    // were reported and for which property.
    void PropertyChanged(ZObjectProperty* property) override { changed.push_back(property); }
};

// Takes over the BSTR it is given: the text is converted first and the string freed afterwards, so
// a caller can pass a getter's result straight in and must not free it again.
std::string BstrText(BSTR text)
{
    std::string ansi = ZWideToAnsi(text);
    SysFreeString(text);
    return ansi;
}

// Owns a BSTR made from narrow text for the length of a scope. Copying is deleted because two
// destructors would otherwise free the same string.
struct Wide
{
    explicit Wide(const char* text)
        : bstr(ZAnsiToBstr(text))
    {}
    ~Wide() { SysFreeString(bstr); }
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
    BSTR bstr;
};

struct KindCase
{
    const char* name;
    int index; // registration order; "Object name" is index 0
    // The type the property gives back, which is not the registered kind for "Label" (5 in, 6
    // out). It is also handed to CreateProperty to build the matching owned property.
    ZTCLSID reported;
    const char* input;
    const char* text; // what the property writes after reading input
};

// Inputs are chosen to show the reading rules as well as plain values: "42abc" stops at the first
// character that is not a digit and gives 42, and "true" is written back as "T". A row's input
// must give a value other than the kind's default, because the test expects a fresh object to
// compare unequal before it is set.
const KindCase Kinds[] = {
    {"Int", 1, 1, "42abc", "42"},
    {"Count", 2, 2, "-17", "-17"},
    {"Speed", 3, 3, "2.5", "2.500000"},
    {"Visible", 4, 4, "true", "T"},
    {"Label", 5, 6, "hello world", "hello world"},
    {"Script", 6, 7, "a = \"x\"; b = 2", "a = \"x\"; b = 2"},
    {"Offset", 7, 8, "1 -2.5 0", "1.000000 -2.500000 0.000000"},
    {"Plane", 8, 9, "1 2 3 4", "1.000000 2.000000 3.000000 4.000000"},
    {"Frame", 9, 11, "1 2 3 4 5 6 7 8 9 10 11 12",
     "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 7.000000 8.000000 9.000000 10.000000 11.000000 "
     "12.000000"},
    {"Tint", 10, 12, "0.5 0.25 1", "0.500000 0.250000 1.000000"},
    {"Fade", 11, 13, "0.1 0.2 0.3 0.4", "0.100000 0.200000 0.300000 0.400000"},
};

class EveryKind : public testing::TestWithParam<KindCase>
{
};
} // namespace

TEST_P(EveryKind, ReadAndSetByNameIndexTextAndWideText)
{
    const KindCase& c = GetParam();
    AllKinds object;
    // Eleven registered fields plus "Object name".
    ASSERT_EQ(object.GetPropertiesCount(), 12);
    ZObjectProperty* property = object.GetProperty(c.name);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(object.GetProperty(c.index), property);
    EXPECT_EQ(property->GetPropertyType(), c.reported);
    EXPECT_STREQ(property->GetName(), c.name);

    // By name, as text; the holder reports the change.
    object.SetProperty(c.name, c.input);
    EXPECT_EQ(object.GetPropertyValueAsString(c.name), c.text);
    EXPECT_EQ(object.GetPropertyValueAsString(c.index), c.text);
    ASSERT_EQ(object.changed.size(), 1u);
    EXPECT_EQ(object.changed[0], property);
    // Compares addresses, not contents: lookup by name and by index must lead to the same storage.
    EXPECT_EQ(object.GetPropertyValue(c.name), object.GetPropertyValue(c.index));

    // By index, through the property itself.
    AllKinds byIndex;
    byIndex.GetProperty(c.index)->SetPropertyValueAsString(c.input);
    EXPECT_TRUE(byIndex.GetProperty(c.index)->IsEqual(*property));
    EXPECT_TRUE(byIndex.changed.empty()); // only the holder's setters report changes

    // The written text reads back to the same value.
    AllKinds roundTrip;
    roundTrip.SetProperty(c.name, c.text);
    EXPECT_TRUE(roundTrip.GetProperty(c.name)->IsEqual(*property));
    EXPECT_EQ(roundTrip.GetPropertyValueAsString(c.name), c.text);

    // Wide text: the name is converted for the lookup, the text both ways.
    Wide name(c.name);
    EXPECT_EQ(BstrText(object.GetPropertyValueAsBstr(name.bstr)), c.text);
    EXPECT_EQ(BstrText(object.GetPropertyValueAsBstr(c.index)), c.text);
    AllKinds wide;
    Wide text(c.input);
    wide.SetProperty(name.bstr, text.bstr);
    EXPECT_EQ(wide.GetPropertyValueAsString(c.name), c.text);
    EXPECT_EQ(wide.changed.size(), 1u);

    // Raw value, by name: copied from another object's value.
    AllKinds raw;
    // The fresh object has to differ first, or the equality after the copy would prove nothing.
    EXPECT_FALSE(raw.GetProperty(c.name)->IsEqual(*property));
    raw.SetProperty(c.name, object.GetPropertyValue(c.name));
    EXPECT_TRUE(raw.GetProperty(c.name)->IsEqual(*property));
    EXPECT_EQ(raw.GetPropertyValueAsString(c.index), c.text);

    // Assignment between properties of the same kind.
    AllKinds assigned;
    *assigned.GetProperty(c.name) = *property;
    EXPECT_EQ(assigned.GetPropertyValueAsString(c.name), c.text);

    // A property made by CreateProperty owns its value and behaves the same.
    ZObject plain;
    // Uses the reported type, not the registered one, so "Label" is created with 6. No field is
    // supplied, hence the property has to hold the value itself, yet it still compares equal to
    // one that points at a field.
    ZObjectProperty* created = plain.CreateProperty(c.name, c.reported);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->OwnsValue());
    plain.SetProperty(c.name, c.input);
    EXPECT_EQ(plain.GetPropertyValueAsString(c.name), c.text);
    EXPECT_TRUE(created->IsEqual(*property));
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Properties, EveryKind, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

// The typed registrations take the kind from the field's type: each gives the kind, and points at the field,
// that AllKinds' numbered registration of the same field has (kind 2 keeps the numbered form). An unsigned
// integer goes with kind 1 as a signed one does.
TEST(Properties, TypedRegistrationTakesTheKindFromTheField)
{
    AllKinds numbered;
    ZObject typed;
    // The typed object registers the fields of the numbered one, so both describe the same
    // storage. That is what lets the loop below compare value pointers directly.
    typed.RegisterProperty("Int", &numbered.i1);
    typed.RegisterProperty("Speed", &numbered.f);
    typed.RegisterProperty("Visible", &numbered.b);
    typed.RegisterProperty("Label", numbered.text);
    typed.RegisterProperty("Script", &numbered.str);
    typed.RegisterProperty("Offset", &numbered.v3);
    typed.RegisterProperty("Plane", &numbered.v4);
    typed.RegisterProperty("Frame", &numbered.m);
    typed.RegisterProperty("Tint", &numbered.c3);
    typed.RegisterProperty("Fade", &numbered.c4);
    // One less than AllKinds has, since "Count" is not registered here.
    ASSERT_EQ(typed.GetPropertiesCount(), 11); // "Object name" first
    for (int i = 1; i < 11; ++i) {
        ZObjectProperty* property = typed.GetProperty(i);
        // The twin is found by name because the indices differ once "Count" is left out: index 2
        // is "Speed" here but "Count" in the numbered object.
        ZObjectProperty* twin = numbered.GetProperty(property->GetName());
        ASSERT_NE(twin, nullptr) << property->GetName();
        EXPECT_EQ(property->GetPropertyType(), twin->GetPropertyType()) << property->GetName();
        EXPECT_EQ(property->GetPropertyValue(), twin->GetPropertyValue()) << property->GetName();
    }
    uint32_t count = 0;
    ZObjectProperty* unsignedInt = typed.RegisterProperty("Unsigned", &count);
    EXPECT_EQ(unsignedInt->GetPropertyType(), numbered.GetProperty("Int")->GetPropertyType());
    typed.SetProperty("Unsigned", "7");
    // The text was written through the registered address into the local variable.
    EXPECT_EQ(count, 7u);
}

TEST(Properties, FieldsSeeTheValuesSetAsText)
{
    AllKinds o;
    o.SetProperty("Int", "42");
    o.SetProperty("Speed", "-0.75");
    // A lower-case "t" is enough for true; the written form is "T".
    o.SetProperty("Visible", "t");
    o.SetProperty("Offset", "1 2 3");
    o.SetProperty("Fade", "0.5 0.5 0.5 0.25");
    EXPECT_EQ(o.i1, 42);
    EXPECT_FLOAT_EQ(o.f, -0.75f);
    EXPECT_TRUE(o.b);
    EXPECT_EQ(o.v3, ZVector3(1, 2, 3));
    EXPECT_EQ(o.c4, ZColorRGBA(0.5f, 0.5f, 0.5f, 0.25f));
    // The other direction: the field is assigned directly, with no setter involved, and the text
    // getter reads the new value from it.
    o.v4 = ZVector4(1, 2, 3, 4);
    EXPECT_EQ(o.GetPropertyValueAsString("Plane"), "1.000000 2.000000 3.000000 4.000000");
    o.SetProperty("Plane", "1.000000 2.000000 3.000000 4.000000");
    EXPECT_EQ(o.v4, ZVector4(1, 2, 3, 4));
}

TEST(Properties, TextReadingEdgeCases)
{
    struct Case
    {
        const char* name;
        const char* input;
        const char* text;
    };
    // Integers clamp to the 32-bit range, skip leading blanks and give 0 when no digits are found.
    // Floats are written with six decimals, so 0.1234567 comes back as 0.123457. For a bool, "1"
    // reads as false. Components missing from the text take the kind's default: 0 for vectors, 1
    // for colors and the identity for the matrix, so "2 0 0" sets elements 0 to 2 and leaves 1 at
    // elements 5 and 10.
    const Case cases[] = {
        {"Int", "not a number", "0"},
        {"Int", "99999999999", "2147483647"},
        {"Int", "-99999999999", "-2147483648"},
        {"Count", "  12 apples", "12"},
        {"Speed", "x", "0.000000"},
        {"Speed", "0.1234567", "0.123457"},
        {"Visible", "T", "T"},
        {"Visible", "1", "F"},
        {"Visible", "false", "F"},
        {"Offset", "7 8", "7.000000 8.000000 0.000000"},
        {"Offset", "4\t5    6", "4.000000 5.000000 6.000000"},
        {"Plane", "9", "9.000000 0.000000 0.000000 0.000000"},
        {"Tint", "0.5", "0.500000 1.000000 1.000000"},
        {"Fade", "0 0", "0.000000 0.000000 1.000000 1.000000"},
        {"Frame", "2 0 0",
         "2.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
         "0.000000 1.000000 0.000000"},
    };
    for (const Case& c : cases) {
        AllKinds o;
        o.v3 = ZVector3(1, 2, 3); // the text starts from the kind's default, not from the old value
        // Black makes the default visible: "0.5" must give 0.5 1 1, where keeping the old value
        // would give 0.5 0 0.
        o.c3 = ZColorRGB(0, 0, 0);
        o.SetProperty(c.name, c.input);
        EXPECT_EQ(o.GetPropertyValueAsString(c.name), c.text) << c.name << " <- " << c.input;
    }
}

TEST(Properties, EmptyTextChangesNothing)
{
    AllKinds o;
    o.SetProperty("Int", "5");
    o.SetProperty("Visible", "T");
    o.SetProperty("Label", "keep");
    // The three setters above each reported a change; they are dropped so that the final check
    // sees just the loop's calls.
    o.changed.clear();
    for (const char* name : {"Int", "Visible", "Label", "Offset"}) {
        o.SetProperty(name, "");
        // The cast selects the text overload, since a bare nullptr would also fit the one taking a
        // raw value.
        o.SetProperty(name, static_cast<const char*>(nullptr));
    }
    EXPECT_EQ(o.i1, 5);
    EXPECT_TRUE(o.b);
    EXPECT_STREQ(o.text, "keep");
    EXPECT_TRUE(o.changed.empty());
}

TEST(Properties, MatrixTextKeepsElementsZeroToElevenAndResetsTheRest)
{
    AllKinds source;
    source.m.SetRotateZ(0.5f);
    source.m.SetOnlyTranslation(7, 8, 9);
    const std::string text = source.GetPropertyValueAsString("Frame");

    AllKinds target;
    target.m.SetOnlyTranslation(1, 2, 3);
    // Element 15 starts away from its identity value, so the 1 expected at the end shows a reset
    // and not a leftover.
    target.m[15] = 4.0f;
    target.SetProperty("Frame", text.c_str());
    // The text has six decimals, which can be off by 0.0000005 per element, hence the tolerance of
    // 1e-6 and not an exact comparison.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(target.m[i], source.m[i], 1e-6f) << i;
    EXPECT_EQ(target.m[12], 0.0f);
    EXPECT_EQ(target.m[13], 0.0f);
    EXPECT_EQ(target.m[14], 0.0f);
    EXPECT_EQ(target.m[15], 1.0f);
}

TEST(Properties, TextBufferIsCutTo63Characters)
{
    AllKinds o;
    // Longer than the 64-byte field: 63 characters are kept and the last byte, index 63, holds the
    // terminator.
    const std::string longText(100, 'x');
    o.SetProperty("Label", longText.c_str());
    EXPECT_EQ(o.GetPropertyValueAsString("Label"), std::string(63, 'x'));
    EXPECT_EQ(o.text[63], 0);
    o.SetProperty("Script", longText.c_str()); // a string object takes the whole text
    EXPECT_EQ(o.str, longText);
}

TEST(Properties, CreatePropertyDefaultsAndExistingNames)
{
    ZObject o;
    const long base = o.GetPropertiesCount();
    struct Case
    {
        const char* name;
        ZTCLSID type;
        const char* text;
    };
    // Text expected from a property nobody has set. Type 6 is the text buffer, and 17 is a
    // reference, which reads as empty text while it refers to nothing.
    const Case defaults[] = {
        {"i", 1, "0"},
        {"f", 3, "0.000000"},
        {"b", 4, "F"},
        {"t", 6, ""},
        {"s", 7, ""},
        {"v", 8, "0.000000 0.000000 0.000000"},
        {"q", 9, "0.000000 0.000000 0.000000 0.000000"},
        {"m", 11,
         "1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 0.000000 "
         "1.000000 0.000000"},
        {"c", 12, "1.000000 1.000000 1.000000"},
        {"a", 13, "1.000000 1.000000 1.000000 1.000000"},
        {"ref", 17, ""},
    };
    for (const Case& c : defaults) {
        ZObjectProperty* p = o.CreateProperty(c.name, c.type);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetPropertyType(), c.type);
        EXPECT_EQ(o.GetPropertyValueAsString(c.name), c.text) << c.name;
    }
    // One new property for each of the eleven rows.
    EXPECT_EQ(o.GetPropertiesCount(), base + 11);

    // An existing name wins whatever the type; type 10 makes nothing.
    ZObjectProperty* existing = o.GetProperty("f");
    // Type 8 is ignored: the float property made in the loop is returned as it is, and the count
    // does not grow.
    EXPECT_EQ(o.CreateProperty("f", 8), existing);
    EXPECT_EQ(existing->GetPropertyType(), 3u);
    EXPECT_EQ(o.CreateProperty("none", 10), nullptr);
    EXPECT_EQ(o.RegisterProperty("none", 10, nullptr), nullptr);
    EXPECT_EQ(o.GetPropertiesCount(), base + 11);
}

TEST(Properties, MissingNamesAndIndicesGiveNothing)
{
    AllKinds o;
    const long count = o.GetPropertiesCount();
    EXPECT_EQ(o.GetProperty("int"), nullptr); // names match case-sensitively
    // Valid indices run from 0 to count - 1, so the count itself is already out of range.
    EXPECT_EQ(o.GetProperty(static_cast<int>(count)), nullptr);
    EXPECT_EQ(o.GetProperty(-1), nullptr);
    EXPECT_EQ(o.GetPropertyValue("missing"), nullptr);
    EXPECT_EQ(o.GetPropertyValue(static_cast<int>(count)), nullptr);
    // A missing property and an empty value look alike through this getter. The raw value and BSTR
    // getters return null for a missing one.
    EXPECT_EQ(o.GetPropertyValueAsString("missing"), "");
    EXPECT_EQ(o.GetPropertyValueAsString(static_cast<int>(count)), "");
    Wide missing("missing");
    EXPECT_EQ(o.GetPropertyValueAsBstr(missing.bstr), nullptr);
    EXPECT_EQ(o.GetPropertyValueAsBstr(static_cast<int>(count)), nullptr);
    o.SetProperty("missing", "1");
    o.SetProperty(missing.bstr, missing.bstr);
    int32_t value = 3;
    // The pointer to an int selects the raw value overload, so all three setter forms are tried on
    // a missing name.
    o.SetProperty("missing", &value);
    EXPECT_TRUE(o.changed.empty());
    EXPECT_EQ(o.CollectionSize("Int"), 0); // not a collection
    EXPECT_EQ(o.CollectionSize("missing"), 0);
}

TEST(Properties, AssignmentAndComparisonNeedTheSameKind)
{
    AllKinds a;
    AllKinds b;
    // Far longer than the four bytes of a float, so a copy made without checking kinds would write
    // past the field.
    b.SetProperty("Label", "a long enough text to overrun a float");
    b.SetProperty("Speed", "1.5");
    // A text buffer given to a float property (and the other way round) changes nothing.
    *a.GetProperty("Speed") = *b.GetProperty("Label");
    *a.GetProperty("Int") = *b.GetProperty("Speed");
    EXPECT_EQ(a.f, 0.0f);
    EXPECT_EQ(a.i1, 0);
    // Both hold 0 in an int32_t, but their kinds are 1 and 2, and that alone makes them unequal.
    EXPECT_FALSE(a.GetProperty("Int")->IsEqual(*a.GetProperty("Count")));
    EXPECT_TRUE(a.GetProperty("Int")->IsEqual(*b.GetProperty("Int")));
    *a.GetProperty("Speed") = *b.GetProperty("Speed");
    EXPECT_EQ(a.f, 1.5f);
    // Exact float comparison.
    a.f = 1.5f + 1e-6f;
    EXPECT_FALSE(a.GetProperty("Speed")->IsEqual(*b.GetProperty("Speed")));
}

// ---- references and collections ----

namespace {
// Serves both as the class the manager creates and as the property type of a reference to it.
// Combined with the collection flag it gives 0x100 | 0x11 = 0x111.
constexpr ZTCLSID MaterialClassID = 17;

// A referenced class: one float property.
struct Material : ZObject
{
    float shine = 0.0f;
    Material() { RegisterProperty("Shine", 3, &shine); }
};

// An owner with one reference to a material and collections of materials and of position objects.
struct Owner : ZObject
{
    ZObject* material = nullptr;
    ZObjectArray materials;
    ZObjectArray path;
    int changes = 0;

    Owner()
    {
        SetClassID(40);
        RegisterProperty("Material", MaterialClassID, &material);
        RegisterProperty("Materials", ZTCLSID_COLLECTION | MaterialClassID, &materials);
        // 264 is 0x100 + 8, a collection of class 8, the class ID that position objects report.
        RegisterProperty("Path", 264, &path);
    }
    // Releases one reference per filled slot and per element. The count checks after an owner's
    // scope rely on this, so code that stores a pointer here must bring a reference with it.
    ~Owner() override
    {
        if (material)
            material->Release();
        for (ZObject* element : materials)
            element->Release();
        for (ZObject* element : path)
            element->Release();
    }
    void PropertyChanged(ZObjectProperty*) override { ++changes; }
};

// Provides a manager that creates Material objects, filled with three named ones. A test's rock
// pointer is borrowed: the reference belongs to the manager, so a count of 1 means nobody else
// holds it.
class References : public testing::Test
{
protected:
    References()
        : manager(MaterialClassID, [] { return new Material(); })
        , guard(manager)
    {
        rock = static_cast<Material*>(manager.Add("Rock"));
        rock->shine = 0.5f;
        manager.Add("Sand");
        manager.Add("Mud");
    }

    // Reads the count without changing it: Release returns what is left after undoing the AddRef,
    // so 1 goes to 2 and back to 1. The object must still be alive.
    static long Count(ZObject* object)
    {
        object->AddRef();
        return object->Release();
    }

    // Declared before the guard, which is built from it and is therefore destroyed first.
    FakeObjectManager manager;
    FarmGuard guard;
    Material* rock = nullptr;
};
} // namespace

TEST_F(References, KindsReportTheirTypes)
{
    Owner o;
    EXPECT_EQ(o.GetProperty("Material")->GetPropertyType(), MaterialClassID);
    EXPECT_EQ(o.GetProperty("Materials")->GetPropertyType(), 0x111u);
    EXPECT_EQ(o.GetProperty("Path")->GetPropertyType(), 264u);
    // Of the two collections, just the one of position objects is a ZCollectionProperty.
    // "Materials" has the collection flag but another class behind it.
    EXPECT_NE(dynamic_cast<ZCollectionProperty*>(o.GetProperty("Path")), nullptr);
    EXPECT_EQ(dynamic_cast<ZCollectionProperty*>(o.GetProperty("Materials")), nullptr);
    EXPECT_EQ(o.GetProperty("Material")->GetOwner(), &o);
    // An unset reference compares equal even to an empty collection, unlike the plain kinds, where
    // the kinds must match.
    EXPECT_TRUE(o.GetProperty("Material")->IsEqual(*o.GetProperty("Path")));
}

TEST_F(References, InstanceGetsAPrivateCloneFromText)
{
    Owner o;
    EXPECT_EQ(o.GetPropertyValueAsString("Material"), "");
    // Lower case on purpose: object names are found regardless of case, although property names
    // are not.
    o.SetProperty("Material", "rock");
    ASSERT_NE(o.material, nullptr);
    EXPECT_NE(o.material, rock);
    EXPECT_EQ(static_cast<Material*>(o.material)->shine, 0.5f);
    EXPECT_EQ(Count(o.material), 1);
    EXPECT_EQ(Count(rock), 1); // the farm's reference went back
    // The text is the clone's own name, read from the object, and not the name that was passed in.
    EXPECT_EQ(o.GetPropertyValueAsString("Material"), o.material->GetName());
    EXPECT_EQ(o.changes, 1);
}

TEST_F(References, DescriptionSharesTheFarmObject)
{
    Owner o;
    // Has to come before the reference is set, because the flag is what makes the setter share the
    // object instead of cloning it.
    o.SetIsDescription(1);
    o.SetProperty("Material", "Rock");
    EXPECT_EQ(o.material, rock);
    EXPECT_EQ(Count(rock), 2); // the manager's and the property's
    EXPECT_EQ(o.GetPropertyValueAsString("Material"), "Rock");
}

TEST_F(References, UnknownNameGivesNull)
{
    Owner o;
    o.SetIsDescription(1);
    o.SetProperty("Material", "Rock");
    // An unknown name is not ignored: it empties the slot, whereas empty text leaves a plain
    // property as it was.
    o.SetProperty("Material", "Granite");
    EXPECT_EQ(o.material, nullptr);
    EXPECT_EQ(Count(rock), 1); // the reference the slot held went back
    EXPECT_EQ(o.GetPropertyValueAsString("Material"), "");
}

TEST_F(References, TheSlotHoldsItsOwnReferenceAndGivesBackWhatItReplaces)
{
    ZObject* sand = manager.GetObject("Sand");
    // GetObject hands out a reference, which is given back at once. The pointer stays usable
    // because the manager still holds the object.
    sand->Release();
    {
        // A description assigned from another description shares the farm's object with a reference of
        // its own, which the owner gives back.
        Owner first;
        first.SetIsDescription(1);
        first.SetProperty("Material", "Rock");
        Owner second;
        second.SetIsDescription(1);
        second.SetProperty("Material", "Sand");
        EXPECT_EQ(Count(sand), 2);
        // The cast picks ZObject's assignment, which goes through the properties. Owner's implicit
        // one would also copy the raw pointers without adding references, and both destructors
        // would then release them.
        static_cast<ZObject&>(second) = first;
        EXPECT_EQ(second.material, rock);
        EXPECT_EQ(Count(rock), 3); // the manager's and each owner's
        EXPECT_EQ(Count(sand), 1); // replaced: given back
        // Moves one reference from rock to sand: rock goes from 3 to 2, and sand from 1 to 2.
        first.SetProperty("Material", "Sand");
        EXPECT_EQ(Count(rock), 2);
        EXPECT_EQ(Count(sand), 2);
    }
    EXPECT_EQ(Count(rock), 1);
    EXPECT_EQ(Count(sand), 1);

    Owner instance;
    instance.SetProperty("Material", "Rock");
    ZObject* clone = instance.material;
    // An extra reference keeps the clone alive after it is replaced, so its count can still be
    // read. The Release at the end drops the last one.
    clone->AddRef();
    instance.SetProperty("Material", "Sand");
    EXPECT_EQ(Count(clone), 1); // the private clone went back
    clone->Release();
}

TEST_F(References, CreatedReferenceWithoutStorageGivesBackWhatItFinds)
{
    ZObject o;
    o.SetIsDescription(1);
    ZObjectProperty* p = o.CreateProperty("Ground", MaterialClassID);
    // A created reference has no slot to write to, so its value pointer is null. The object found
    // by name below is released again and the text stays empty.
    EXPECT_EQ(p->GetPropertyValue(), nullptr);
    o.SetProperty("Ground", "Rock");
    EXPECT_EQ(Count(rock), 1);
    EXPECT_EQ(o.GetPropertyValueAsString("Ground"), "");
}

TEST_F(References, AssignmentFollowsTheDescriptionName)
{
    Owner description;
    description.SetIsDescription(1);
    description.SetProperty("Material", "Rock");
    Owner instance;
    static_cast<ZObject&>(instance) = description; // slot 8, as managers copy
    ASSERT_NE(instance.material, nullptr);
    EXPECT_NE(instance.material, rock);
    EXPECT_STREQ(instance.GetPropertyValueAsString("Material").c_str(), instance.material->GetName());
    EXPECT_EQ(Count(instance.material), 1);
    // The manager and the description hold rock. The instance adds nothing, as its reference is to
    // a clone.
    EXPECT_EQ(Count(rock), 2);
}

TEST_F(References, InsertIntoCollection)
{
    Owner o;
    // Output buffer: on success it receives the name of the inserted object, which for an instance
    // is the clone's name.
    char name[64] = "unchanged";
    o.InsertObject("Materials", "Rock", name);
    ASSERT_EQ(o.CollectionSize("Materials"), 1);
    EXPECT_NE(o.materials[0], rock); // an instance holds clones
    EXPECT_STREQ(name, o.materials[0]->GetName());
    EXPECT_EQ(o.changes, 1);

    // Unknown names insert nothing and leave the output alone; the change is still reported.
    std::strcpy(name, "unchanged");
    o.InsertObject("Materials", "Granite", name);
    EXPECT_EQ(o.CollectionSize("Materials"), 1);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(o.changes, 2);

    // Not a collection, or missing: nothing at all.
    o.InsertObject("Material", "Rock", nullptr);
    o.InsertObject("Nothing", "Rock", nullptr);
    EXPECT_EQ(o.changes, 2);
    EXPECT_EQ(o.material, nullptr);

    Owner d;
    d.SetIsDescription(1);
    // A null buffer is accepted when the caller does not need the inserted name.
    d.InsertObject("Materials", "Rock", nullptr);
    ASSERT_EQ(d.CollectionSize("Materials"), 1);
    EXPECT_EQ(d.materials[0], rock);
}

TEST_F(References, CollectionTextRemoveAndSwap)
{
    Owner o;
    // A description holds the manager's own objects, so the texts below show the names "Rock",
    // "Sand" and "Mud" themselves, joined with '?'.
    o.SetIsDescription(1);
    for (const char* name : {"Rock", "Sand", "Mud"})
        o.InsertObject("Materials", name, nullptr);
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Rock?Sand?Mud");
    o.SetProperty("Materials", "Rock"); // not settable from text
    EXPECT_EQ(o.CollectionSize("Materials"), 3);

    o.Swap("Materials", 0, 2);
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Mud?Sand?Rock");
    o.Swap("Materials", 0, 3); // out of range
    // Names match regardless of case. Mud is at 0 and Sand at 1, so the order becomes Sand, Mud,
    // Rock.
    o.Swap("Materials", "sand", "MUD");
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Sand?Mud?Rock");
    o.Swap("Materials", "Rock", "Granite"); // b missing
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Sand?Mud?Rock");

    o.RemoveObject("Materials", 3); // index equal to the count
    EXPECT_EQ(o.CollectionSize("Materials"), 3);
    o.RemoveObject("Materials", "MUD");
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Sand?Rock");
    o.RemoveObject("Materials", "Granite");
    // The literal 0 is an int, so the index overload is chosen over the one taking a name. It
    // removes Sand, the first of the two left.
    o.RemoveObject("Materials", 0);
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Rock");
    // One reference from the manager and one from the collection.
    EXPECT_EQ(Count(rock), 2);

    // A single element named a: nothing to swap with.
    o.Swap("Materials", "Rock", "Rock");
    EXPECT_EQ(o.GetPropertyValueAsString("Materials"), "Rock");
}

TEST_F(References, PositionCollectionTextAndAssignment)
{
    Owner description;
    description.SetIsDescription(1);
    for (const char* name : {"a", "b"}) {
        auto* point = new ZPositionObject();
        point->SetName(name);
        point->SetPosition(ZVector3(1, 2, 3));
        // No Release follows: the path takes over the reference from new, and the owner's
        // destructor gives it back.
        description.path.push_back(point);
    }
    EXPECT_EQ(description.GetPropertyValueAsString("Path"), "a?b");
    EXPECT_EQ(description.CollectionSize("Path"), 2);

    Owner instance;
    *instance.GetProperty("Path") = *description.GetProperty("Path");
    // The manager has no objects named "a" or "b", so these copies are made from the elements
    // themselves: new objects with the same position and the same description pointer.
    ASSERT_EQ(instance.path.size(), 2u);
    auto* copy = dynamic_cast<ZPositionObject*>(instance.path[1]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, description.path[1]);
    EXPECT_EQ(copy->GetClassID(), 8u);
    EXPECT_EQ(copy->GetPosition(), ZVector3(1, 2, 3));
    EXPECT_EQ(copy->GetDescriptionPtr(), description.path[1]->GetDescriptionPtr());
}

TEST_F(References, CollectionAssignmentClonesByDescriptionName)
{
    Owner description;
    description.SetIsDescription(1);
    description.InsertObject("Materials", "Rock", nullptr);
    description.InsertObject("Materials", "Sand", nullptr);
    Owner instance;
    *instance.GetProperty("Materials") = *description.GetProperty("Materials");
    ASSERT_EQ(instance.materials.size(), 2u);
    EXPECT_NE(instance.materials[0], rock);
    // The clone carries the value the fixture gave rock, not the 0 a new Material starts with.
    EXPECT_EQ(static_cast<Material*>(instance.materials[0])->shine, 0.5f);

    // Different names or types do not assign.
    Owner other;
    *other.GetProperty("Material") = *description.GetProperty("Materials");
    *other.GetProperty("Materials") = *description.GetProperty("Material");
    // The types are 17 and 0x111, so neither direction copies anything, although both deal with
    // materials.
    EXPECT_EQ(other.material, nullptr);
    EXPECT_TRUE(other.materials.empty());
}
