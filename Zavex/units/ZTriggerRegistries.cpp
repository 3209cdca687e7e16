#include "units/ZTriggerActionRegistry.h"
#include "units/ZTriggerFunctionRegistry.h"

#include "core/ZNode.h"
#include "core/ZObjectProperty.h"
#include "world/ZRegion.h"

namespace {
// The object a reference property holds, or null when the property is missing, is no single-object
// reference (plain values and collections are not read as objects) or has no storage.
ZObject* ReferencedObject(ZObject* holder, const char* name)
{
    ZObjectProperty* property = holder->GetProperty(name);
    if (!property)
        return nullptr;
    const ZTCLSID type = property->GetPropertyType();
    if (type <= 13 || (type & 0x100) != 0)
        return nullptr;
    auto* slot = static_cast<ZObject**>(property->GetPropertyValue());
    return slot ? *slot : nullptr;
}
} // namespace

// ---- ZTriggerFunctionRegistry

ZTriggerFunctionRegistry::ZTriggerFunctionRegistry()
    : m_Routines{{"InRegion", &ZTriggerFunctionRegistry::InRegion}}
{}

ZTriggerFunctionRegistry& ZTriggerFunctionRegistry::GetInstance()
{
    static ZTriggerFunctionRegistry registry;
    return registry;
}

ZTRIGGERFUNCTION ZTriggerFunctionRegistry::Find(const char* name) const
{
    if (!name)
        return nullptr;
    const auto found = m_Routines.find(name);
    return found == m_Routines.end() ? nullptr : found->second;
}

bool ZTriggerFunctionRegistry::InRegion(ZTriggerFunction* condition)
{
    if (!condition)
        return false;
    auto* region = dynamic_cast<ZRegion*>(ReferencedObject(condition, "Param_1"));
    auto* node = dynamic_cast<ZNode*>(ReferencedObject(condition, "Param_2"));
    if (!region || !node)
        return false;
    return region->Contain(node->GetPosition());
}

// ---- ZTriggerActionRegistry

ZTriggerActionRegistry::ZTriggerActionRegistry()
    : m_Routines{{"Action1", &ZTriggerActionRegistry::Action1}}
{}

ZTriggerActionRegistry& ZTriggerActionRegistry::GetInstance()
{
    static ZTriggerActionRegistry registry;
    return registry;
}

ZTRIGGERACTION ZTriggerActionRegistry::Find(const char* name) const
{
    if (!name)
        return nullptr;
    const auto found = m_Routines.find(name);
    return found == m_Routines.end() ? nullptr : found->second;
}

void ZTriggerActionRegistry::Action1(ZTriggerAction* action)
{
    if (!action)
        return;
    // Reads each property's name; the action has no effect on the game.
    const long count = action->GetPropertiesCount();
    for (long i = 0; i < count; ++i)
        static_cast<void>(action->GetProperty(static_cast<int>(i))->GetName());
}
