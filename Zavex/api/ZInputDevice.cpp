#include "api/ZInputDevice.h"

#include "ZSDLInput.h"
#include "ZWindowMessageQueue.h"

#include <cstring>

namespace {
ZInputDevice* Instance = nullptr;
constexpr uint8_t Down = 0x80;

uint32_t ModifierBit(int code)
{
    switch (code) {
    case ZInputDevice::KeyLeftShift:
        return 1;
    case ZInputDevice::KeyRightShift:
        return 2;
    case ZInputDevice::KeyLeftCtrl:
        return 4;
    case ZInputDevice::KeyRightCtrl:
        return 8;
    case ZInputDevice::KeyLeftAlt:
        return 16;
    case ZInputDevice::KeyRightAlt:
        return 32;
    default:
        return 0;
    }
}
} // namespace

ZInputDevice* ZInputDevice::Create(LostCallback callback, uint64_t window)
{
    Destroy();
    Instance = new ZInputDevice(callback, window);
    Instance->SetUp();
    return Instance;
}

ZInputDevice* ZInputDevice::Find()
{
    return Instance;
}

void ZInputDevice::Destroy()
{
    delete Instance;
    Instance = nullptr;
}

ZInputDevice::ZInputDevice(LostCallback callback, uint64_t window)
    : m_LostCallback(callback)
    , m_Window(window)
{}

ZInputDevice::~ZInputDevice()
{
    ZWindowMessageQueue::Get().SetEventListener(nullptr, nullptr);
    if (m_Mouse)
        m_Mouse->UnacquireMouse();
    if (m_Keyboard)
        m_Keyboard->UnacquireKeyboard();
}

void ZInputDevice::SetUp()
{
    m_Input = &ZSDLInput::Get();
    // The window's event pump feeds the keyboard and the mouse.
    ZWindowMessageQueue::Get().SetEventListener(&ZSDLInput::OnEvent, nullptr);
    m_Keyboard = m_Input;
    m_Keyboard->AcquireKeyboard();
    m_Mouse = m_Input;
    m_Mouse->SetBufferSize(ZSDLInput::DefaultBufferSize);
    m_ButtonsSwapped = m_Input->ButtonsSwapped() ? 1 : 0;
    m_Mouse->AcquireMouse();
}

bool ZInputDevice::ReadKeyboard()
{
    return m_Keyboard && m_Keyboard->ReadKeyboard(m_CurrentKeys);
}

bool ZInputDevice::ReadMouse()
{
    return m_Mouse && m_Mouse->ReadMouse(m_CurrentMouse);
}

void ZInputDevice::Update()
{
    std::memcpy(m_PreviousKeys, m_CurrentKeys, sizeof m_CurrentKeys);
    m_PreviousMouse = m_CurrentMouse;
    m_CurrentMouse = ZMouseState{};

    bool keyboardRead = ReadKeyboard();
    if (!keyboardRead) {
        if (m_Keyboard && m_Keyboard->AcquireKeyboard())
            keyboardRead = ReadKeyboard();
        if (m_LostCallback)
            m_LostCallback();
    }
    if (!keyboardRead) {
        std::memset(m_CurrentKeys, 0, sizeof m_CurrentKeys);
        return;
    }
    if (!ReadMouse()) {
        if (m_Mouse && m_Mouse->AcquireMouse())
            ReadMouse();
        if (m_LostCallback)
            m_LostCallback();
    }
}

bool ZInputDevice::IsKey(uint8_t code) const
{
    return (m_CurrentKeys[code] & Down) != 0;
}

bool ZInputDevice::IsKeyUp(uint8_t code) const
{
    return (m_CurrentKeys[code] & Down) == 0 && (m_PreviousKeys[code] & Down) != 0;
}

bool ZInputDevice::IsAnyKeyDown() const
{
    for (uint8_t key : m_CurrentKeys) {
        if ((key & Down) != 0)
            return true;
    }
    return false;
}

long ZInputDevice::GetKeyPressed() const
{
    uint32_t modifiers = 0;
    uint32_t key = 0;
    for (int code = 0; code < 256; ++code) {
        if (m_CurrentKeys[code] == 0)
            continue;
        const uint32_t bit = ModifierBit(code);
        if (bit != 0)
            modifiers |= bit;
        else
            key = static_cast<uint32_t>(code);
    }
    return static_cast<long>(key * 65536 + modifiers);
}

bool ZInputDevice::IsMouse(uint8_t button) const
{
    return button < 8 && (m_CurrentMouse.Buttons[button] & Down) != 0;
}

bool ZInputDevice::IsMButtonChanged(uint8_t button) const
{
    return button < 8 && ((m_CurrentMouse.Buttons[button] ^ m_PreviousMouse.Buttons[button]) & Down) != 0;
}

bool ZInputDevice::IsWheel() const
{
    return m_CurrentMouse.Z != 0;
}

bool ZInputDevice::IsWheelUp() const
{
    return m_CurrentMouse.Z > 0;
}

bool ZInputDevice::IsWheelDown() const
{
    return m_CurrentMouse.Z < 0;
}

long ZInputDevice::GetMouseX() const
{
    return m_CurrentMouse.X;
}

long ZInputDevice::GetMouseY() const
{
    return m_CurrentMouse.Y;
}

long ZInputDevice::GetMouseZ() const
{
    return m_CurrentMouse.Z;
}
