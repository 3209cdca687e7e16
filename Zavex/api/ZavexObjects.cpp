// The facade's object and property services for an editing tool: one selected object at a time, its named
// and typed properties read and set as text, its collection properties, objects created and saved through
// the class farm, and the walk over the data files of a search-path kind.
//
// Readers fail (E_FAIL) without a selected object; setters and collection operations then do nothing and
// give 0. A property named that the selected object lacks also fails a reader (its value pointer is null).
// Value texts are copied into the caller's buffer as they stand; the caller's buffer must hold them.
#include "api/Zavex.h"

#include "ZCaseCompare.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZNode.h"
#include "core/ZObject.h"
#include "core/ZObjectProperty.h"
#include "scene/ZSceneManager.h"

#include <cstring>
#include <string>

namespace {
// The last names the file search gave out (empty when it gave none).
std::string g_firstFileName;
std::string g_nextFileName;

void CopyText(char* buffer, const std::string& text)
{
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}
} // namespace

void Zavex::ChangeSelection(ZObject* object)
{
    if (m_SelectedObject && m_SelectedObject != object)
        m_SelectedObject->Release();
    else if (m_SelectedObject == object && object)
        object->Release(); // the same object again: keep one reference
    m_SelectedObject = object;
    m_CurrentProperty = object ? object->GetProperty(static_cast<int>(m_PropertyIndex)) : nullptr;
}

ZNode* Zavex::FindChild(ZNode* node, ZTCLSID classId, const char* name)
{
    if (!node || !name)
        return nullptr;
    const long count = node->GetChildrenSize();
    for (long i = 0; i < count; ++i) {
        ZNode* child = node->GetChild(static_cast<int>(i));
        if (!child)
            continue;
        if (child->GetClassID() == classId && ZPlatformCaseCompare(child->GetName(), name) == 0)
            return child;
        if (ZNode* found = FindChild(child, classId, name))
            return found;
    }
    return nullptr;
}

ZObjectProperty* Zavex::SelectedProperty(const char* name) const
{
    return m_SelectedObject && name ? m_SelectedObject->GetProperty(name) : nullptr;
}

// ---- Selecting

long Zavex::GetSelectedObj(ZObject** object)
{
    *object = m_SelectedObject;
    return 0;
}

long Zavex::SelectNextObject()
{
    return 0;
}

long Zavex::SelectPreviousObject()
{
    return 0;
}

long Zavex::SetSelectObjectNo()
{
    return 0;
}

long Zavex::SelectObject(ZObject* object)
{
    if (!object)
        return E_FAIL;
    ChangeSelection(object);
    return 0;
}

long Zavex::SelectObject(ZTCLSID classId, char* name)
{
    ZObject* object = ZSceneManager::GetInstance().GetObject(classId, name);
    ChangeSelection(object);
    return object ? 0 : E_FAIL;
}

long Zavex::SelectChildObject(ZTCLSID classId, char* name)
{
    auto* node = dynamic_cast<ZNode*>(m_SelectedObject);
    if (!node)
        return E_FAIL;
    ZNode* found = FindChild(node->GetParent() ? node->GetParent() : node, classId, name);
    if (!found)
        return E_FAIL;
    found->AddRef();
    ChangeSelection(found);
    return 0;
}

long Zavex::GetSelectedClassID(ZTCLSID* classId)
{
    if (m_SelectedObject)
        *classId = m_SelectedObject->GetClassID();
    return 0;
}

long Zavex::GetSelectedName(char** name)
{
    if (m_SelectedObject)
        CopyText(*name, m_SelectedObject->GetName());
    return 0;
}

// ---- Properties

long Zavex::GetPropertyValue(char* name, char** value)
{
    return get_PropertyValue(name, value);
}

long Zavex::SetPropertyValue(char* name, char* value)
{
    if (m_SelectedObject && name)
        m_SelectedObject->SetProperty(name, value);
    return 0;
}

long Zavex::get_PropertyCount(unsigned long* count)
{
    *count = 0;
    if (!m_SelectedObject)
        return E_FAIL;
    *count = static_cast<unsigned long>(m_SelectedObject->GetPropertiesCount());
    return 0;
}

long Zavex::get_PropertyIndex(unsigned long* index)
{
    *index = m_PropertyIndex;
    return 0;
}

long Zavex::put_PropertyIndex(unsigned long index)
{
    if (!m_SelectedObject || index >= static_cast<unsigned long>(m_SelectedObject->GetPropertiesCount()))
        return E_FAIL;
    m_PropertyIndex = static_cast<uint32_t>(index);
    m_CurrentProperty = m_SelectedObject->GetProperty(static_cast<int>(index));
    return 0;
}

