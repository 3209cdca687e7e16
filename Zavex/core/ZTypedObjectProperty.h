#pragma once
// ZTypedObjectProperty<Type, T>: a property holding one plain value of kind Type stored as T (the instances
// below are the only ones). Text forms: "%d" for 1 and 2, "%f" for 3, "T"/"F" for 4, the text itself for 6
// and 7, numbers in "%f" joined by single spaces for the vectors, the matrix (elements 0 to 11) and the
// colours. Reading text: C atol/atof for numbers (out-of-range integers saturate), 'T' or 't' first for true,
// text cut to 63 characters for 6; vector, matrix and colour texts start from the kind's default (zero, the
// identity, colour 1) and keep it in the components the text does not supply.
//
// Assignment and comparison only take values of the same kind: another kind leaves the value unchanged and
// compares unequal.
#include "ZExport.h"
#include "core/ZObjectProperty.h"

#include <string>

class ZVector3;
class ZVector4;
class ZMatrix4;
class ZColorRGB;
class ZColorRGBA;

template <ZTCLSID Type, class T> class ZAVEX_API ZTypedObjectProperty : public ZObjectProperty
{
public:
    using ValueType = T;

    // A property over the field at value (registered, not owned) or over storage it owns.
    ZTypedObjectProperty(const char* name, void* value, bool ownsValue);
    // A property owning new storage holding the kind's default value.
    static ZTypedObjectProperty* CreateOwned(const char* name);

    /* 0 */ ~ZTypedObjectProperty() override;
    /* 3 */ std::string GetPropertyValueAsString() override;
    /* 4 */ void SetPropertyValue(void* v) override;
    /* 6 */ void SetPropertyValueAsString(const char* text) override;
    /* 7 */ ZTCLSID GetPropertyType() override { return Type; }
    /* 8 */ ZObjectProperty& operator=(ZObjectProperty& other) override;
    /* 9 */ bool IsEqual(ZObjectProperty& other) override;
};

// One instance per value kind; type 5 is built as 6.
using ZIntObjectProperty = ZTypedObjectProperty<1, int32_t>;
using ZInt2ObjectProperty = ZTypedObjectProperty<2, int32_t>;
using ZFloatObjectProperty = ZTypedObjectProperty<3, float>;
using ZBoolObjectProperty = ZTypedObjectProperty<4, bool>;
using ZTextObjectProperty = ZTypedObjectProperty<6, char>; // a 64-character buffer
using ZStringObjectProperty = ZTypedObjectProperty<7, std::string>;
using ZVector3ObjectProperty = ZTypedObjectProperty<8, ZVector3>;
using ZVector4ObjectProperty = ZTypedObjectProperty<9, ZVector4>;
using ZMatrix4ObjectProperty = ZTypedObjectProperty<11, ZMatrix4>;
using ZColorRGBObjectProperty = ZTypedObjectProperty<12, ZColorRGB>;
using ZColorRGBAObjectProperty = ZTypedObjectProperty<13, ZColorRGBA>;

extern template class ZTypedObjectProperty<1, int32_t>;
extern template class ZTypedObjectProperty<2, int32_t>;
extern template class ZTypedObjectProperty<3, float>;
extern template class ZTypedObjectProperty<4, bool>;
extern template class ZTypedObjectProperty<6, char>;
extern template class ZTypedObjectProperty<7, std::string>;
extern template class ZTypedObjectProperty<8, ZVector3>;
extern template class ZTypedObjectProperty<9, ZVector4>;
extern template class ZTypedObjectProperty<11, ZMatrix4>;
extern template class ZTypedObjectProperty<12, ZColorRGB>;
extern template class ZTypedObjectProperty<13, ZColorRGBA>;
