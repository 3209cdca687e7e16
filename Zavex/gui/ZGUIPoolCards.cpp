// The unit pool and the unit card.
#include "core/ZFloatToInt.h"
#include "gui/ZGUI.h"
#include "gui/ZGUICheckBox.h"
#include "gui/ZGUIGeometry.h"
#include "gui/ZGUIGridFrame.h"
#include "gui/ZGUIPictureBox.h"
#include "gui/ZGUIPlainFrame.h"
#include "gui/ZGUIPool.h"
#include "gui/ZGUITextBox.h"
#include "gui/ZGUIUnitCard.h"
#include "render/ZRenderDevice.h"
#include "render/ZTexture.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"

#include <cstdio>

using ZGUIGeometry::Scaled;

namespace {
// A part of a card: the card's description at the place with its own title, type and picture.
ZGUI_CONTROL_DESC Part(const ZGUI_CONTROL_DESC& card, ZGUI_CONTROL_TYPE type, const char* title, const ZRect& place,
                       const ZRect& picture, ZGUIControl* parent)
{
    // Starting from the card's whole description lets a part share everything that is not replaced
    // below.
    ZGUI_CONTROL_DESC d = card;
    d.ControlType = type;
    std::snprintf(d.Title, sizeof(d.Title), "%s", title);
    d.BoundRect = place;
    d.RecTexture[0] = picture;
    // Clears the card's own values, so that a part does not take them as settings of its own type.
    d.Long1st = 0;
    d.Long2nd = 0;
    d.Parent = parent;
    d.MessageParent = nullptr;
    return d;
}
} // namespace

// ---- ZGUIUnitCard