long Zavex::get_PropertyName(char** name)
{
    if (!m_SelectedObject || !m_CurrentProperty)
        return E_FAIL;
    *name = const_cast<char*>(m_CurrentProperty->GetName());
    return 0;
}

long Zavex::put_PropertyValue(char* value)
{
    if (m_SelectedObject && m_CurrentProperty) {
        m_CurrentProperty->SetPropertyValueAsString(value);
        m_SelectedObject->PropertyChanged(m_CurrentProperty);
    }
    return 0;
}

long Zavex::get_PropertyValue(char* name, char** value)
{
    ZObjectProperty* property = SelectedProperty(name);
    if (!property)
        return E_FAIL;
    *value = static_cast<char*>(property->GetPropertyValue());
    return 0;
}

long Zavex::get_PropertyValue(unsigned long index, char** value)
{
    ZObjectProperty* property = m_SelectedObject ? m_SelectedObject->GetProperty(static_cast<int>(index)) : nullptr;
    if (!property)
        return E_FAIL;
    *value = static_cast<char*>(property->GetPropertyValue());
    return 0;
}

long Zavex::get_PropertyValue(char** value)
{
    if (!m_SelectedObject || !m_CurrentProperty)
        return E_FAIL;
    *value = static_cast<char*>(m_CurrentProperty->GetPropertyValue());
    return 0;
}

long Zavex::get_PropertyValueAsString(char* name, char* text)
{
    ZObjectProperty* property = SelectedProperty(name);
    if (!property)
        return E_FAIL;
    CopyText(text, property->GetPropertyValueAsString());
    return 0;
}

long Zavex::get_PropertyValueAsString(unsigned long index, char* text)
{
    ZObjectProperty* property = m_SelectedObject ? m_SelectedObject->GetProperty(static_cast<int>(index)) : nullptr;
    if (!property)
        return E_FAIL;
    CopyText(text, property->GetPropertyValueAsString());
    return 0;
}

long Zavex::get_PropertyValueAsString(char* text)
{
    if (!m_SelectedObject || !m_CurrentProperty)
        return E_FAIL;
    CopyText(text, m_CurrentProperty->GetPropertyValueAsString());
    return 0;
}

long Zavex::get_PropertyCLSID(ZTCLSID* classId)
{
    if (!m_SelectedObject || !m_CurrentProperty)
        return E_FAIL;
    *classId = m_CurrentProperty->GetPropertyType();
    return 0;
}

// ---- Collections

long Zavex::InsertObject(char* propertyName, char* objectName, char* nameOut)
{
    if (m_SelectedObject)
        m_SelectedObject->InsertObject(propertyName, objectName, nameOut);
    return 0;
}

long Zavex::RemoveObjectByName(char* propertyName, char* objectName)
{
    if (m_SelectedObject)
        m_SelectedObject->RemoveObject(propertyName, objectName);
    return 0;
}

long Zavex::RemoveObjectByIndex(char*, unsigned long)
{
    return 0;
}

long Zavex::CollectionSize(char* propertyName, unsigned long* size)
{
    if (m_SelectedObject)
        *size = static_cast<unsigned long>(m_SelectedObject->CollectionSize(propertyName));
    return 0;
}

long Zavex::SwapByIndex(char* propertyName, unsigned long i, unsigned long j)
{
    if (m_SelectedObject)
        m_SelectedObject->Swap(propertyName, static_cast<int32_t>(i), static_cast<int32_t>(j));
    return 0;
}

long Zavex::SwapByName(char* propertyName, char* a, char* b)
{
    if (m_SelectedObject)
        m_SelectedObject->Swap(propertyName, a, b);
    return 0;
}

// ---- Objects and files

long Zavex::CreateObject(ZTCLSID classId, unsigned long param, ZObject** object)
{
    *object = ZClassFarm::GetInstance().ForbidenCreateObject(classId, param);
    return 0;
}

long Zavex::CreateObject(ZTCLSID, char*)
{
    return 0;
}

long Zavex::ReleaseObject(ZTCLSID, char*)
{
    return 0;
}

long Zavex::SaveObject(ZTCLSID classId, char* name)
{
    // A file that was not written is a failure.
    return ZClassFarm::GetInstance().SaveObject(classId, name) ? 0 : E_FAIL;
}

long Zavex::GetFirstFile(ZTFILESYSPATH kind, char** name)
{
    const char* found = ZFileSystem::GetInstance().GetFirstFileName(kind);
    g_firstFileName = found ? found : "";
    *name = g_firstFileName.data();
    return 0;
}

long Zavex::GetNextFile(char** name)
{
    const char* found = ZFileSystem::GetInstance().GetNextFileName();
    g_nextFileName = found ? found : "";
    *name = g_nextFileName.data();
    return 0;
}

long Zavex::CloseFileFind()
{
    ZFileSystem::GetInstance().CloseFileFind();
    return 0;
}
