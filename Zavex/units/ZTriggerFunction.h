#pragma once
// ZTriggerFunction (class id 25, "tfn"): a leaf of a trigger's condition tree. Its routine, taken by name
// from the condition registry when one of its text properties changes, decides it; the routine reads the
// condition's own properties ("Param_1", ...) by name. Without a routine a condition is false.
#include "ZExport.h"
#include "core/ZObject.h"

class ZTriggerFunction;
using ZTRIGGERFUNCTION = bool (*)(ZTriggerFunction* condition);

class ZAVEX_API ZTriggerFunction : public ZObject
{
public:
    // No routine, no properties; class id 25.
    ZTriggerFunction();
    ZTriggerFunction(const ZTriggerFunction& other);
    // The object part, then the routine.
    ZTriggerFunction& operator=(ZTriggerFunction& other);
    using ZObject::operator=;

    /* 0 */ ~ZTriggerFunction() override;
    // A changed text property names the routine.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;

    // The routine's result for this condition; false without a routine.
    bool Evaluate();
    ZTRIGGERFUNCTION GetRoutine() const { return m_Routine; }
    void SetRoutine(ZTRIGGERFUNCTION routine) { m_Routine = routine; }

private:
    ZTRIGGERFUNCTION m_Routine;
};
