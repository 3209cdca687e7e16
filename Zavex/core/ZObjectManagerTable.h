#pragma once
// The class farm's manager table: one row per class id that has an object manager, with the manager's file
// extension, search-path kind and id flag (1: objects that pass through the farm get an object id), in the
// order in which the managers are registered: the engine's start-up registers its rows top to bottom, then
// the GUI start-up registers the GUI rows. A row whose class does not exist in the engine yet has no manager
// accessor; the class farm skips it until the class lands.
//
// Only the mechanism lives here: the rows name managers of every folder, so the facade hands them over
// (ZSetObjectManagerTable) when the library loads. Until then the table is empty.
#include "ZExport.h"
#include "core/ZTCLSID.h"
#include "core/ZTPath.h"

#include <cstddef>

class ZObjectManager;

enum ZMANAGERSTARTUP : int
{
    ZMS_ENGINE = 0, // registered by the engine-wide start-up
    ZMS_GUI = 1,    // registered by the GUI start-up
};

struct ZObjectManagerRow
{
    ZTCLSID ClassID;
    const char* Extension; // without the dot
    ZTFILESYSPATH PathKind;
    bool IdFlag;
    ZMANAGERSTARTUP Startup;
    // The manager's singleton, created on first use (borrowed); null while the class does not exist.
    ZObjectManager* (*Manager)();
};

// Installs the rows (borrowed; they must outlive the engine), replacing any earlier table; null empties it.
ZAVEX_API void ZSetObjectManagerTable(const ZObjectManagerRow* rows, size_t count);
// The rows in registration order; count receives their number.
ZAVEX_API const ZObjectManagerRow* ZGetObjectManagerTable(size_t* count);
// The row of that class id, or null when the class has no manager row.
ZAVEX_API const ZObjectManagerRow* ZFindObjectManagerRow(ZTCLSID classId);
