#include "support/RecordingRenderWindow.h"

#include "ZWinTypes.h"
#include "render/ZCamera.h"
#include "render/ZViewport.h"
#include "render/ZViewportManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Counts its deletions; its Unproject answers a fixed ray.
class CountingWindow : public RecordingRenderWindow
{
public:
    explicit CountingWindow(int* deleted, long width = 640, long height = 480)
        : RecordingRenderWindow(3, width, height, std::make_shared<RecordingRenderLog>())
        , m_Deleted(deleted)
    {}
    ~CountingWindow() override { ++*m_Deleted; }
    long Unproject(float x, float y, ZVector3& origin, ZVector3& direction) override
    {
        origin = ZVector3(x, y, 0);
        direction = ZVector3(0, 0, 1);
        return 7;
    }

private:
    int* m_Deleted;
};

// The reference count of an object, read without changing it.
long Count(ZObject* object)
{
    object->AddRef();
    return object->Release();
}

TEST(ViewportTest, DefaultsAndTheCameraOfEachType)
{
    ZViewport plain;
    EXPECT_EQ(ZVIEWPORTTYPE_DEFAULT, plain.GetViewportType());
    EXPECT_EQ(0u, plain.GetID());
    EXPECT_EQ(135u, plain.GetR());
    EXPECT_EQ(135u, plain.GetG());
    EXPECT_EQ(135u, plain.GetB());
    EXPECT_EQ(nullptr, plain.GetName());
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_EQ(ZVIEWPORTDETAILLEVEL_DEFAULT, plain.GetDetailLevel());
    EXPECT_EQ(nullptr, plain.GetRenderWindow());
    ASSERT_NE(nullptr, plain.GetCamera());
    EXPECT_EQ(ZVector3(25, 75, 25), plain.GetCamera()->GetPosition());
    EXPECT_EQ(0, plain.GetWidth());
    ZVector3 origin(1, 1, 1), direction(1, 1, 1);
    EXPECT_EQ(E_FAIL, plain.Unproject(3, 4, origin, direction));
    EXPECT_EQ(ZVector3(), direction);

    ZCamera* given = new ZCamera();
    given->SetPosition(ZVector3(1, 2, 3));
    {
        // Type 2 ignores the camera it is given and has its own at (25, 75, 25).
        ZViewport game(nullptr, ZVIEWPORTTYPE_GAME, given);
        ASSERT_NE(nullptr, game.GetCamera());
        EXPECT_NE(given, game.GetCamera());
        EXPECT_EQ(ZVector3(25, 75, 25), game.GetCamera()->GetPosition());
        EXPECT_EQ(1, Count(given));

        // Type 1 uses the given camera and holds a reference on it while it does.
        ZViewport shared(nullptr, ZVIEWPORTTYPE_GIVEN_CAMERA, given);
        EXPECT_EQ(given, shared.GetCamera());
        EXPECT_EQ(2, Count(given));
    }
    EXPECT_EQ(1, Count(given)); // the caller's reference is untouched
    EXPECT_EQ(0, given->Release());

    ZViewport none(nullptr, ZVIEWPORTTYPE_GIVEN_CAMERA, nullptr);
    EXPECT_EQ(nullptr, none.GetCamera());
}

TEST(ViewportTest, CameraChangesKeepOneReference)
{
    ZCamera* first = new ZCamera();
    ZCamera* second = new ZCamera();
    {
        ZViewport viewport;
        viewport.SetCamera(first); // the viewport's own camera is released
        EXPECT_EQ(first, viewport.GetCamera());
        EXPECT_EQ(2, Count(first));
        viewport.SetCamera(first); // the same camera again: still one reference from the viewport
        EXPECT_EQ(2, Count(first));

        viewport.SetViewportType(ZVIEWPORTTYPE_GAME, second); // not type 1: the camera stays
        EXPECT_EQ(ZVIEWPORTTYPE_GAME, viewport.GetViewportType());
        EXPECT_EQ(first, viewport.GetCamera());
        viewport.SetViewportType(ZVIEWPORTTYPE_GIVEN_CAMERA, second);
        EXPECT_EQ(second, viewport.GetCamera());
        EXPECT_EQ(1, Count(first));
        EXPECT_EQ(2, Count(second));
    }
    EXPECT_EQ(1, Count(second));
    EXPECT_EQ(0, first->Release());
    EXPECT_EQ(0, second->Release());
}

