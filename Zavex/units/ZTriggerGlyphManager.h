#pragma once
// ZTriggerGlyphManager: the object manager of trigger glyphs, ZTriggerGlyph (class id 26, "tgh").
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZTriggerGlyph;

class ZAVEX_API ZTriggerGlyphManager final : public ZTypedObjectManager<ZTriggerGlyph>,
                                             public ZSingleton<ZTriggerGlyphManager>
{
public:
    ZTriggerGlyphManager();
    ~ZTriggerGlyphManager() override;
};

template <> ZAVEX_API ZTriggerGlyphManager* ZSingleton<ZTriggerGlyphManager>::Instance;
