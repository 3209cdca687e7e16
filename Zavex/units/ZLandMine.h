#pragma once
// ZLandMine (sub-type 140): a mine lying on a terrain tile, drawn as a small blinking decal once the
// local player's units have spotted it; it explodes when a unit stands on its tile (an anti-vehicle mine
// ignores infantry). Kept by ZLandMineManager. It keeps the 49 virtual operations of the weapon.
#include "ZExport.h"
#include "units/ZWeaponEntity.h"

#include <cstdint>

class ZDecal;

class ZAVEX_API ZLandMine : public ZWeaponEntity
{
public:
    ZLandMine();
    ZLandMine(const ZLandMine&) = delete;
    ZLandMine& operator=(const ZLandMine&) = delete;
    using ZWeaponEntity::operator=;

    // Deletes the decal; releases the effect and the texture.
    /* 0 */ ~ZLandMine() override;
    // Kind 29 (target destroyed) marks the mine removed and answers false; every other kind is accepted.
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;

    // Takes the type's effect and texture from the class farm, sets the tile to (x, z) truncated toward
    // zero, places the mine on the terrain there and sets the sub-type 140 and the type's weapon values.
    void Init(ZLANDMINETYPE type, float x, float z);
    // The occupant of the mine's tile that sets it off, or null.
    ZEntity* TestPosition();

    bool IsVisible() const { return m_Visible; }
    void SetVisible() { m_Visible = true; }
    bool IsRemoved() const { return m_Removed; }
    void SetRemoved() { m_Removed = true; }
    ZLANDMINETYPE GetType() const { return m_Type; }
    int32_t GetTileX() const { return m_TileX; }
    int32_t GetTileZ() const { return m_TileZ; }
    ZObject* GetExplosion() const { return m_Explosion; } // borrowed
    ZObject* GetTexture() const { return m_Texture; }     // borrowed
    ZDecal* GetDecal() const { return m_Decal; }          // borrowed
    // Makes the mine's ground decal when it has none (2.0 across for an anti-vehicle mine, else 1.5).
    void CreateDecal();

protected:
    int32_t m_TileX;
    int32_t m_TileZ;
    ZLANDMINETYPE m_Type;
    bool m_Visible;
    bool m_Removed;
    ZDecal* m_Decal;
    ZObject* m_Explosion; // "exp_effect_2" (class id 20), one reference
    ZObject* m_Texture;   // "Objects/m_Mine.dds" or "Objects/v_mine.dds" (class id 19), one reference
};
