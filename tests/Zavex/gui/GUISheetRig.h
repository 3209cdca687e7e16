#pragma once
// A sheet built in code for the control tests: a fake scene and text output, a recording sprite device, a
// recording sound driver with a "click" sound, one texture "GUI/t.dds" (256 x 256), and helpers that inject
// mouse and key messages and draw the sheet.
#include "GUITestDoubles.h"

#include "core/ZClassFarm.h"
#include "core/ZMessagePacket.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "render/ZTexture.h"
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace guitest {
inline ZGUI_CONTROL_DESC Desc(ZGUI_CONTROL_TYPE type, const char* title, ZRect rect)
{
    ZGUI_CONTROL_DESC d;
    d.ControlType = type;
    std::strncpy(d.Title, title, sizeof(d.Title) - 1);
    std::strncpy(d.Texture, "GUI/t.dds", sizeof(d.Texture) - 1);
    d.BoundRect = rect;
    for (int i = 0; i < 8; ++i)
        d.RecTexture[i] = ZRect(0, i * 10, 10, i * 10 + 10); // picture n at y (n - 1) * 10
    return d;
}

class SheetRig : public testing::Test
{
protected:
    void SetUp() override
    {
        Trace().clear();
        ZGUI::SetScene(&Scene);
        ZGUI::SetFont(&Font);
        ZGUI::SetScaleFactor(1.0f, 1.0f);
        SoundDriver = Sound = new ZRecordingSoundDriver();
        ZClassFarm& farm = ZClassFarm::GetInstance();
        farm.RegisterManagerOf(ZTexture::ClassID);
        farm.RegisterManagerOf(24);
        Texture = new ZTexture("GUI/t.dds");
        Texture->SetName("GUI/t.dds");
        Texture->SetWidth(256);
        Texture->SetHeight(256);
        farm.ForbidenAddObject(Texture);
        Click = new ZSound();
        Click->SetName("click");
        farm.ForbidenAddObject(Click);
        GUI = new ZGUI();
        GUI->SetName("rig");
    }
    void TearDown() override
    {
        GUI->Release();
        ZGUI::SetScene(nullptr);
        ZGUI::SetFont(nullptr);
        ZClassFarm::DeleteInstance();
        SoundDriver = nullptr;
        delete Sound;
    }
    bool Send(uint32_t type, int x, int y, uint32_t param2 = 0)
    {
        ZMessagePacket packet;
        packet.Message = ZMessage{type, Pos(x, y), param2};
        return GUI->HandleMessage(&packet);
    }
    // A left press and release at the point (press, click, release).
    void ClickAt(int x, int y)
    {
        Send(ZGUIM_LEFTPRESS, x, y);
        Send(ZGUIM_LEFTRELEASE, x, y);
    }
    void Key(uint32_t code) { Send(ZGUIM_KEYPRESSED, 0, 0, ZGUIMakeShortcut(code, 0)); }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            ZMessagePacket packet;
            packet.Message = ZMessage{ZGUIM_CHARACTER, static_cast<uint8_t>(*c), 0};
            GUI->HandleMessage(&packet);
        }
    }
    template <class T = ZGUIControl> T* Add(ZGUI_CONTROL_DESC d, uint32_t parent = 0)
    {
        const uint32_t id = GUI->AddControl(d, parent);
        EXPECT_NE(id, 0u) << d.Title;
        return dynamic_cast<T*>(GUI->FindControl(id));
    }
    // Fetches the textures and draws the sheet; the sprites drawn.
    std::vector<Sprite> Draw()
    {
        GUI->UpdateTexture();
        Device.Sprites.clear();
        GUI->Render(&Device, nullptr);
        return Device.Sprites;
    }
    void Tick(float seconds) { GUI->Update(seconds, nullptr); }
    size_t Clicks() const { return Sound->GetPlayed().size(); }

    FakeScene Scene;
    FakeFont Font;
    SpriteDevice Device;
    ZRecordingSoundDriver* Sound = nullptr;
    ZTexture* Texture = nullptr;
    ZSound* Click = nullptr;
    ZGUI* GUI = nullptr;
};

inline std::string Text(const ZRect& r)
{
    return std::to_string(r.MinX) + "," + std::to_string(r.MinY) + "," + std::to_string(r.MaxX) + "," +
           std::to_string(r.MaxY);
}

using Strings = std::vector<std::string>;
} // namespace guitest
