// The facade's object and property services and the editing tool's flat functions over them: selecting,
// properties by index and by name, collections, objects created and saved, the file search, the camera, the
// scene update, the ground under a screen point, and the rest of the texture, material, render and messaging
// families.
#include "api/ZSceneUpdateClock.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZGlobal.h"
#include "core/ZNode.h"
#include "core/ZObjectProperty.h"
#include "render/ZCamera.h"
#include "render/ZMaterial.h"
#include "render/ZParticleSystem.h"
#include "scene/ZSceneManager.h"
#include "render/ZSun.h"
#include "units/ZTrigger.h"

#include "support/FakeObjectManager.h"
#include "support/FileFixtures.h"
#include "support/ObjectFileFixture.h"
#include "support/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {
// Used both as the element class of the crate's collection and as the class of the manager that
// supplies the parts; the two must agree for a part to be found by name.
constexpr ZTCLSID PartClassID = 60;

// An object with one property of each kind the tests read and write.
struct Crate : ZObject
{
    float weight = 1.5f;
    char label[64] = "box";
    int32_t count = 2;
    ZObjectArray parts;
    int changes = 0;

    Crate()
    {
        SetName("Crate");
        SetClassID(50);
        // The order of registration fixes the indexes the tests use. "Object name" comes first as
        // 0, then Weight 1, Label 2, Count 3 and Parts 4.
        RegisterProperty("Weight", &weight);
        RegisterProperty("Label", 6, label);
        RegisterProperty("Count", &count);
        // The type of a collection combines the collection flag with the class of its elements in
        // one value.
        RegisterProperty("Parts", ZTCLSID_COLLECTION | PartClassID, &parts);
    }
    // The array holds a reference to each part in it, and these are given back here.
    ~Crate() override
    {
        for (ZObject* part : parts)
            part->Release();
    }
    // Counts the notices, so a test can tell that a setter reported its change as well as writing
    // the field.
    void PropertyChanged(ZObjectProperty*) override { ++changes; }
};

// The facade is made fresh for each test and deleted after it.
class ZavexObjects : public testing::Test
{
protected:
    void TearDown() override
    {
        // The facade goes first, because it may still hold a reference to a selected object.
        Zavex::DeleteInstance();
        ZSceneManager::DeleteInstance();
    }
    Zavex& Facade() { return Zavex::GetInstance(); }
    // Hands the object to the facade's selection, keeping a reference of the test's own.
    template <typename T> T* Select(T* object)
    {
        // Selecting hands over the caller's reference. The extra one taken here keeps the object
        // valid for the test even after something else is selected, and the test must release it.
        object->AddRef();
        EXPECT_EQ(Facade().SelectObject(object), 0);
        return object;
    }
};
} // namespace

TEST_F(ZavexObjects, WithoutASelectedObjectReadersFailAndSettersDoNothing)
{
    Facade().SelectObject(nullptr);
    // The variables start with recognisable values, so the checks can tell output that was written
    // from output left alone: the count is set to 0 on failure, while the text and the class id
    // stay as they were.
    unsigned long count = 99;
    char text[64] = "kept";
    char* pointer = text;
    ZTCLSID classId = 77;
    char name[] = "Weight";
    char value[] = "3";
    EXPECT_EQ(Facade().SelectObject(nullptr), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyCount(&count), E_FAIL);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ZavexEngineSetPropertyIndex(0), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyName(&pointer), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyCLSID(&classId), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyValue(&pointer), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyValueByName(name, text), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyValueByIndex(0, text), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyValueAsString(text), E_FAIL);
    // Setters answer 0 with nothing selected, although they change nothing, unlike the readers
    // above, which fail.
    EXPECT_EQ(ZavexEngineSetPropertyValue(value), 0);
    EXPECT_EQ(Facade().SetPropertyValue(name, value), 0);
    // Asking for the name also answers 0 and leaves the buffer alone, so the result does not say
    // that an object is selected.
    EXPECT_EQ(ZavexEngineGetSelectedObjectName(&pointer), 0);
    EXPECT_STREQ(text, "kept");
    EXPECT_EQ(ZavexEngineGetSelectedObjectCLSID(), 0u);
    EXPECT_EQ(ZavexEngineSelectChildObject(50, name), E_FAIL);
    char collection[] = "Parts";
    EXPECT_EQ(Facade().CollectionSize(collection, &count), 0);
    EXPECT_EQ(count, 0u); // unchanged from above
    EXPECT_EQ(classId, 77u);
}

