/*
 * Creates, copies and destroys the callback object, whose only data besides the base's is the
 * handler pointer.
 */
#include "gui/ZGUICallback.h"

ZGUICallback::ZGUICallback()
    : m_Function(nullptr)
{
    SetClassID(ClassID);
}

ZGUICallback& ZGUICallback::operator=(ZGUICallback& other)
{
    if (this != &other) {
        ZObject::operator=(other);
        m_Function = other.m_Function;
    }
    return *this;
}

ZGUICallback::~ZGUICallback() = default;
