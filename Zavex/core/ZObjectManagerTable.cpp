/*
 * Stores a borrowed pointer to the manager rows with their count, and finds a row by class id with
 * a linear scan.
 */
#include "core/ZObjectManagerTable.h"

namespace {
const ZObjectManagerRow* s_rows = nullptr;
size_t s_count = 0;
} // namespace

void ZSetObjectManagerTable(const ZObjectManagerRow* rows, size_t count)
{
    s_rows = rows;
    // Null rows force a zero count, which keeps the search loop off them.
    s_count = rows ? count : 0;
}

const ZObjectManagerRow* ZGetObjectManagerTable(size_t* count)
{
    if (count)
        *count = s_count;
    return s_rows;
}

const ZObjectManagerRow* ZFindObjectManagerRow(ZTCLSID classId)
{
    for (size_t i = 0; i < s_count; ++i) {
        if (s_rows[i].ClassID == classId)
            return &s_rows[i];
    }
    return nullptr;
}
