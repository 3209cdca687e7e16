/*
 * Holds one borrowed map script pointer, null until installed.
 */
#include "world/IMapScript.h"

namespace {
IMapScript* s_script = nullptr;
} // namespace

void ZSetMapScript(IMapScript* script)
{
    s_script = script;
}

IMapScript* ZGetMapScript()
{
    return s_script;
}