TEST_F(ZavexObjects, PropertiesAreReadAndSetByIndexByNameAndAsTheCurrentOne)
{
    Crate* crate = Select(new Crate());
    unsigned long count = 0;
    ASSERT_EQ(ZavexEngineGetPropertyCount(&count), 0);
    EXPECT_EQ(count, 5u); // "Object name" and the four above
    EXPECT_EQ(ZavexEngineGetSelectedObjectCLSID(), 50u);
    char nameBuffer[64] = "";
    char* name = nameBuffer;
    EXPECT_EQ(ZavexEngineGetSelectedObjectName(&name), 0);
    EXPECT_STREQ(nameBuffer, "Crate");

    // Valid indexes run from 0 to 4. The refused 5 leaves the current index at 0, which replaces
    // the 9 below.
    EXPECT_EQ(ZavexEngineSetPropertyIndex(5), E_FAIL); // the count itself
    unsigned long index = 9;
    ZavexEngineGetPropertyIndex(&index);
    EXPECT_EQ(index, 0u);
    ASSERT_EQ(ZavexEngineSetPropertyIndex(3), 0);
    ZavexEngineGetPropertyIndex(&index);
    EXPECT_EQ(index, 3u);
    char* current = nullptr;
    ASSERT_EQ(ZavexEngineGetPropertyName(&current), 0);
    EXPECT_STREQ(current, "Count");
    ZTCLSID type = 0;
    ZavexEngineGetPropertyCLSID(&type);
    EXPECT_EQ(type, 1u);
    char seven[] = "7";
    // The text is converted to the field's own type and written straight into the object, followed
    // by one change notice.
    EXPECT_EQ(ZavexEngineSetPropertyValue(seven), 0);
    EXPECT_EQ(crate->count, 7);
    EXPECT_EQ(crate->changes, 1);
    char* raw = nullptr;
    ASSERT_EQ(ZavexEngineGetPropertyValue(&raw), 0);
    // The raw value is the address of the field itself. For this integer it must not be read as
    // text; for the character array of Label further down it can be.
    EXPECT_EQ(static_cast<void*>(raw), static_cast<void*>(&crate->count));
    char text[128] = "";
    EXPECT_EQ(ZavexEngineGetPropertyValueAsString(text), 0);
    EXPECT_STREQ(text, "7");

    // By name: a percent sign and quotes come back as they stand.
    char label[] = "Label", awkward[] = "50% \"off\" %s";
    // Setting by name does not go through the current index, which still points at Count.
    EXPECT_EQ(Facade().SetPropertyValue(label, awkward), 0);
    EXPECT_EQ(crate->changes, 2);
    EXPECT_EQ(ZavexEngineGetPropertyValueByName(label, text), 0);
    EXPECT_STREQ(text, awkward);
    EXPECT_EQ(Facade().GetPropertyValue(label, &raw), 0);
    EXPECT_EQ(raw, crate->label);
    EXPECT_EQ(ZavexEngineGetPropertyValueByIndex(1, text), 0);
    // A float comes back as text with six decimals.
    EXPECT_STREQ(text, "1.500000");
    char missing[] = "Nothing";
    EXPECT_EQ(ZavexEngineGetPropertyValueByName(missing, text), E_FAIL);
    EXPECT_EQ(ZavexEngineGetPropertyValueByIndex(5, text), E_FAIL);
    EXPECT_EQ(Facade().get_PropertyValue(5ul, &raw), E_FAIL);

    // Another object selected: the index stays, the current property is the new object's (it has none
    // there), and the crate is given back.
    auto* plain = new ZObject();
    // Handed over without a reference of the test's own, so the facade is now the owner.
    Facade().SelectObject(plain);
    ZavexEngineGetPropertyIndex(&index);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(ZavexEngineGetPropertyName(&current), E_FAIL);
    EXPECT_EQ(ZavexEngineSetPropertyValue(seven), 0);
    EXPECT_EQ(crate->count, 7);
    // The test holds the last reference, which shows that the facade gave its own back when the
    // selection changed.
    EXPECT_EQ(crate->Release(), 0);
}

