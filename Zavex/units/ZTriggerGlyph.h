#pragma once
// ZTriggerGlyph (class id 26, "tgh"): an inner node of a trigger's condition tree, the AND (type 1) or OR
// (type 2) of two operands, each a glyph or a condition function. "LeftGlyph" and "LeftFunction" are two
// names of the one left operand (likewise right): whichever was set last is the operand.
#include "ZExport.h"
#include "core/ZObject.h"

#include <cstdint>

class ZAVEX_API ZTriggerGlyph : public ZObject
{
public:
    static constexpr int32_t And = 1;
    static constexpr int32_t Or = 2;

    // No values set; properties "Type", "LeftGlyph", "RightGlyph", "LeftFunction", "RightFunction";
    // class id 26.
    ZTriggerGlyph();
    ZTriggerGlyph(const ZTriggerGlyph& other);
    // The object part, then the type and both operands (plain pointers, no new references).
    ZTriggerGlyph& operator=(ZTriggerGlyph& other);
    using ZObject::operator=;

    /* 0 */ ~ZTriggerGlyph() override;

    // Evaluates the node it is called on: a glyph (class id 26) by its type with short-circuit operands, a
    // condition function (class id 25) by its routine; any other node (or none) is false.
    static bool Evaluate(ZObject* node);
    bool Evaluate() { return Evaluate(this); }

    int32_t GetType() const { return m_Type; }
    void SetType(int32_t type) { m_Type = type; }
    ZObject* GetLeft() const { return m_Left; }   // borrowed
    ZObject* GetRight() const { return m_Right; } // borrowed
    void SetOperands(ZObject* left, ZObject* right)
    {
        m_Left = left;
        m_Right = right;
    }

private:
    void RegisterProperties();

    int32_t m_Type;
    ZObject* m_Left;
    ZObject* m_Right;
};
