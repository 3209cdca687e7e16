#pragma once
// ZEntity (class id 22, "ent"): the base of everything on the battle map that takes part in the game
// rules: units, vehicle parts, weapons, rockets, mines, destructible scenery and water. The entity
// manager makes each entity by its sub-type (ENTID). An entity carries the properties every entity shares
// (health, armour, hit points, viewing range, strength, size, modificators), the flags and counters the
// unit code and the damage rules use, and the drawing of a damaged or selected entity.
//
// Slots 0 to 34 are those of ZGeometryObject (slot 34 is the entity's assignment); slots 35 to 43 are the
// entity's own hooks, in declaration order below.
//
// Object flags entities use: 1 a unit of a player, 2 selected, 0x40 a non-unit entity filed by the scene,
// 128 every entity, 0x100 seen by the local player and 0x200 in sight (both set by the minimap's
// visibility pass and cleared by ClearUnitVisibility).
//
// A unit of a player (flag 1) also draws, outside the shadow pass and while it lives, a health bar above
// itself (a camera-facing strip of "linijice.dds" whose texture row shows the health) and, when it belongs
// to a numbered group, the group's number at the bar's top left corner in the group-number font.
//
// Threads: the tile information word is also read and changed by the path thread (the dynamic map and the
// path hand-over), so it is an atomic word (ZDynamicMapTile). Everything else is main-thread only.
#include "ZExport.h"
#include "core/ZGeometryObject.h"
#include "core/ZObjectArray.h"
#include "units/ZUnitTypes.h"
#include "world/ZDynamicMapTile.h"

#include <atomic>
#include <cstdint>

class ZDynamicMap;
class ZFile;
class ZFSMState;
class ZFStateMachine;
class ZRect;
class ZTexture;

// The font functions the group numbers are drawn with (the engine's font API once the library is loaded).
using ZEntityFontCreate = unsigned long (*)(int height, unsigned int width, unsigned int weight, bool italic,
                                            const char* face);
using ZEntityFontDrawText = bool (*)(unsigned long font, const char* text, unsigned long format, unsigned long colour,
                                     ZRect* rect, int count);

class ZAVEX_API ZEntity : public ZGeometryObject
{
public:
    static constexpr int UnitNameSize = 64;

    // Shared drawing state, set by an entity while its own meshes draw and read by the mesh renderer:
    // the meshes drawn now belong to a damaged entity, with this burn texture and burn factor. The values
    // live with the mesh renderer (ZMesh's statics of the same names); these name them.
    static bool& RenderBurned;
    static ZTexture*& BurnedTexture;
    static float& BurnLevel;
    // Set when a selection blink starts; nothing reads it.
    static bool Blink;
    // Selection blink strength, 1 fading to 0.
    static float& BlinkFactor;
    // Font of the group numbers, created on first use; -1 until then.
    static long FONTID;

    // Installs the font functions of the group numbers (null for either: no font is made and no number is
    // drawn). Main thread only.
    static void SetFontFunctions(ZEntityFontCreate create, ZEntityFontDrawText draw);

    // Health 100, Strength 100, Rasterization 2, group -1, an empty bounding box, class id 22, flag 128;
    // registers the entity's properties after "Object name" and "Origin".
    ZEntity();
    // Copies every field one by one. The copy takes its own reference on each modificator and on the burn
    // texture and holds no state machine, so that destroying both entities releases nothing twice.
    ZEntity(const ZEntity& other);

    /* 0 */ ~ZEntity() override;
    // Advances the alert time while alert, then updates the children. Returns 0.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // Draws the entity when the local player may see it (sub-types 0 and 139, attached, dead or seen),
    // with the burned and blink look of the shared drawing state; then a living unit's health bar and group
    // number (not in the shadow pass).
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    using ZGeometryObject::operator=; // slots 8 and 31
    // The entity's assignment: the ZNode part (every registered property except the name, and the
    // description link); the entity's own unregistered fields are not copied.
    /* 34 */ ZGeometryObject& operator=(ZGeometryObject& other) override;
    // Writes the entity's map-script lines; the base writes nothing and returns false.
    /* 35 */ virtual bool SaveEntity(ZFile* file);
    // The per-state update the state machine calls; false ends the state (at once for a plain entity).
    /* 36 */ virtual bool Update(float dt, ZFSMState& state);
    // The stored width and length, in tiles.
    /* 37 */ virtual float GetWidth();
    /* 38 */ virtual float GetLength();
    // A disabled unit is not selectable, not counted as able by mission goals and always drawn.
    /* 39 */ virtual bool IsDisabled();
    // Stores the value unchanged; clamping is the caller's task.
    /* 40 */ virtual void SetHealth(long health);
    // Applies the first modificator of that kind in "Modificators"; none changes nothing.
    /* 41 */ virtual void ApplyModificator(ZENTITYMODIFICATOR kind);
    // The UnitName text.
    /* 42 */ virtual const char* GetDescription();

protected:
    // The ground obstacle map of the scene's terrain map; null without a map. Borrowed.
    /* 43 */ virtual ZDynamicMap* GetDynamicMap();

public:
    // The virtual entity assignment (slot 34) under the entity's own type.
    ZEntity& operator=(ZEntity& other);

