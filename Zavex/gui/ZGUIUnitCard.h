#pragma once
// ZGUIUnitCard (control type 16): a small draggable frame that stands for one unit before a mission. It
// draws its own three parts (a rank picture, a type picture and a name line) under its texture's frame
// picture, lights up under the pointer, is selected and deselected by a press and is drawn at 0.2 opacity
// while dragged. The unit pool keeps one card from its sheet as a pattern and fills its grid with copies.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"

class ZGUIPictureBox;
class ZGUITextBoxBase;
class ZMovableEntity;

class ZAVEX_API ZGUIUnitCard : public ZGUIFrame
{
public:
    // Pictures: Rec1ST at rest, Rec2ND under the pointer, Rec3RD disabled, Rec4TH over a selected card;
    // places (scaled): Rec5TH the type picture, Rec6TH the rank picture, Rec7TH the name.
    explicit ZGUIUnitCard(const ZGUI_CONTROL_DESC& description);
    // Releases its three parts.
    /* 0 */ ~ZGUIUnitCard() override;
    // A copy of the card showing the same unit.
    /* 20 */ ZGUIControl* Clone() override;
    /* 21 */ void Draw(long x, long y) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    // The card's texture, its children's and its three parts'.
    /* 29 */ void UpdateTexture() override;
    // Its rectangle, whether or not the sheet gave it children (its parts are its own).
    /* 30 */ bool IsInside(long x, long y) override;
    using ZGUIFrame::operator=;
    using ZGUIFrame::Update;

    // Only a card without a unit takes one (not null): its parts show the unit's GUI texture; true.
    bool SetUnit(ZMovableEntity* unit);
    ZMovableEntity* GetUnit() const { return m_Unit; }
    ZGUIPictureBox* GetRankPicture() const { return m_Rank; }
    ZGUIPictureBox* GetTypePicture() const { return m_TypePicture; }
    ZGUITextBoxBase* GetNameText() const { return m_Name; }

private:
    ZMovableEntity* m_Unit; // borrowed
    ZRect m_Normal;
    ZRect m_Hover;
    ZRect m_SelectionPicture;
    ZRect m_TypePlace;
    ZRect m_RankPlace;
    ZRect m_NamePlace;
    ZGUIPictureBox* m_Rank;
    ZGUIPictureBox* m_TypePicture;
    ZGUITextBoxBase* m_Name;
};
