#pragma once
// ZGUIGridFrame (control type 14): lays out children of one control type (the cell type, the description's
// Long1st) in cells: SecRect (scaled) is the first cell, its own left and top the spacing; Rec8THTexture's
// top is the column count and its left the row count; Long2nd set fills row by row, else column by column.
// Children take the cells in ascending id order. A child dragged out leaves a disabled placeholder (one of
// its clones) in its cell until it comes back. Main thread only.
#include "ZExport.h"
#include "gui/ZGUIFrame.h"

#include <cstdint>
#include <vector>

class ZAVEX_API ZGUIGridFrame : public ZGUIFrame
{
public:
    // Whether a grid of that cell type exists (types 4 and 8 make grids that stay empty).
    static bool IsCellType(int32_t type);

    explicit ZGUIGridFrame(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUIGridFrame() override;
    // Drops and drag enter/leave go to the grid itself, not to its children; a drop ends the GUI's drag (the
    // dropped control stays detached when the grid took it).
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // Passed on to the parent.
    /* 23 */ bool ChildNotification(ZMessage message, ZGUIControl* child) override;
    // Only children of the cell type; one with the id of a child already there replaces it.
    /* 26 */ bool AddChild(ZGUIControl* control, const ZGUI_CONTROL_DESC* description) override;
    // Leaves a disabled placeholder in the child's cell (unless placeholders are off).
    /* 27 */ bool RemoveChild(ZGUIControl* control) override;
    /* 28 */ bool ProcessMessage(ZMessage message) override;
    // The rectangle, children or not (a grid takes drops while empty).
    /* 30 */ bool IsInside(long x, long y) override;
    using ZGUIFrame::operator=;
    using ZGUIFrame::Update;

    void Layout();
    void PlaceChildren();
    void SetPlaceholders(bool on) { m_Placeholders = on; }
    const std::vector<ZRect>& GetCells() const { return m_Cells; }
    ZGUI_CONTROL_TYPE GetCellType() const { return m_CellType; }

private:
    int32_t m_Columns;
    int32_t m_Rows;
    bool m_Placeholders;
    std::vector<ZRect> m_Cells;
    ZRect m_Cell;
    ZGUI_CONTROL_TYPE m_CellType;
    bool m_RowOrder;
};
