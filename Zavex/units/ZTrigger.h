#pragma once
// ZTrigger (class id 16, "tgr"): a mission trigger pairing a condition tree (a ZTriggerGlyph root) with
// an action (ZTriggerAction). Data only: nothing in the running game evaluates triggers.
#include "ZExport.h"
#include "core/ZObject.h"

#include <cstdint>

class ZAVEX_API ZTrigger : public ZObject
{
public:
    // No values set; properties "Action", "Glyph", "Loop", "Enabled" in this order; class id 16.
    ZTrigger();
    ZTrigger(const ZTrigger& other);
    // The object part (ZObject::operator=), then the own fields (references copied as plain pointers).
    ZTrigger& operator=(ZTrigger& other);
    using ZObject::operator=;

    /* 0 */ ~ZTrigger() override;

    ZObject* GetAction() const { return m_Action; }   // borrowed
    ZObject* GetCondition() const { return m_Glyph; } // borrowed
    int32_t GetLoop() const { return m_Loop; }
    int32_t GetEnabled() const { return m_Enabled; }

private:
    void RegisterProperties();

    ZObject* m_Action; // a ZTriggerAction (class id 27)
    int32_t m_Loop;
    int32_t m_Enabled;
    ZObject* m_Glyph; // the root ZTriggerGlyph (class id 26)
};
