/*
 * Reads, writes, copies and compares one stored value through an untyped pointer, with a kind
 * number fixed at compile time deciding how the bytes are treated. Text coming in is parsed into a
 * local value and then stored; going out, a copy is loaded and formatted. Kinds 6 and 7 take
 * branches of their own, since a text buffer is larger than its T and a std::string cannot be
 * copied byte by byte. Assignment and comparison check the kind first, because only an equal kind
 * makes the cast of the other property's pointer valid.
 */
#include "core/ZTypedObjectProperty.h"

#include "core/ZColorRGB.h"
#include "core/ZColorRGBA.h"
#include "core/ZMatrix4.h"
#include "core/ZStringConvert.h"
#include "core/ZVector3.h"
#include "core/ZVector4.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Values are moved in and out of their storage with memcpy: a registered field may be any suitably sized
// member (the node's position is three floats inside its matrix), so it is never read through a T lvalue.
template <class T> T Load(const void* storage)
{
    T value;
    // Exactly sizeof(T) bytes are read, so the storage must hold at least that many; it need not
    // be aligned for T.
    std::memcpy(static_cast<void*>(&value), storage, sizeof(T));
    return value;
}

template <class T> void Store(void* storage, const T& value)
{
    std::memcpy(storage, static_cast<const void*>(&value), sizeof(T));
}

std::string FormatFloat(float value)
{
    // 64 characters hold the longest finite float: FLT_MAX prints 39 digits, the point and 6
    // decimals, 46 characters, or 47 with a minus sign.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    if (length >= 0 && static_cast<size_t>(length) < sizeof(buffer))
        return std::string(buffer, static_cast<size_t>(length));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%f", static_cast<double>(value));
    text.resize(static_cast<size_t>(length));
    return text;
}

// C atol on a 32-bit long: the leading decimal integer, 0 when there is none; beyond the range it saturates.
int32_t ParseInt(const char* text)
{
    // Parsed in 64 bits first, so that a number beyond 32 bits can be noticed and clamped:
    // "3000000000" becomes 2147483647. Parsing stops at the first character that does not fit, so
    // "12abc" gives 12.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Takes the leading number and ignores the rest: "1.5x" gives 1.5, and text without a number gives
// 0.
float ParseFloat(const char* text)
{
    return std::strtof(text, nullptr);
}

// The text of a 64-character buffer: up to its terminator, never past the buffer.
std::string BufferText(const void* storage)
{
    const char* text = static_cast<const char*>(storage);
    return std::string(text, strnlen(text, ZObjectProperty::NameSize));
}

// T is char for this kind, so sizeof(T) is 1 while the storage is NameSize characters: the sized
// copies used for the plain kinds would move a single character.
template <ZTCLSID Type> constexpr bool IsBuffer = Type == 6;
template <ZTCLSID Type> constexpr bool IsString = Type == 7;
} // namespace

template <ZTCLSID Type, class T>
ZTypedObjectProperty<Type, T>::ZTypedObjectProperty(const char* name, void* value, bool ownsValue)
    : ZObjectProperty(name, value, ownsValue, nullptr)
{}

// The allocations here must match the deletes in the destructor: new[] for the buffer, plain new
// otherwise. The trailing parentheses zero the buffer, so a new text property reads as empty.
template <ZTCLSID Type, class T>
ZTypedObjectProperty<Type, T>* ZTypedObjectProperty<Type, T>::CreateOwned(const char* name)
{
    void* storage = nullptr;
    if constexpr (IsBuffer<Type>)
        storage = new char[NameSize]();
    else if constexpr (IsString<Type>)
        storage = new std::string();
    else
        storage = new T(); // zero numbers, false, zero vectors, identity matrix, colour 1
    return new ZTypedObjectProperty(name, storage, true);
}

// Frees through the type the storage was allocated with. Storage handed to the constructor with
// ownsValue set must therefore come from new T, or from new char[] for kind 6.
template <ZTCLSID Type, class T> ZTypedObjectProperty<Type, T>::~ZTypedObjectProperty()
{
    if (!m_OwnsValue || !m_Value)
        return;
    if constexpr (IsBuffer<Type>)
        delete[] static_cast<char*>(m_Value);
    else
        delete static_cast<T*>(m_Value);
}

template <ZTCLSID Type, class T> std::string ZTypedObjectProperty<Type, T>::GetPropertyValueAsString()
{
    if (!m_Value)
        return std::string();
    if constexpr (Type == 1 || Type == 2) {
        return std::to_string(Load<int32_t>(m_Value));
    } else if constexpr (Type == 3) {
        return FormatFloat(Load<float>(m_Value));
    } else if constexpr (Type == 4) {
        // Only the byte 1 counts as true, so a stored 2 gives "F". It is read as unsigned char
        // because a bool holding anything but 0 or 1 is undefined.
        return Load<unsigned char>(m_Value) == 1 ? "T" : "F";
    } else if constexpr (IsBuffer<Type>) {
        return BufferText(m_Value);
    } else if constexpr (IsString<Type>) {
        return *static_cast<const std::string*>(m_Value);
    } else if constexpr (Type == 8) {
        return ZVector32String(Load<ZVector3>(m_Value));
    } else if constexpr (Type == 9) {
        return ZVector42String(Load<ZVector4>(m_Value));
    } else if constexpr (Type == 11) {
        return ZMatrix42String(Load<ZMatrix4>(m_Value));
    } else if constexpr (Type == 12) {
        return ZColorRGB2String(Load<ZColorRGB>(m_Value));
    } else {
        static_assert(Type == 13);
        return ZColorRGBA2String(Load<ZColorRGBA>(m_Value));
    }
}

