#pragma once
// ZGUITextBox<N> (control type 5, N the description's Long1st, 0 to 5): a text box that can watch a
// variable and show its value. N 0 and 1 watch a text pointer (the pointer, not the characters) and set
// the text measured; N 2 sets it without measuring; N 3, 4 and 5 watch a long, an unsigned long and a
// float and show it as "%d", "%u" or "%f" (after the title and " = " while the title is shown).
#include "ZExport.h"
#include "gui/ZGUITextBoxBase.h"

#include <type_traits>

template <int N> struct ZGUITextBoxValue
{
    using Type = const char*;
};
template <> struct ZGUITextBoxValue<3>
{
    using Type = long;
};
template <> struct ZGUITextBoxValue<4>
{
    using Type = unsigned long;
};
template <> struct ZGUITextBoxValue<5>
{
    using Type = float;
};

template <int N> class ZAVEX_API ZGUITextBox : public ZGUITextBoxBase
{
    static_assert(N >= 0 && N <= 5, "text boxes come in six kinds");

public:
    using ValueType = typename ZGUITextBoxValue<N>::Type;

    explicit ZGUITextBox(const ZGUI_CONTROL_DESC& description);
    /* 0 */ ~ZGUITextBox() override;
    // Shows the watched value again when it changed.
    /* 24 */ void Update(float& elapsed) override;
    using ZGUITextBoxBase::operator=;
    using ZGUITextBoxBase::Update;

    // Watches the variable (borrowed; null stops watching) and shows its value at once.
    void BindValue(ValueType* value);

private:
    void ShowValue();

    ValueType* m_Bound;
    ValueType m_Cached;
};

extern template class ZGUITextBox<0>;
extern template class ZGUITextBox<1>;
extern template class ZGUITextBox<2>;
extern template class ZGUITextBox<3>;
extern template class ZGUITextBox<4>;
extern template class ZGUITextBox<5>;
