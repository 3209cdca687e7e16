#pragma once
// ZTriggerActionRegistry: the routines a trigger action (ZTriggerAction) can be given, by name. The names
// compare case-sensitively, byte for byte; a name the registry does not hold gives a null routine.
// Held: "Action1", which reads the name of each of the action's properties and changes nothing.
// Made at the first lookup and kept until the process ends. Main thread only.
#include "ZExport.h"
#include "units/ZTriggerAction.h"

#include <map>
#include <string>

class ZAVEX_API ZTriggerActionRegistry
{
public:
    static ZTriggerActionRegistry& GetInstance();

    // The routine of that name, or null (also for a null name).
    ZTRIGGERACTION Find(const char* name) const;

    // The "Action1" routine.
    static void Action1(ZTriggerAction* action);

private:
    ZTriggerActionRegistry();
    std::map<std::string, ZTRIGGERACTION> m_Routines;
};
