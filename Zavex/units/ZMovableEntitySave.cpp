// A unit's map-script lines: what the level's script functions Z_AddEntity, Z_ActivateWeapon and
// Z_ModifyProperty read back into the same unit.
#include "units/ZMovableEntity.h"

#include "core/ZFile.h"
#include "core/ZObjectProperty.h"
#include "units/ZWeaponEntity.h"

#include <cstring>
#include <string>

namespace {
// The contents of a Lua string literal for text: a double quote or a backslash gets a backslash before it.
std::string Escaped(const char* text)
{
    std::string out;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        out += *c;
    }
    return out;
}

const char* DescriptionName(ZObject* object)
{
    ZObject* description = object->GetDescriptionPtr();
    return description ? description->GetName() : object->GetName();
}

// One Z_ModifyProperty line per property of object whose value differs from its description's.
void WriteDifferingProperties(ZFile* file, ZObject* object)
{
    ZObject* description = object->GetDescriptionPtr();
    if (!description || description == object)
        return;
    const long count = object->GetPropertiesCount();
    for (long i = 0; i < count; ++i) {
        ZObjectProperty* property = object->GetProperty(static_cast<int>(i));
        const char* name = property->GetName();
        if (std::strcmp(name, "Object name") == 0 || std::strcmp(name, "Origin") == 0)
            continue;
        ZObjectProperty* original = description->GetProperty(name);
        if (!original || property->IsEqual(*original))
            continue;
        file->WriteF("Z_ModifyProperty(\"%s\",\"%s\");\n", Escaped(name).c_str(),
                     Escaped(property->GetPropertyValueAsString().c_str()).c_str());
    }
}
} // namespace

bool ZMovableEntity::SaveEntity(ZFile* file)
{
    file->WriteF("Z_AddEntity(0.00,0.00,0.00,\"America\",\"%s\",\"1.000000 0.000000 0.000000 0.000000 0.000000 "
                 "1.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000\");\n",
                 Escaped(DescriptionName(this)).c_str());
    WriteDifferingProperties(file, this);
    for (long i = 0; i < GetWeaponsCount(); ++i) {
        ZWeaponEntity* weapon = GetWeapon(i);
        if (!weapon)
            continue;
        file->WriteF("Z_ActivateWeapon(\"%s\");\n", Escaped(DescriptionName(weapon)).c_str());
        WriteDifferingProperties(file, weapon);
    }
    return true;
}
