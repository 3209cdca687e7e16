#pragma once
// ZTriggerFunctionRegistry: the routines a trigger condition (ZTriggerFunction) can be given, by name. The
// names compare case-sensitively, byte for byte; a name the registry does not hold gives a null routine.
// Held: "InRegion", true when the region in the condition's property "Param_1" contains the position of the
// scene node in its property "Param_2" (false when either property is missing, is not an object reference or
// holds no object of that kind).
// Made at the first lookup and kept until the process ends. Main thread only.
#include "ZExport.h"
#include "units/ZTriggerFunction.h"

#include <map>
#include <string>

class ZAVEX_API ZTriggerFunctionRegistry
{
public:
    static ZTriggerFunctionRegistry& GetInstance();

    // The routine of that name, or null (also for a null name).
    ZTRIGGERFUNCTION Find(const char* name) const;

    // The "InRegion" routine.
    static bool InRegion(ZTriggerFunction* condition);

private:
    ZTriggerFunctionRegistry();
    std::map<std::string, ZTRIGGERFUNCTION> m_Routines;
};
