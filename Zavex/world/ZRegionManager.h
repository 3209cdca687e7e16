#pragma once
// ZRegionManager: the object manager of regions, ZRegion (class id 28, "rgn", search-path kind 24). Regions
// are loaded from their object files ("<name>.rgn") by the manager's file loader and kept by name.
//
// An object file makes its region through the class farm, whose creation parameter is the region's kind:
//     local r = Z_CreateInstance(28, "Harbour", 1)            -- 1 a circle, 0 (or none) a box
//     Z_SetProperty(r, "Center", 8, "10 0 10")
//     Z_SetProperty(r, "Perimeter", 8, "14 0 10")
//     Loading_RetVal = r
// The kind is not a property, so a region saved and loaded again through the generic CreateObject table
// comes back as a box.
#include "ZExport.h"
#include "core/ZSingleton.h"
#include "core/ZTypedObjectManager.h"

class ZRegion;

class ZAVEX_API ZRegionManager final : public ZTypedObjectManager<ZRegion>, public ZSingleton<ZRegionManager>
{
public:
    ZRegionManager();
    ~ZRegionManager() override;

    // A new region of kind param (1 a circle, else a box) with class id 28 and its point properties, one
    // reference for the caller; not held. Null when the allocation fails.
    /* 3 */ ZObject* CreateObject(unsigned long param) override;
    // Regions are not copied: the source region itself, with one more reference for the caller (who
    // releases it like any copy). Null for a null source or one that is no region.
    /* 5 */ ZObject* CloneObject(ZObject* source, const char* name) override;

    // A new region made with ZRegion() (a box without properties), named name, with class id 28; one
    // reference for the caller, not held. Null for a null name.
    ZRegion* CreateRegionByName(const char* name);
};

template <> ZAVEX_API ZRegionManager* ZSingleton<ZRegionManager>::Instance;
