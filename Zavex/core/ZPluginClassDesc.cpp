/*
 * Gives the abstract descriptor its destructor body, which Release runs through slot 0.
 */
#include "core/ZPluginClassDesc.h"

ZPluginClassDesc::~ZPluginClassDesc() = default;
