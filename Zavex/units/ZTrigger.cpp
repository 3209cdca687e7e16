/*
 * Implements the trigger, its condition tree and the two kinds of object that run a named routine.
 * The trigger itself holds plain pointers to the root glyph and the action, and nothing here ties
 * the condition's result to the action's Execute. A changed text property looks a routine up in a
 * registry and stores it; evaluation later walks from a glyph through its operands down to the
 * functions, whose routines supply the truth values. The class ids set in the constructors steer
 * that walk.
 */
#include "units/ZTrigger.h"

#include "units/ZTriggerAction.h"
#include "units/ZTriggerFunction.h"
#include "units/ZTriggerGlyph.h"
#include "units/ZTriggerActionRegistry.h"
#include "units/ZTriggerFunctionRegistry.h"
#include "core/ZClassIds.h"
#include "core/ZObjectProperty.h"

namespace {
// The value type of a text-buffer property (both buffer kinds report it).
constexpr ZTCLSID TextPropertyType = 6;
} // namespace

// ---- ZTrigger

ZTrigger::ZTrigger()
    : m_Action(nullptr)
    , m_Loop(0)
    , m_Enabled(0)
    , m_Glyph(nullptr)
{
    RegisterProperties();
    SetClassID(ZCLSID_TRIGGER);
}

ZTrigger::ZTrigger(const ZTrigger& other)
    : ZObject(other)
    , m_Action(other.m_Action)
    , m_Loop(other.m_Loop)
    , m_Enabled(other.m_Enabled)
    , m_Glyph(other.m_Glyph)
{
    // Registration passes the addresses of this object's own fields, so the copy registers for
    // itself; assignment needs no such step because the addresses stay the same.
    RegisterProperties();
}

ZTrigger& ZTrigger::operator=(ZTrigger& other)
{
    if (this != &other) {
        ZObject::operator=(other);
        m_Action = other.m_Action;
        m_Loop = other.m_Loop;
        m_Enabled = other.m_Enabled;
        m_Glyph = other.m_Glyph;
    }
    return *this;
}

ZTrigger::~ZTrigger() = default;

void ZTrigger::RegisterProperties()
{
    RegisterProperty("Action", ZCLSID_TRIGGER_ACTION, &m_Action);
    RegisterProperty("Glyph", ZCLSID_TRIGGER_GLYPH, &m_Glyph);
    RegisterProperty("Loop", &m_Loop);
    RegisterProperty("Enabled", &m_Enabled);
}

// ---- ZTriggerGlyph

ZTriggerGlyph::ZTriggerGlyph()
    : m_Type(0)
    , m_Left(nullptr)
    , m_Right(nullptr)
{
    RegisterProperties();
    // Evaluate picks its branch by this id, so a glyph without it would count as false.
    SetClassID(ZCLSID_TRIGGER_GLYPH);
}

ZTriggerGlyph::ZTriggerGlyph(const ZTriggerGlyph& other)
    : ZObject(other)
    , m_Type(other.m_Type)
    , m_Left(other.m_Left)
    , m_Right(other.m_Right)
{
    RegisterProperties();
}

ZTriggerGlyph& ZTriggerGlyph::operator=(ZTriggerGlyph& other)
{
    if (this != &other) {
        ZObject::operator=(other);
        m_Type = other.m_Type;
        m_Left = other.m_Left;
        m_Right = other.m_Right;
    }
    return *this;
}

ZTriggerGlyph::~ZTriggerGlyph() = default;

void ZTriggerGlyph::RegisterProperties()
{
    RegisterProperty("Type", 2, &m_Type);
    RegisterProperty("LeftGlyph", ZCLSID_TRIGGER_GLYPH, &m_Left);
    RegisterProperty("RightGlyph", ZCLSID_TRIGGER_GLYPH, &m_Right);
    // The function names bind to the same two fields as the glyph names, so setting "LeftFunction"
    // replaces a "LeftGlyph" set earlier.
    RegisterProperty("LeftFunction", ZCLSID_TRIGGER_FUNCTION, &m_Left);
    RegisterProperty("RightFunction", ZCLSID_TRIGGER_FUNCTION, &m_Right);
}

// Recurses down the tree. Take And over a true function and an Or glyph whose operands are a false
// function and null: the Or gives false, so the And gives false.
bool ZTriggerGlyph::Evaluate(ZObject* node)
{
    if (!node)
        return false;
    if (node->GetClassID() == ZCLSID_TRIGGER_FUNCTION)
        return static_cast<ZTriggerFunction*>(node)->Evaluate();
    // The class id must be checked before the cast below, since an operand is only known as a
    // ZObject.
    if (node->GetClassID() != ZCLSID_TRIGGER_GLYPH)
        return false;
    const ZTriggerGlyph* glyph = static_cast<ZTriggerGlyph*>(node);
    switch (glyph->m_Type) {
    case And:
        // A false left operand settles the result, so the routines under the right one do not run.
        return Evaluate(glyph->m_Left) && Evaluate(glyph->m_Right);
    case Or:
        return Evaluate(glyph->m_Left) || Evaluate(glyph->m_Right);
    // A new glyph has type 0 and ends up here until its type is set to 1 or 2.
    default:
        return false;
    }
}

// ---- ZTriggerFunction

ZTriggerFunction::ZTriggerFunction()
    : m_Routine(nullptr)
{
    SetClassID(ZCLSID_TRIGGER_FUNCTION);
}

ZTriggerFunction::ZTriggerFunction(const ZTriggerFunction& other)
    : ZObject(other)
    , m_Routine(other.m_Routine)
{}

ZTriggerFunction& ZTriggerFunction::operator=(ZTriggerFunction& other)
{
    if (this != &other) {
        ZObject::operator=(other);
        m_Routine = other.m_Routine;
    }
    return *this;
}

ZTriggerFunction::~ZTriggerFunction() = default;

// The type is checked before the value is read as characters, so a change to a number or reference
// property keeps the current routine.
void ZTriggerFunction::PropertyChanged(ZObjectProperty* property)
{
    // Any text property names the routine; a name the registry lacks leaves none.
    if (property && property->GetPropertyType() == TextPropertyType)
        m_Routine =
            ZTriggerFunctionRegistry::GetInstance().Find(static_cast<const char*>(property->GetPropertyValue()));
}

bool ZTriggerFunction::Evaluate()
{
    // The routine receives this object so that it can read its parameters from the object's
    // properties.
    return m_Routine ? m_Routine(this) : false;
}

// ---- ZTriggerAction

ZTriggerAction::ZTriggerAction()
    : m_Routine(nullptr)
{
    SetClassID(ZCLSID_TRIGGER_ACTION);
}

ZTriggerAction::ZTriggerAction(const ZTriggerAction& other)
    : ZObject(other)
    , m_Routine(other.m_Routine)
{}

ZTriggerAction& ZTriggerAction::operator=(ZTriggerAction& other)
{
    if (this != &other) {
        ZObject::operator=(other);
        m_Routine = other.m_Routine;
    }
    return *this;
}

ZTriggerAction::~ZTriggerAction() = default;

void ZTriggerAction::PropertyChanged(ZObjectProperty* property)
{
    // Any text property names the routine; a name the registry lacks leaves none.
    if (property && property->GetPropertyType() == TextPropertyType)
        m_Routine = ZTriggerActionRegistry::GetInstance().Find(static_cast<const char*>(property->GetPropertyValue()));
}

void ZTriggerAction::Execute()
{
    if (m_Routine)
        m_Routine(this);
}
