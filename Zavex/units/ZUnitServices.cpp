#include "units/ZUnitServices.h"

namespace {
ZUnitServices* Installed = nullptr;
ZUnitServices* Default = nullptr;
} // namespace

ZUnitServices& ZUnitServices::Get()
{
    return Installed ? *Installed : *Default;
}

void ZUnitServices::Install(ZUnitServices* services)
{
    Installed = services;
}

void ZUnitServices::SetDefault(ZUnitServices* services)
{
    Default = services;
}