ZGUIUnitCard::ZGUIUnitCard(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
    , m_Unit(nullptr)
    , m_Normal(description.RecTexture[0])
    , m_Hover(description.RecTexture[1])
    , m_SelectionPicture(description.RecTexture[3])
    , m_TypePlace(Scaled(description.RecTexture[4]))
    , m_RankPlace(Scaled(description.RecTexture[5]))
    , m_NamePlace(Scaled(description.RecTexture[6]))
    , m_Rank(nullptr)
    , m_TypePicture(nullptr)
    , m_Name(nullptr)
{
    // RecTexture 0 to 3 are pictures (normal, hover, disabled, selection) in texture coordinates
    // and stay unscaled; 4 to 6 are places on the card and are scaled to the screen.
    m_DisabledTextureRect = description.RecTexture[2];
    m_MovesWhenDragged = true;
    m_DragOpacity = 0.2f;
    // The three parts name the card as parent but are not passed to AddChild, so the card itself
    // draws them, updates their textures and releases them.
    m_Rank = new ZGUIPictureBox(Part(description, ZGUI_PICTUREBOX, "Rank", m_RankPlace, ZRect(32, 10, 161, 143), this));
    m_TypePicture =
        new ZGUIPictureBox(Part(description, ZGUI_PICTUREBOX, "Type", m_TypePlace, ZRect(0, 155, 23, 177), this));
    auto* name =
        new ZGUITextBox<0>(Part(description, ZGUI_TEXTBOX, "Name", m_NamePlace, ZRect(170, 170, 171, 171), this));
    name->SetText("Corin Ember");
    m_Name = name;
    // The parts take the card's drag opacity so that the whole card fades alike while dragged. The
    // casts give the braced list a single element type.
    for (ZGUIControl* part : {static_cast<ZGUIControl*>(m_Rank), static_cast<ZGUIControl*>(m_TypePicture),
                              static_cast<ZGUIControl*>(m_Name)})
        part->m_DragOpacity = m_DragOpacity;
}

ZGUIUnitCard::~ZGUIUnitCard()
{
    m_Rank->Release();
    m_TypePicture->Release();
    m_Name->Release();
}

bool ZGUIUnitCard::SetUnit(ZMovableEntity* unit)
{
    // A card takes a unit once: a second call fails and leaves the first unit in place.
    if (m_Unit || !unit)
        return false;
    m_Unit = unit;
    ZObject* texture = unit->GetGUITexture();
    // All the parts get the unit's texture as custom data, which a picture box draws in place of
    // the sheet's.
    m_Rank->SetCustomData(texture);
    m_TypePicture->SetCustomData(texture);
    m_Name->SetCustomData(texture);
    return true;
}

ZGUIControl* ZGUIUnitCard::Clone()
{
    ZGUIControl* clone = ZGUIFrame::Clone();
    // Gives the copy the same unit. When this card has none, SetUnit refuses the null and the copy
    // can still be given a unit later, as Initialize does.
    if (auto* card = dynamic_cast<ZGUIUnitCard*>(clone))
        card->SetUnit(m_Unit);
    return clone;
}

void ZGUIUnitCard::UpdateTexture()
{
    ZGUIFrame::UpdateTexture();
    // The parts are held apart from the children, so the call is handed on to each here.
    m_Rank->UpdateTexture();
    m_TypePicture->UpdateTexture();
    m_Name->UpdateTexture();
}

bool ZGUIUnitCard::IsInside(long x, long y)
{
    // Goes straight to ZGUIControl's test, passing over the one of ZGUIFrame.
    return ZGUIControl::IsInside(x, y);
}

void ZGUIUnitCard::Draw(long x, long y)
{
    if (!m_Visible)
        return;
    const long left = m_Rect.MinX + x;
    const long top = m_Rect.MinY + y;
    // Draws from back to front: children, parts, the card's own picture, then the selection
    // picture. The card's picture therefore lies over the parts.
    DrawChildControls(left, top);
    for (ZGUIControl* part : {static_cast<ZGUIControl*>(m_Rank), static_cast<ZGUIControl*>(m_TypePicture),
                              static_cast<ZGUIControl*>(m_Name)}) {
        // Handed down before each draw, so that the parts change to their drag opacity together
        // with the card.
        part->m_Dragging = m_Dragging;
        part->Draw(left, top);
    }
    ZRenderDevice* device = ZGUI::GetDrawDevice();
    ZTexture* texture = GetTexture();
    // Children and parts are already drawn by now; only the card's own pictures need the device
    // and texture here.
    if (!device || !texture)
        return;
    const float opacity = m_Dragging ? m_DragOpacity : 1.0f;
    ZRect current = m_CurrentTextureRect;
    device->DrawSprite(texture, left, top, m_Rect.MaxX + x, m_Rect.MaxY + y, &current, true, opacity);
    if (m_Selected) {
        ZRect selection = m_SelectionPicture;
        device->DrawSprite(texture, left, top, m_Rect.MaxX + x, m_Rect.MaxY + y, &selection, true, opacity);
    }
}

bool ZGUIUnitCard::ProcessMessage(ZMessage message)
{
    // Works in two steps: this switch changes the selection and the picture, and the one after the
    // base call decides whether the message counts as taken.
    switch (message.Type) {
    case ZGUIM_LEFTPRESS:
        SetSelection(!m_Selected);
        break;
    case ZGUIM_LEFTRELEASE:
    case ZGUIM_RIGHTRELEASE:
    case ZGUIM_ENTER:
        // A disabled card keeps its current picture, whatever the pointer does.
        if (!m_Disabled)
            m_CurrentTextureRect = m_Hover;
        break;
    case ZGUIM_LEAVE:
    case ZGUIM_FOCUSLOST:
        if (!m_Disabled)
            m_CurrentTextureRect = m_Normal;
        break;
    default:
        break;
    }
    // The base class's answer is dropped; the switch below gives the result.
    ZGUIControl::ProcessMessage(message);
    switch (message.Type) {
    case ZGUIM_LEFTDOUBLECLICK:
    case ZGUIM_LEFTDROP:
    case ZGUIM_NOTMADE:
    case ZGUIM_RIGHTDRAG:
    case ZGUIM_RIGHTDROP:
    case ZGUIM_CHARACTER:
    case ZGUIM_KEYPRESSED:
    case ZGUIM_STATECHANGED:
        return false;
    default:
        // Relies on the order of the message values: a new type numbered above ZGUIM_FOCUSLOST is
        // not taken, while one below it is taken unless listed above.
        return message.Type <= ZGUIM_FOCUSLOST;
    }
}

// ---- ZGUIPool

ZGUIPool::ZGUIPool(const ZGUI_CONTROL_DESC& description)
    : ZGUIFrame(description)
    , SoldierPool(nullptr)
    , VehiclePool(nullptr)
    , SoldierUpgrades(nullptr)
    , VehicleUpgrades(nullptr)
    , VehicleSwitch(nullptr)
    , SoldierSwitch(nullptr)
    , m_Grid(nullptr)
    , m_Pattern(nullptr)
    , m_PlainFrame(nullptr)
    , m_Player(nullptr)
{}

ZGUIPool::~ZGUIPool()
{
    // The pattern and the plain frame never went through ZGUIFrame::AddChild, so they are released
    // here. The grid did, and is left to the base class.
    if (m_Pattern)
        m_Pattern->Release();
    if (m_PlainFrame)
        m_PlainFrame->Release();
}

bool ZGUIPool::ChildNotification(ZMessage, ZGUIControl*)
{
    return false;
}

bool ZGUIPool::AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description)
{
    if (!control)
        return false;
    switch (control->GetType()) {
    case ZGUI_GRIDFRAME: {
        auto* grid = dynamic_cast<ZGUIGridFrame*>(control);
        // The base AddChild comes last in the test, so a second grid or one of another cell type
        // is refused before it can become a child. m_Grid is set only once the grid has been
        // added.
        if (m_Grid || !grid || grid->GetCellType() != ZGUI_PICTUREBOX || !ZGUIFrame::AddChild(control, description))
            return false;
        m_Grid = grid;
        return true;
    }
    case ZGUI_UNITCARD: {
        auto* card = dynamic_cast<ZGUIUnitCard*>(control);
        if (m_Pattern || !card)
            return false;
        // Kept without the base AddChild, which leaves the pattern out of the drawn children, so
        // its parent has to be set by hand. A second card is refused.
        m_Pattern = card;
        card->m_Parent = this;
        return true;
    }
    case ZGUI_PLAINFRAME: {
        auto* plain = dynamic_cast<ZGUIPlainFrame*>(control);
        if (m_PlainFrame || !plain)
            return false;
        // Held in the same way as the pattern: outside the children, with the parent set by hand.
        m_PlainFrame = plain;
        plain->m_Parent = this;
        return true;
    }
    default:
        return ZGUIFrame::AddChild(control, description);
    }
}