TEST(ViewportTest, SettingsNameAndWindow)
{
    int deleted = 0;
    {
        ZViewport viewport(new CountingWindow(&deleted), ZVIEWPORTTYPE_GAME, nullptr);
        viewport.SetColor(1, 2, 3);
        viewport.SetID(12);
        viewport.Enable(false);
        viewport.SetDetailLevel(static_cast<ZVIEWPORTDETAILLEVEL>(2));
        char name[] = "Ember";
        viewport.SetName(name);
        name[0] = 'X'; // the viewport keeps its own copy
        EXPECT_STREQ("Ember", viewport.GetName());
        viewport.SetName(nullptr);
        EXPECT_EQ(nullptr, viewport.GetName());
        viewport.SetName("Line");
        EXPECT_EQ(3u, viewport.GetB());
        EXPECT_EQ(12u, viewport.GetID());
        EXPECT_FALSE(viewport.IsEnabled());
        EXPECT_EQ(2, viewport.GetDetailLevel());
        EXPECT_EQ(640, viewport.GetWidth());
        EXPECT_EQ(480, viewport.GetHeight());

        ZVector3 origin, direction;
        EXPECT_EQ(7, viewport.Unproject(5, 6, origin, direction)); // the window's result, unchanged
        EXPECT_EQ(ZVector3(5, 6, 0), origin);
        EXPECT_EQ(ZVector3(0, 0, 1), direction);

        // A new window is only stored: the facade released the old one itself.
        ZRenderWindow* old = viewport.GetRenderWindow();
        old->Release();
        EXPECT_EQ(1, deleted);
        viewport.SetRenderWindow(new CountingWindow(&deleted, 320, 200));
        EXPECT_EQ(200, viewport.GetHeight());
    }
    EXPECT_EQ(2, deleted); // the viewport released its window
}

// Makes a viewport with an id and counts its window's deletion as the viewport's.
ZViewport* MakeViewport(uint32_t id, int* deleted)
{
    ZViewport* viewport = new ZViewport(new CountingWindow(deleted), ZVIEWPORTTYPE_GAME, nullptr);
    viewport->SetID(id);
    return viewport;
}

TEST(ViewportManagerTest, LookupsByIndexAndId)
{
    int deleted = 0;
    {
        ZViewportManager manager;
        EXPECT_EQ(0, manager.ViewportCount());
        EXPECT_EQ(nullptr, manager.GetViewport(0));
        ZViewport* a = MakeViewport(1, &deleted);
        ZViewport* b = MakeViewport(2, &deleted);
        ZViewport* c = MakeViewport(2, &deleted);
        manager.AddViewort(a);
        manager.AddViewort(b);
        manager.AddViewort(c);
        manager.AddViewort(nullptr);
        EXPECT_EQ(3, manager.ViewportCount());
        EXPECT_EQ(a, manager.GetViewport(0));
        EXPECT_EQ(c, manager.GetViewport(2));
        EXPECT_EQ(nullptr, manager.GetViewport(3)); // index equal to the count
        EXPECT_EQ(nullptr, manager.GetViewport(-1));

        EXPECT_EQ(b, manager.GetViewportByID(2)); // the first with that id
        EXPECT_EQ(a, manager.GetViewportByID(1));
        EXPECT_EQ(b, manager.GetViewportByID(2));
        EXPECT_EQ(nullptr, manager.GetViewportByID(9));

        // Destroy removes and deletes the first with the id; a later lookup finds the next one.
        manager.Destroy(2);
        EXPECT_EQ(1, deleted);
        EXPECT_EQ(2, manager.ViewportCount());
        EXPECT_EQ(c, manager.GetViewportByID(2));
        manager.Destroy(9); // no such id: nothing
        EXPECT_EQ(2, manager.ViewportCount());

        manager.DestroyAll();
        EXPECT_EQ(3, deleted);
        EXPECT_EQ(0, manager.ViewportCount());
        EXPECT_EQ(nullptr, manager.GetViewportByID(2));
        EXPECT_EQ(nullptr, manager.GetViewportByID(1));

        manager.AddViewort(MakeViewport(4, &deleted));
    }
    EXPECT_EQ(4, deleted); // the manager deletes what it still holds
}
} // namespace
