#pragma once
// ZCollectionProperty: the collection of position objects (type 264, elements of class 8). It differs from a
// collection reference only in assignment: it appends a new ZPositionObject copied from each element of the
// other collection.
#include "ZExport.h"
#include "core/ZObjectReferenceProperty.h"

class ZAVEX_API ZCollectionProperty : public ZObjectReferenceProperty
{
public:
    ZCollectionProperty(const char* name, ZTCLSID type, void* value, bool ownsValue, ZObjectPropertiesHolder* owner);

    /* 0 */ ~ZCollectionProperty() override;
    /* 8 */ ZObjectProperty& operator=(ZObjectProperty& other) override;
};