bool ZGUIPool::SwitchUpgradesView(ZGUIControl* control)
{
    auto* pool = control ? dynamic_cast<ZGUIPool*>(control->GetParentControl()) : nullptr;
    if (!pool || !pool->SoldierPool || !pool->VehiclePool || !pool->SoldierUpgrades || !pool->VehicleUpgrades ||
        !pool->VehicleSwitch || !pool->SoldierSwitch)
        return false;
    // The switch that was just used wins: with vehicles on, pressing the soldier switch turns the
    // vehicle switch off.
    if (pool->VehicleSwitch->IsPressed() && pool->SoldierSwitch->IsPressed()) {
        // Setting a switch runs its callback again, which finds one switch on and lays out the views.
        if (control == pool->SoldierSwitch)
            pool->VehicleSwitch->SetPressed(false);
        else
            pool->SoldierSwitch->SetPressed(false);
    }
    // Read only now, after one switch may have been turned off. With soldiers on, the soldier pool
    // and its upgrades show and both vehicle frames are hidden; with both off, both pools show
    // without upgrades.
    const bool vehicles = pool->VehicleSwitch->IsPressed();
    const bool soldiers = pool->SoldierSwitch->IsPressed();
    pool->SoldierPool->Show(!vehicles);
    pool->VehiclePool->Show(!soldiers);
    pool->SwitchSoldiersUpgrades(soldiers);
    pool->SwitchVehiclesUpgrades(vehicles);
    return true;
}

void ZGUIPool::SwitchSoldiersUpgrades(bool show)
{
    SoldierUpgrades->Show(show);
}

void ZGUIPool::SwitchVehiclesUpgrades(bool show)
{
    VehicleUpgrades->Show(show);
}

bool ZGUIPool::Initialize(ZPlayer* player)
{
    if (!player || !SoldierPool || !m_Pattern)
        return false;
    // Set before the grid is looked up, so the player is kept even if the call then fails for want
    // of a grid.
    m_Player = player;
    auto* grid = dynamic_cast<ZGUIGridFrame*>(SoldierPool->GetChild("Riflemans"));
    if (!grid || grid->GetType() != ZGUI_GRIDFRAME)
        return false;
    ZMovableEntity* unit = nullptr;
    // Takes the last object in the player's list. If the list is empty or that object is not a
    // movable entity, unit stays null and SetUnit leaves the cards empty.
    if (player->GetObjectCount() > 0)
        unit = dynamic_cast<ZMovableEntity*>(player->GetObjectAt(player->GetObjectCount() - 1));
    // Done before the loop, so that the copies are made from a pattern that already has the first
    // cell's rectangle.
    if (!grid->GetCells().empty())
        m_Pattern->m_Rect = grid->GetCells().front();
    for (int i = 0; i < CardCount; ++i) {
        auto* card = dynamic_cast<ZGUIUnitCard*>(m_Pattern->Clone());
        if (!card)
            continue;
        // Cards 0 to 2 all get the same unit; cards 3 to 7 are given none here.
        if (i < UnitCards)
            card->SetUnit(unit);
        // The copy comes from a pattern whose parent is the pool, so both parents are pointed at
        // the grid before it is added.
        card->m_Parent = grid;
        card->m_MessageParent = grid;
        if (!grid->AddChild(card, nullptr))
            continue; // stays among the pattern's clones, released with it
        grid->Layout();
    }
    // True even if some copies failed or were refused by the grid.
    return true;
}