    int32_t& GetHealth() { return Health; }
    uint32_t& GetArmor() { return Armor; }
    uint32_t& GetHitPoints() { return HitPoints; }
    int32_t& GetExpirience() { return Expirience; }
    float& GetViewingRangeRef() { return ViewingRange; }
    unsigned long GetStrength() const { return Strength; }
    bool IsDead() const { return m_Dead; }
    bool GoingClose() const { return m_GoingClose.load(std::memory_order_relaxed); }
    ENTID GetEntityID() const { return m_EntityID; }
    void SetEntityID(ENTID id) { m_EntityID = id; }
    // The state bits (GetCurrentState). Bit 1 is the kind's own action: a movable unit attacking, a gun
    // recoiling, a rocket in flight; bit 2 a movable unit playing its death.
    static constexpr uint8_t StateAttacking = 1;
    static constexpr uint8_t StateRecoiling = 1;
    static constexpr uint8_t StateFlying = 1;
    static constexpr uint8_t StateDying = 2;
    uint8_t GetCurrentState() const { return m_CurrentState; }
    uint32_t GetRasterization() const { return Rasterization; }
    // A copy of the tile information: the unit's state bits and the entity itself.
    ZDynamicMapTile GetInfo() const { return m_Info; }
    // The tile information itself, for the dynamic map and the unit flags (atomic word).
    ZDynamicMapTile& GetInfoTile() { return m_Info; }
    bool GetBulletPass() const { return BulletPass; }
    bool GetCanFall() const { return CanFall; }

    // The per-player visibility bits (player index mod 32).
    void SetUnitVisibility(uint32_t playerIndex);
    bool GetUnitVisibility(uint32_t playerIndex) const;
    // Empties the visibility bits and clears object flags 0x100 and 0x200.
    void ClearUnitVisibility();

    // Alert (under attack or warned) and the seconds it has lasted.
    bool IsAlert() const { return m_Alert; }
    void SetAlert(bool alert) { m_Alert = alert; }
    float GetAlertTime() const { return m_AlertTime; }
    void SetAlertTime(float seconds) { m_AlertTime = seconds; }

    // The numbered group the entity belongs to (-1: none), set by the scene manager.
    int32_t GetGroupNumber() const { return m_GroupNumber; }
    void SetGroupNumber(int32_t group) { m_GroupNumber = group; }

    ZFStateMachine* GetStateMachine() const { return m_StateMachine; } // borrowed; null for non-units
    ZObjectArray& GetModificators() { return Modificators; }

protected:
    // "gui/ingamegui.dds", loaded on first use by a drawn unit; shared.
    static ZTexture* Elements;

    uint8_t m_CurrentState;
    ENTID m_EntityID;
    char UnitName[UnitNameSize];
    bool m_Dead;
    float m_TimeSinceDeath;
    int32_t Health;
    uint32_t Armor;
    float DamageResistance;
    float Width;
    float Length;
    uint32_t HitPoints;
    float ViewingRange;
    int32_t Expirience;
    int32_t HealSpeed;
    uint32_t Rasterization;
    uint32_t Strength;
    std::atomic<bool> m_GoingClose; // read by the path thread on every leg
    ZTexture* m_BurnTexture;        // "Objects/fleka.DDS", one reference; null when it did not load
    ZFStateMachine* m_StateMachine; // owned; created by units
    ZDynamicMapTile m_Info;
    uint32_t m_UnitVisibility;
    ZObjectArray Modificators; // ZEntityPropertyModificator, one reference each
    bool BulletPass;
    bool CanFall;
    bool m_Alert;
    float m_AlertTime;
    int32_t m_GroupNumber;

private:
    void RegisterProperties();
    // The health bar and the group number of a unit, after its meshes.
    void RenderHealthBar(ZRenderDevice* device);
};
