/*
 * Sets up the trigger glyph manager from the table row for class id 26, which must be present.
 */
#include "units/ZTriggerGlyphManager.h"

#include "core/ZObjectManagerTable.h"
#include "units/ZTriggerGlyph.h"

template <> ZAVEX_API ZTriggerGlyphManager* ZSingleton<ZTriggerGlyphManager>::Instance = nullptr;

ZTriggerGlyphManager::ZTriggerGlyphManager()
    : ZTypedObjectManager<ZTriggerGlyph>(*ZFindObjectManagerRow(26))
{}

ZTriggerGlyphManager::~ZTriggerGlyphManager() = default;
