#pragma once
// Test doubles of the GUI: a scene and a text output that record what the GUI asks of them, a render device
// that records its sprites with their texture names, and a callback trace; and the packed pointer position.
#include "support/RecordingRenderDevice.h"

#include "core/ZRect.h"
#include "core/ZVector3.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIFont.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIScene.h"
#include "gui/ZGUISettings.h"
#include "render/ZTexture.h"
#include "units/ZEntity.h"

#include <cstdio>
#include <string>
#include <vector>

namespace guitest {
// The packed pointer position of (x, y), as a message carries it.
inline uint32_t Pos(int x, int y)
{
    return ZGUIGeometry::PackedPosition(x, y);
}

// One line per call: "show 1", "box 10,20,30,40", "apply", "double 5,6", "order 4 entity|point x,z".
struct FakeScene : ZGUIScene
{
    long CursorX = -1000;
    long CursorY = -1000;
    bool HasMap = true;
    ZEntity* Hit = nullptr;
    ZVector3 HitPoint{0.0f, 0.0f, 0.0f};
    std::vector<std::string> Calls;

    ZCamera* Camera = nullptr;
    long ScreenWidth = 1024;
    ZCamera* GetCamera() override { return Camera; }
    long GetScreenWidth() override { return ScreenWidth; }
    long GetCursorX() override { return CursorX; }
    long GetCursorY() override { return CursorY; }
    void DoubleClick(long x, long y) override
    {
        Calls.push_back("double " + std::to_string(x) + "," + std::to_string(y));
    }
    void ShowSelectionBox(bool show) override { Calls.push_back(show ? "show 1" : "show 0"); }
    void SetSelectionBox(ZRect& box) override
    {
        char text[80];
        std::snprintf(text, sizeof(text), "box %d,%d,%d,%d", box.MinX, box.MinY, box.MaxX, box.MaxY);
        Calls.push_back(text);
    }
    void ApplySelectionBox() override { Calls.push_back("apply"); }
    bool Pick(long, long, ZEntity*& entity, ZVector3& point) override
    {
        entity = Hit;
        point = HitPoint;
        return HasMap;
    }
    void Order(ZUNITCOMMANDS command, ZEntity* entity, const ZVector3& point) override
    {
        char text[96];
        std::snprintf(text, sizeof(text), "order %u %s %g,%g", static_cast<unsigned>(command),
                      entity ? "entity" : "point", point.x, point.z);
        Calls.push_back(text);
    }
};

// "text <font> <text> <l,t,r,b> <colour>" and "tip <text> <x>,<y>".
struct FakeFont : ZGUIFont
{
    std::vector<std::string> Calls;
    void DrawText(int32_t font, const char* text, const ZRect& r, uint32_t, uint32_t colour) override
    {
        char line[160];
        std::snprintf(line, sizeof(line), "text %d %s %d,%d,%d,%d %08x", font, text, r.MinX, r.MinY, r.MaxX, r.MaxY,
                      colour);
        Calls.push_back(line);
    }
    void DrawToolTip(const char* text, long x, long y, uint32_t, uint32_t) override
    {
        Calls.push_back(std::string("tip ") + text + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// A profile's settings held in memory.
struct FakeSettings : ZGUISettings
{
    int Volumes[4] = {255, 255, 255, 255};
    bool Voice = true;
    int MissionCount = 1;
    int GetVolume(ZGUIVolume kind) override { return Volumes[kind]; }
    void SetVolume(ZGUIVolume kind, int volume) override { Volumes[kind] = volume; }
    bool GetVoice() override { return Voice; }
    void SetVoice(bool enabled) override { Voice = enabled; }
    int GetMissionCount() override { return MissionCount; }
};

// A sprite as drawn: texture name, destination, source and opacity.
struct Sprite
{
    std::string Texture;
    ZRect Dest;
    ZRect Source;
    float Opacity;
};

struct SpriteDevice : RecordingRenderDevice
{
    SpriteDevice()
        : RecordingRenderDevice(1024, 768, nullptr)
    {}
    std::vector<Sprite> Sprites;
    long DrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source, bool filter,
                    float opacity) override
    {
        Sprites.push_back({texture && texture->GetSourceName() ? texture->GetSourceName() : "",
                           ZRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                                 static_cast<int32_t>(bottom)),
                           source ? *source : ZRect(), opacity});
        return RecordingRenderDevice::DrawSprite(texture, left, top, right, bottom, source, filter, opacity);
    }
};

// The callbacks that ran, in order, as "<control title>:<message type>".
inline std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}
// A callback that records the message type T.
template <int T> bool Record(ZGUIControl* control)
{
    Trace().push_back(std::string(control->GetTitle()) + ":" + std::to_string(T));
    return true;
}
} // namespace guitest
