/*
 * Gives the importer interface's virtual destructor its one out-of-line definition.
 */
#include "core/ZGeometryIO.h"

ZGeometryIO::~ZGeometryIO() = default;
