#include "gui/ZGUI.h"

ZGUI* ZGUI::activeGUI = nullptr;
ZGUIDIALOGRESULT ZGUI::DialogResult = ZGUIDR_OPEN;
ZUNITCOMMANDS ZGUI::DefaultAction = static_cast<ZUNITCOMMANDS>(ZGUI::NoAction);
ZUNITCOMMANDS ZGUI::OverrideAction = static_cast<ZUNITCOMMANDS>(ZGUI::NoAction);
int32_t ZGUI::Pointer = 0;
int32_t ZGUI::PointerOverride = ZGUI::NoPointerOverride;
ZSPECIAL_OPTION ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
bool ZGUI::selecting = false;

ZGUI::ZGUI()
    : m_Visible(true)
    , m_Animating(false)
    , m_IdCounter(0)
{
    SetClassID(29);
    DialogResult = ZGUIDR_OPEN;
    if (!activeGUI)
        activeGUI = this;
}

ZGUI& ZGUI::operator=(ZGUI& other)
{
    if (this != &other)
        ZObject::operator=(other);
    return *this;
}

ZGUI::~ZGUI()
{
    // The active sheet is borrowed: a destroyed sheet stops being the one that receives messages.
    if (activeGUI == this)
        activeGUI = nullptr;
}

uint32_t ZGUI::Update(float, ZMatrix4*)
{
    return 0;
}

long ZGUI::Render(ZRenderDevice*, ZMatrix4*)
{
    return 0;
}

bool ZGUI::HandleMessage(ZMessagePacket*)
{
    // A sheet without controls takes nothing.
    return false;
}

bool ZGUI::Save(ZFile*)
{
    return false;
}
