#include "gui/ZGUIControl.h"

#include "core/ZClassFarm.h"

#include <algorithm>
#include <cstring>

namespace
{
void CopyText(char* to, size_t size, const char* from)
{
    const char* text = from ? from : "";
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(to, text, length);
    to[length] = '\0';
}

void DropReference(ZObject*& object)
{
    if (object) {
        ZObject* released = object;
        object = nullptr;
        released->Release();
    }
}
} // namespace

ZGUIControl::ZGUIControl(const ZGUI_CONTROL_DESC& description)
    : m_Title{}
    , m_ToolTip{}
    , m_PointerX(-1)
    , m_PointerY(-1)
    , m_ID(0)
    , m_Rect(description.BoundRect)
    , m_TextureName{}
    , m_Texture(nullptr)
    , m_CurrentTextureRect(description.RecTexture[0])
    , m_DisabledTextureRect(description.RecTexture[0])
    , m_Visible(true)
    , m_Disabled(false)
    , m_ShowTitle(false)
    , m_CustomData(nullptr)
    , m_Parent(description.Parent)
    , m_MessageParent(description.MessageParent)
    , m_CaptureChild(nullptr)
    , m_MovesWhenDragged(false)
    , m_Sound(nullptr)
    , m_GUI(description.GUI)
    , m_Callbacks{}
    , m_Font(0)
    , m_TextColour(description.FontColor)
    , m_Dragging(false)
    , m_Selected(false)
    , m_DragOpacity(0.5f)
    , m_Desc(description)
    , m_MovementDuration(0.3f)
    , m_MovementState(0)
    , m_MovementElapsed(0.0f)
    , m_MovementOffsetX(0)
    , m_MovementOffsetY(0)
{
    CopyText(m_Title, sizeof(m_Title), description.Title);
    CopyText(m_TextureName, sizeof(m_TextureName), description.Texture);
}

ZGUIControl::~ZGUIControl()
{
    for (std::vector<ZGUIControl*>* list : {&m_Children, &m_Clones}) {
        std::vector<ZGUIControl*> controls;
        controls.swap(*list);
        for (ZGUIControl* control : controls)
            control->Release();
    }
    DropReference(m_Texture);
    DropReference(m_Sound);
}

void ZGUIControl::Show(bool show)
{
    m_Visible = show;
}

void ZGUIControl::ShowTitle(bool show)
{
    m_ShowTitle = show;
}

void ZGUIControl::SetExternValue(long*, int)
{
}

void ZGUIControl::SetExternValue(float*, int)
{
}

bool ZGUIControl::operator<(const ZGUIControl& other) const
{
    return m_ID < other.m_ID;
}

bool ZGUIControl::operator>(const ZGUIControl& other) const
{
    return m_ID > other.m_ID;
}

ZGUIControl* ZGUIControl::GetChild(unsigned long index)
{
    return index < m_Children.size() ? m_Children[index] : nullptr;
}

ZGUIControl* ZGUIControl::GetChild(const char* title)
{
    if (!title)
        return nullptr;
    for (ZGUIControl* child : m_Children) {
        if (std::strcmp(child->m_Title, title) == 0)
            return child;
    }
    return nullptr;
}

void ZGUIControl::ResetTexture()
{
    m_CurrentTextureRect = m_Desc.RecTexture[0];
}

ZGUIControl* ZGUIControl::Clone()
{
    return nullptr;
}

void ZGUIControl::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    DrawChildControls(x + m_Rect.MinX, y + m_Rect.MinY);
}

void ZGUIControl::DrawChildControls(long x, long y)
{
    for (ZGUIControl* child : m_Children)
        child->Draw(x, y);
}

bool ZGUIControl::ChildNotification(ZMessage, ZGUIControl*)
{
    return false;
}

void ZGUIControl::UpdateChildControls(float& elapsed)
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        m_Children[i]->Update(elapsed);
}

bool ZGUIControl::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC*)
{
    if (!control || control == this)
        return false;
    control->m_Parent = this;
    m_Children.push_back(control);
    return true;
}

bool ZGUIControl::RemoveChild(ZGUIControl* control)
{
    auto it = std::find(m_Children.begin(), m_Children.end(), control);
    if (it == m_Children.end())
        return false;
    m_Children.erase(it);
    if (m_CaptureChild == control)
        m_CaptureChild = nullptr;
    control->m_Parent = nullptr;
    return true;
}

bool ZGUIControl::ProcessMessage(ZMessage message)
{
    if (message.Type == ZGUIM_POINTERMOVED || message.Type == ZGUIM_ENTER) {
        m_PointerX = static_cast<int16_t>(message.Param1 & 0xFFFF);
        m_PointerY = static_cast<int16_t>(message.Param1 >> 16);
    } else if (message.Type == ZGUIM_LEAVE) {
        m_PointerX = -1;
        m_PointerY = -1;
    }
    if (message.Type >= static_cast<uint32_t>(ZGUI_MESSAGE_TYPE_COUNT) || !m_Callbacks[message.Type])
        return false;
    m_Callbacks[message.Type](this);
    return true;
}

void ZGUIControl::UpdateTexture()
{
    if (m_Texture || !m_TextureName[0])
        return;
    m_Texture = ZClassFarm::GetInstance().GetObjectA(19, m_TextureName);
}

bool ZGUIControl::IsInside(long x, long y)
{
    return m_Visible && x >= m_Rect.MinX && x <= m_Rect.MaxX && y >= m_Rect.MinY && y <= m_Rect.MaxY;
}

void ZGUIControl::ResetButton()
{
    for (ZGUIControl* child : m_Children)
        child->ResetButton();
}

bool ZGUIControl::SetSelection(bool selected)
{
    m_Selected = selected;
    return true;
}

void ZGUIControl::RegisterFunction(ZGUI_MESSAGE_TYPE type, ZGUICALLBACK callback)
{
    if (type < 0 || type >= ZGUI_MESSAGE_TYPE_COUNT)
        return;
    m_Callbacks[type] = callback;
    if (callback && (type == ZGUIM_STATECHANGED || type == ZGUIM_INITIALISE))
        callback(this);
}