TEST_F(ZavexObjects, ObjectsAreSelectedFromTheSceneByClassAndName)
{
    auto* alarm = new ZTrigger();
    alarm->SetName("Alarm");
    ZSceneManager::GetInstance().AddObject(alarm);
    alarm->Release(); // the scene holds it
    char name[] = "Alarm", other[] = "Siren";
    EXPECT_EQ(ZavexEngineSelectObject(16, name), 0);
    ZObject* selected = nullptr;
    Facade().GetSelectedObj(&selected);
    // The very object in the scene is selected, not a copy of it.
    EXPECT_EQ(selected, alarm);
    EXPECT_EQ(ZavexEngineGetSelectedObjectCLSID(), 16u);
    EXPECT_EQ(ZavexEngineSelectObject(16, other), E_FAIL);
    Facade().GetSelectedObj(&selected);
    // A failed search in the scene clears the selection, so the alarm is no longer selected. The
    // search for a child differs: it keeps the old selection on failure.
    EXPECT_EQ(selected, nullptr);
}

TEST_F(ZavexObjects, AChildIsSearchedBelowTheSelectedNodesParentDepthFirst)
{
    auto* root = new ZNode();
    ZNode* nodes[4];
    const struct
    {
        ZTCLSID classId;
        const char* name;
        int parent; // -1 the root
    } tree[] = {{70, "Left", -1}, {71, "Right", -1}, {72, "Deep", 0}, {72, "Deep", 1}};
    // Parents stand before their children in the table, so the parent node exists by the time a
    // child is attached. The result is a root with Left and Right, and a Deep below each.
    for (int i = 0; i < 4; ++i) {
        nodes[i] = new ZNode();
        nodes[i]->SetClassID(tree[i].classId);
        nodes[i]->SetName(tree[i].name);
        (tree[i].parent < 0 ? root : nodes[tree[i].parent])->AddChildren(nodes[i]);
    }
    Select(nodes[0]);
    ZObject* selected = nullptr;
    char right[] = "rIGHT", deep[] = "deep", none[] = "None";
    // Left is selected, so the search starts at its parent, the root, and reaches the sibling.
    EXPECT_EQ(ZavexEngineSelectChildObject(71, right), 0); // a sibling, without regard to case
    Facade().GetSelectedObj(&selected);
    EXPECT_EQ(selected, nodes[1]);
    // Right is selected now, but the search again starts at the root and goes down Left's branch
    // first. It finds the Deep below Left, not the one below Right itself.
    EXPECT_EQ(ZavexEngineSelectChildObject(72, deep), 0); // the first in depth-first order
    Facade().GetSelectedObj(&selected);
    EXPECT_EQ(selected, nodes[2]);
    EXPECT_EQ(ZavexEngineSelectChildObject(71, none), E_FAIL);
    EXPECT_EQ(ZavexEngineSelectChildObject(70, right), E_FAIL); // the class must match too
    Facade().GetSelectedObj(&selected);
    // Both failed searches left the earlier selection in place.
    EXPECT_EQ(selected, nodes[2]);
    // The root has no parent: its own children are searched.
    Select(root);
    char left[] = "Left";
    EXPECT_EQ(ZavexEngineSelectChildObject(70, left), 0);
    Facade().GetSelectedObj(&selected);
    EXPECT_EQ(selected, nodes[0]);
    // Selecting another object makes the facade give back its reference to a tree node, so the
    // count checked at the end is the test's alone.
    Facade().SelectObject(new ZObject());
    for (ZNode* node : nodes)
        node->Release();
    EXPECT_EQ(root->Release(), 0);
}

TEST_F(ZavexObjects, CollectionsOfTheSelectedObject)
{
    FakeObjectManager parts(PartClassID, [] { return new ZObject(); });
    // Registered with the class farm so that the names inserted below can be looked up as objects
    // of class 60.
    ZClassFarm::GetInstance().RegisterManager(&parts);
    for (const char* name : {"Lid", "Hinge", "Lock"})
        parts.Add(name);
    Crate* crate = Select(new Crate());
    crate->SetIsDescription(1); // shares the manager's parts
    char collection[] = "Parts", lid[] = "Lid", hinge[] = "Hinge", lock[] = "Lock";
    char inserted[64] = "";
    for (char* name : {lid, hinge, lock})
        EXPECT_EQ(ZavexEngineInsertObject(collection, name, inserted), 0);
    // The buffer receives the name of the object just inserted; after the loop that is the last
    // one.
    EXPECT_STREQ(inserted, "Lock");
    unsigned long size = 0;
    EXPECT_EQ(Facade().CollectionSize(collection, &size), 0);
    EXPECT_EQ(size, 3u);
    // Positions count from 0, so the outer two change places: Lid, Hinge, Lock becomes Lock,
    // Hinge, Lid. As text, the names are joined by question marks.
    EXPECT_EQ(ZavexEngineSwap(collection, 0, 2), 0);
    EXPECT_EQ(crate->GetPropertyValueAsString("Parts"), "Lock?Hinge?Lid");
    // The same exchange with the elements found by name: the last two trade places and Lock stays
    // first.
    EXPECT_EQ(Facade().SwapByName(collection, lid, hinge), 0);
    EXPECT_EQ(crate->GetPropertyValueAsString("Parts"), "Lock?Lid?Hinge");
    EXPECT_EQ(ZavexEngineRemoveObject(collection, hinge), 0);
    EXPECT_EQ(crate->GetPropertyValueAsString("Parts"), "Lock?Lid");
    // The order matters: the facade drops the selection, then the crate gives back its parts while
    // their manager is still there. The manager is a local object and leaves the farm before it
    // goes out of scope.
    Zavex::DeleteInstance();
    crate->Release();
    ZClassFarm::GetInstance().ReleaseManager(&parts);
    ZClassFarm::DeleteInstance();
}

