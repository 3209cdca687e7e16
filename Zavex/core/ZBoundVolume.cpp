/*
 * Holds the virtual destructor's body, through which derived volumes are destroyed by base
 * pointer.
 */
#include "core/ZBoundVolume.h"

ZBoundVolume::~ZBoundVolume() = default;
