#pragma once
// ZTriggerAction (class id 27, "tga"): what a trigger does. Its routine is taken by name from the action
// registry when one of its text properties changes; without a routine Execute does nothing.
#include "ZExport.h"
#include "core/ZObject.h"

class ZTriggerAction;
using ZTRIGGERACTION = void (*)(ZTriggerAction* action);

class ZAVEX_API ZTriggerAction : public ZObject
{
public:
    // No routine, no properties; class id 27.
    ZTriggerAction();
    ZTriggerAction(const ZTriggerAction& other);
    // The object part, then the routine.
    ZTriggerAction& operator=(ZTriggerAction& other);
    using ZObject::operator=;

    /* 0 */ ~ZTriggerAction() override;
    // A changed text property names the routine.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;

    void Execute();
    ZTRIGGERACTION GetRoutine() const { return m_Routine; }
    void SetRoutine(ZTRIGGERACTION routine) { m_Routine = routine; }

private:
    ZTRIGGERACTION m_Routine;
};