// v must point to a value of this property's own kind; that cannot be checked here, so operator=
// compares the kinds before it calls.
template <ZTCLSID Type, class T> void ZTypedObjectProperty<Type, T>::SetPropertyValue(void* v)
{
    if (!v || !m_Value || v == m_Value)
        return;
    if constexpr (IsBuffer<Type>) {
        ZCopyName(static_cast<char*>(m_Value), static_cast<const char*>(v));
    } else if constexpr (IsString<Type>) {
        *static_cast<std::string*>(m_Value) = *static_cast<const std::string*>(v);
    } else {
        // memmove rather than memcpy, since v may overlap the field, for instance as a
        // neighbouring part of the same matrix.
        std::memmove(m_Value, v, sizeof(T));
    }
}

// Null or empty text leaves the value as it was, so a text property is not emptied this way; for
// kind 7, SetPropertyValue with an empty std::string does that.
template <ZTCLSID Type, class T> void ZTypedObjectProperty<Type, T>::SetPropertyValueAsString(const char* text)
{
    if (!text || !*text || !m_Value)
        return;
    if constexpr (Type == 1 || Type == 2) {
        Store<int32_t>(m_Value, ParseInt(text));
    } else if constexpr (Type == 3) {
        Store<float>(m_Value, ParseFloat(text));
    } else if constexpr (Type == 4) {
        // Only the first character decides: "true" and "T" give 1, while "1" and "yes" give 0.
        const unsigned char byte = (text[0] == 'T' || text[0] == 't') ? 1 : 0;
        Store<unsigned char>(m_Value, byte);
    } else if constexpr (IsBuffer<Type>) {
        ZCopyName(static_cast<char*>(m_Value), text);
    } else if constexpr (IsString<Type>) {
        *static_cast<std::string*>(m_Value) = text;
    } else {
        T value; // the kind's default: zero vectors, identity matrix, colour 1
        if constexpr (Type == 8)
            ZString2Vector3(value, text);
        else if constexpr (Type == 9)
            ZString2Vector4(value, text);
        else if constexpr (Type == 11)
            ZString2Matrix4(value, text);
        else if constexpr (Type == 12)
            ZString2ColorRGB(value, text);
        else
            ZString2ColorRGBA(value, text);
        // Parsed into a local and copied as bytes, because the storage may not be a real T object.
        Store<T>(m_Value, value);
    }
}

// Kinds 1 and 2 both store int32_t, yet assigning one to the other does nothing: the kind numbers
// are compared, not the types.
template <ZTCLSID Type, class T> ZObjectProperty& ZTypedObjectProperty<Type, T>::operator=(ZObjectProperty& other)
{
    if (&other != this && other.GetPropertyType() == Type)
        SetPropertyValue(other.GetPropertyValue());
    return *this;
}

template <ZTCLSID Type, class T> bool ZTypedObjectProperty<Type, T>::IsEqual(ZObjectProperty& other)
{
    if (other.GetPropertyType() != Type)
        return false;
    const void* mine = m_Value;
    const void* theirs = other.GetPropertyValue();
    // Two properties without storage are equal; one with and one without are not.
    if (!mine || !theirs)
        return mine == theirs;
    if constexpr (Type == 4) {
        return Load<unsigned char>(mine) == Load<unsigned char>(theirs);
    } else if constexpr (IsBuffer<Type>) {
        // Bytes left behind the terminator by a longer earlier text make no difference.
        return BufferText(mine) == BufferText(theirs);
    } else if constexpr (IsString<Type>) {
        return *static_cast<const std::string*>(mine) == *static_cast<const std::string*>(theirs);
    } else {
        return Load<T>(mine) == Load<T>(theirs);
    }
}

// The member definitions exist only in this .cpp and the header declares these instances extern,
// so a new kind needs a line in both lists or its users will not link.
template class ZTypedObjectProperty<1, int32_t>;
template class ZTypedObjectProperty<2, int32_t>;
template class ZTypedObjectProperty<3, float>;
template class ZTypedObjectProperty<4, bool>;
template class ZTypedObjectProperty<6, char>;
template class ZTypedObjectProperty<7, std::string>;
template class ZTypedObjectProperty<8, ZVector3>;
template class ZTypedObjectProperty<9, ZVector4>;
template class ZTypedObjectProperty<11, ZMatrix4>;
template class ZTypedObjectProperty<12, ZColorRGB>;
template class ZTypedObjectProperty<13, ZColorRGBA>;
