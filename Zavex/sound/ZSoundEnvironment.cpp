/*
 * Keeps one borrowed environment pointer, null until Set is called and never deleted here.
 */
#include "sound/ZSoundEnvironment.h"

namespace {
ZSoundEnvironment* g_environment = nullptr;
} // namespace

ZSoundEnvironment* ZSoundEnvironment::Get()
{
    return g_environment;
}

void ZSoundEnvironment::Set(ZSoundEnvironment* environment)
{
    g_environment = environment;
}
