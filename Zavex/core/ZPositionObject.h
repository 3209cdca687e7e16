#pragma once
// ZPositionObject: the class-8 object, a ZObject with one position and no property of its own; the elements
// of position collections (property type 264). Assignment copies the ZObject part and the position.
#include "ZExport.h"
#include "core/ZObject.h"
#include "core/ZVector3.h"
#include "core/ZClassIds.h"

class ZAVEX_API ZPositionObject : public ZObject
{
public:
    static constexpr ZTCLSID ClassID = ZCLSID_POSITION_OBJECT;

    ZPositionObject(); // class id 8, position (0, 0, 0)
    ZPositionObject(const ZPositionObject& other);

    /* 0 */ ~ZPositionObject() override;
    /* 8 */ ZObject& operator=(ZObject& other) override;

    ZVector3& GetPosition() { return m_Position; }
    const ZVector3& GetPosition() const { return m_Position; }
    void SetPosition(const ZVector3& position) { m_Position = position; }

protected:
    ZVector3 m_Position;
};
