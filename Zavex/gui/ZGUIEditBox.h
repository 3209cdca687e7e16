#pragma once
// ZGUIEditBox<N> (control type 3, N the description's Long1st, 0 to 5): an edit box around a
// ZGUITextBox<N>. Boxes that show a number (N 3 to 5) take keys but their text does not change by typing.
#include "ZExport.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUITextBox.h"

template <int N> class ZAVEX_API ZGUIEditBox : public ZGUIEditBoxBase
{
public:
    explicit ZGUIEditBox(const ZGUI_CONTROL_DESC& description)
        : ZGUIEditBoxBase(description)
    {
        AttachTextBox(new ZGUITextBox<N>(TextBoxDescription(description)));
    }
    /* 0 */ ~ZGUIEditBox() override = default;
    using ZGUIEditBoxBase::operator=;

    ZGUITextBox<N>* GetTypedTextBox() const { return static_cast<ZGUITextBox<N>*>(m_TextBox); }
};