namespace {
class ZavexObjectFiles : public objecttest::EngineObjectsTest
{
protected:
    void TearDown() override
    {
        // The facade and whatever it has selected go before the base fixture takes down the engine
        // objects.
        Zavex::DeleteInstance();
        objecttest::EngineObjectsTest::TearDown();
    }
};
} // namespace

TEST_F(ZavexObjectFiles, ObjectsAreCreatedSavedAndFoundAndTheFileSearchEndsInAnEmptyText)
{
    const auto folder = AddFolder(ZFSP_TRIGGERS);
    ZClassFarm& farm = ZClassFarm::GetInstance();
    char* name = nullptr;
    // This function returns the new object's name alone, so the facade's method is used further
    // down to get hold of an object itself.
    ASSERT_EQ(ZavexEngineCreateObject(25, 0, &name), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_NE(std::string(name), "");
    EXPECT_EQ(farm.GetObjectsCount(25), 0); // not a description: nothing keeps it

    ZObject* created = nullptr;
    EXPECT_EQ(Zavex::GetInstance().CreateObject(25, 0, &created), 0);
    ASSERT_NE(created, nullptr);
    created->SetName("Watch");
    // Saving looks the object up by class and name, so it has to be in the farm first; "Absent" is
    // not and fails.
    ASSERT_TRUE(farm.ForbidenAddObject(created));
    char watch[] = "Watch", absent[] = "Absent";
    EXPECT_EQ(ZavexEngineSaveObject(25, watch), 0);
    EXPECT_EQ(ZavexEngineSaveObject(25, absent), E_FAIL);
    // A second file with a different extension shows that the search lists the folder and not just
    // files ending in the class's "tfn".
    fixtures::WriteBytes(folder / "Gate.tga", "-- an action\n");

    char* extension = nullptr;
    EXPECT_EQ(ZavexEngineGetObjectsFileExtension(25, &extension), 0);
    EXPECT_STREQ(extension, "tfn");
    // An unknown class is not an error here: the result is 0 with an empty extension.
    EXPECT_EQ(ZavexEngineGetObjectsFileExtension(99, &extension), 0);
    EXPECT_STREQ(extension, "");

    // A set, because the order in which a folder lists its files is not fixed.
    std::set<std::string> found;
    char* file = nullptr;
    ASSERT_EQ(ZavexEngineGetFirstFile(ZFSP_TRIGGERS, &file), 0);
    // The end of the search is an empty text with result 0, not a failure or a null pointer, so
    // the loop has to look at the first character.
    while (file && *file) {
        found.insert(file);
        ASSERT_EQ(ZavexEngineGetNextFile(&file), 0);
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(found, (std::set<std::string>{"Watch.tfn", "Gate.tga"}));
    EXPECT_EQ(ZavexEngineGetNextFile(&file), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file, "");
    EXPECT_EQ(ZavexEngineCloseFileFind(), 0);

    // Found (or loaded) by the class farm and selected.
    farm.GetManager(25)->RemoveAllObjects();
    // The manager was emptied just before, so the object must come back from the saved Watch.tfn.
    EXPECT_EQ(ZavexEngineGetObject(25, watch), 0);
    EXPECT_EQ(ZavexEngineGetSelectedObjectCLSID(), 25u);
    char selectedName[64] = "";
    char* out = selectedName;
    ZavexEngineGetSelectedObjectName(&out);
    EXPECT_STREQ(selectedName, "Watch");

    // The entity class's sub-type table.
    int subType = -1;
    char* typeName = nullptr;
    EXPECT_TRUE(ZavexEngineGetObjectInfo(22, 0, &subType, &typeName));
    EXPECT_NE(typeName, nullptr);
    // An index beyond the table answers false, so the result is what tells a caller that there is
    // no such entry.
    EXPECT_FALSE(ZavexEngineGetObjectInfo(22, 100000, &subType, &typeName));
}

TEST_F(ZavexObjects, CameraLookAtMovesThePositionAlongAndThePositionAloneKeepsTheLookAt)
{
    ZCamera camera;
    Facade(); // makes the engine-wide record
    ZGlobal* record = Global;
    ASSERT_NE(record, nullptr);
    // The record merely borrows this local camera and must be cleared before the camera goes out
    // of scope.
    record->ActiveCamera = &camera;
    camera.SetPosition(ZVector3(100.0f, 40.0f, 80.0f));
    camera.SetLookAt(ZVector3(100.0f, 0.0f, 100.0f));
    // The point looked at moves by 10 along x, and the position follows by the same amount, from
    // 100 to 110. Height and distance, and with them the viewing angle, stay the same.
    ZavexEngineSetCameraLookAt(ZVector3(110.0f, 0.0f, 100.0f));
    float x = 0, y = 0, z = 0;
    ZavexEngineGetCameraPositon(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 110.0f);
    EXPECT_FLOAT_EQ(y, 40.0f);
    EXPECT_FLOAT_EQ(z, 80.0f);
    // Setting the position does not drag the other point along, so this call turns the view.
    ZavexEngineSetCameraPositon(ZVector3(50.0f, 30.0f, 60.0f));
    ZavexEngineGetCameraLookAt(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 110.0f);
    EXPECT_FLOAT_EQ(z, 100.0f);
    ZavexEngineGetCameraPositon(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 50.0f);
    record->ActiveCamera = nullptr;

    // No map: the ground point is -1, -1.
    float sx = 10.0f, sy = 20.0f;
    // Both coordinates are used for input and output: on failure the screen point is lost and
    // replaced by -1.
    EXPECT_EQ(ZavexEngineWordToScreen(&sx, &sy), E_FAIL);
    EXPECT_EQ(sx, -1.0f);
    EXPECT_EQ(sy, -1.0f);
}

namespace {
// Time in milliseconds, moved by hand, so the steps do not depend on how fast the test runs.
uint32_t g_now = 0;
uint32_t TestClock()
{
    return g_now;
}
} // namespace

TEST_F(ZavexObjects, TheSceneUpdateStepsAtMostHalfASecond)
{
    ZSetSceneUpdateClock(&TestClock);
    ZSceneManager& scene = ZSceneManager::GetInstance();
    struct Step
    {
        uint32_t advance; // milliseconds before the call
        float expected;   // seconds the scene was updated by
    };
    // 2000 is cut to half a second, and the call after it with no time passed gets 0: the excess
    // is dropped, not carried over. 499 lies just below the limit and passes unchanged.
    const Step steps[] = {{1000, 0.5f}, {200, 0.2f}, {2000, 0.5f}, {0, 0.0f}, {499, 0.499f}};
    for (const Step& step : steps) {
        g_now += step.advance;
        // The status timer is set to zero before each call, so what it shows afterwards is the
        // step the scene was given.
        scene.SetStatusTimer(0.0f);
        EXPECT_EQ(ZavexEngineSceneUpdate(), 0);
        EXPECT_NEAR(scene.GetStatusTimer(), step.expected, 1e-6) << step.advance;
    }
    // The test's clock is taken out again, so later updates do not read it.
    ZSetSceneUpdateClock(nullptr);
}

TEST_F(ZavexObjects, TextureMaterialRenderToTextureAndMessagingFunctions)
{
    // Without a render device: nothing is drawn and nothing is made.
    Facade();
    EXPECT_EQ(ZavexTextureFreeMemory(), E_FAIL);
    EXPECT_EQ(ZavexTextureCreateRenderTarget(64, 64), nullptr);
    // Without a device, beginning to render to a texture still answers 0, unlike freeing texture
    // memory, which fails.
    EXPECT_EQ(ZavexRenderToTextureBegin(nullptr, 1), 0);

    // The log is shared with the device, and the test reads the calls from it.
    auto log = std::make_shared<RecordingRenderLog>();
    RecordingRenderDevice device(64, 64, log);
    Global->RenderDevice = &device;
    EXPECT_EQ(ZavexTextureFreeMemory(), 0);
    EXPECT_EQ(ZavexRenderToTextureBegin(nullptr, 3), 0);
    EXPECT_EQ(ZavexRenderToTextureEnd(nullptr), 0);
    EXPECT_EQ(ZavexTextureCreateRenderTarget(32, 16), nullptr); // the stand-in device makes none
    EXPECT_EQ(log->Count("FreeTextureMemory"), 1u);
    EXPECT_EQ(log->Count("RenderToTextureBegin(3)"), 1u);
    EXPECT_EQ(log->Count("RenderToTextureEnd"), 1u);
    // The null result is the same with and without a device, so the log is what shows that the
    // request got through with its sizes.
    EXPECT_EQ(log->Count("CreateRenderTarget(32,16)"), 1u);
    // The device is a local object, so the record must not keep pointing at it.
    Global->RenderDevice = nullptr;
    for (long result : {ZavexTextureAllocatedMemory(), ZavexTextureCount(), ZavexTextureCreateNormalMap(),
                        ZavexTextureFindByID(), ZavexTextureFindByName(), ZavexMaterialFindByID(),
                        ZavexMaterialUnload(), ZavexEngineLookAtNextNode(), ZavexEngineLookAtPreviousNode()})
        EXPECT_EQ(result, 0);

    // Materials can be made from here until the matching uninitialise call, which takes their
    // manager out of the farm; after that, creation gives null.
    ZavexMaterialInit();
    ZMaterial* steel = ZavexMaterialCreateInstance("Steel");
    ASSERT_NE(steel, nullptr);
    EXPECT_STREQ(steel->GetName(), "Steel");
    EXPECT_EQ(ZavexMaterialCount(), 0); // not held by the class farm
    // The count covers what the farm holds, so adding the material raises it from 0 to 1.
    ASSERT_TRUE(ZClassFarm::GetInstance().ForbidenAddObject(steel));
    EXPECT_EQ(ZavexMaterialCount(), 1);
    EXPECT_EQ(ZavexMaterialUnloadAll(), 0);
    EXPECT_EQ(ZavexMaterialCount(), 0);
    EXPECT_EQ(ZavexMaterialUninitialize(), 0);
    EXPECT_EQ(ZClassFarm::GetInstance().GetManager(17), nullptr);
    EXPECT_EQ(ZavexMaterialUninitialize(), 0); // again: nothing
    EXPECT_EQ(ZavexMaterialCreateInstance("Lost"), nullptr);
    ZavexTextureInit();
    EXPECT_EQ(ZavexTextureUninitialize(), 0);
    EXPECT_EQ(ZClassFarm::GetInstance().GetManager(19), nullptr);

    EXPECT_NE(ZavexMessagingInit(32), 0);
    ZavexMessagingUninitialize();
    CheckHeap();
    ZClassFarm::DeleteInstance();
}

TEST_F(ZavexObjects, TheSunAndAParticleSystemAreSelectedAndAParticleSystemIsStarted)
{
    Facade();
    auto* sun = new ZSun();
    // The record borrows the pointer; the test keeps its own reference and releases it at the end.
    Global->Sun = sun;
    EXPECT_EQ(ZavexEngineSelectSun(), 0);
    ZObject* selected = nullptr;
    Facade().GetSelectedObj(&selected);
    EXPECT_EQ(selected, sun);
    EXPECT_EQ(ZavexEngineSelectSun(), 0); // again: still one reference of the facade's
    ZavexEnginePlayParticleSystem();      // not a particle system: nothing

    auto* system = new ZParticleSystem();
    // Paused first, so that the start has a visible effect to check.
    system->Pause();
    Select(system);
    ZavexEnginePlayParticleSystem();
    EXPECT_FALSE(system->IsPaused());
    Global->Sun = nullptr;
    // Selecting the sun twice and then the particle system leaves just the test's reference. Had
    // the second selection taken one too many, this would not be 0.
    EXPECT_EQ(sun->Release(), 0);

    // No geometry plug-in takes a file that is not there.
    char level[] = "missing.map";
    EXPECT_EQ(ZavexEngineLoadGeometry(level), E_FAIL);
    EXPECT_EQ(ZavexEngineUpdateViewportSize(), 0);
    // Replacing the selection makes the facade give the particle system back, so the release below
    // is the last.
    Facade().SelectObject(new ZObject());
    EXPECT_EQ(system->Release(), 0);
}
