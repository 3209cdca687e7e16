/*
 * Holds the out-of-line definition of the plug-in interface's virtual destructor.
 */
#include "core/ZPlugin.h"

ZPlugin::~ZPlugin() = default;
