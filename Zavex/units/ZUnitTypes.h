#pragma once
// Value types of the units and game rules: unit commands, fire and moving modes, entity sub-types,
// modificator kinds, formations, mine types, state-machine priorities and events, voice kinds.
// All are 32-bit on the wire: they travel in message words, object files and properties.
#include <cstdint>

// One bit per unit command; a unit's "AvailableCommands" is a mask of these bits.
enum ZUNITCOMMANDS : uint32_t
{
    ZUC_MOVE = 1,
    ZUC_NOTUSED = 2,
    ZUC_ATTACK = 4,
    ZUC_GUARD = 8,
    ZUC_ENTER = 16,
    ZUC_EXIT = 32,
    ZUC_HEAL = 64,
    ZUC_REPAIR = 128,
    ZUC_TIMEBOMB = 256,
    ZUC_RADIOBOMB = 512,
    ZUC_GRENADE = 1024,
    ZUC_DEMINE = 2048,
    ZUC_DEPLOY = 4096,
    ZUC_SWITCHWEAPON = 8192,
    ZUC_STAND = 16384,
    ZUC_LAYDOWN = 32768,
    ZUC_KNEEL = 65536,
};

// Fire modes (one per unit, default fire at will) and moving modes (default loose). They share one
// number space so that a GUI command value names either kind of mode.
enum ZFIREMODE : uint32_t
{
    ZFM_HOLDFIRE = 1,
    ZFM_RETURNFIRE = 2,
    ZFM_FIREATWILL = 4,
};

enum ZMOVINGMODE : uint32_t
{
    ZMM_STRICT = 8,
    ZMM_LOOSE = 16,
};

// Entity sub-type: selects the entity class made by the entity manager. 1 to 127 are units, 128 and up
// parts, weapons, mines and scenery. Any value may be stored; unlisted ones make a plain entity.
enum ENTID : int32_t
{
    ENTID_ENTITY = 0,
    ENTID_HUMAN = 1,
    ENTID_CAR = 2,
    ENTID_TANK = 3,
    ENTID_AIR = 4,
    ENTID_WHEEL = 129,
    ENTID_STEERINGWHEEL = 130,
    ENTID_CATERPILLAR = 131,
    ENTID_CHASIS = 132,
    ENTID_DOME = 133,
    ENTID_GUN = 134,
    ENTID_CANNON = 135,
    ENTID_VERTICALPROPELLER = 136,
    ENTID_HORIZONTALPROPELLER = 137,
    ENTID_ROCKETLAUNCHER = 138,
    ENTID_ANIMATED = 139,
    ENTID_LANDMINE = 140,
    ENTID_GENERAL = 141,
    ENTID_WATER = 142,
};

// Kind of a property modificator: what happened to the entity that applies it.
enum ZENTITYMODIFICATOR : int32_t
{
    ZEM_ENTERSCENE = 1,
    ZEM_STAND = 100,
    ZEM_KNEEL = 101,
    ZEM_LAY = 102,
};

enum E_FORMATION_TYPE : int32_t
{
    E_FORMATION_TRIANGLE = 0,
    E_FORMATION_CIRCLE = 1,
    E_FORMATION_LINE = 2,
    E_FORMATION_COLUMN = 3,
    E_FORMATION_VEE = 4,
};

enum ZLANDMINETYPE : int32_t
{
    ZLMT_ANTIPERSONNEL = 0,
    ZLMT_ANTIVEHICLE = 1,
};

// Order priority of a unit state; compared numerically.
enum _ZFSMPRIORITY : int32_t
{
    ZFSMP_AUTOMATIC = 0,
    ZFSMP_INITIATIVE = 1,
    ZFSMP_ORDER = 2,
    ZFSMP_DYING = 3,
};

enum _ZFSMEID : int32_t
{
    ZFSME_ENTER = 0,
    ZFSME_RUNNING = 1,
    ZFSME_LEAVE = 2,
    ZFSME_WAITING = 3,
    ZFSME_NONE = 4,
};

// Unit states: one bit each.
enum ZUNITSTATE : uint32_t
{
    ZUS_IDLE = 0x100,
    ZUS_MOVING = 0x200,
    ZUS_ATTACKING = 0x400,
    ZUS_DYING = 0x800,
    ZUS_BOMB = 0x1000,
    ZUS_HELP = 0x2000,
    ZUS_DEMINE = 0x4000,
};

enum _ZVOICES : int32_t
{
    ZV_SELECTION = 0,
    ZV_MOVE = 1,
    ZV_ATTACK = 2,
    ZV_GUARD = 3,
    ZV_NEGATIVE = 4,
    ZV_UNDERFIRE = 5,
    ZV_DYING = 6,
};

// Unit flags in the first word of an entity's tile information.
constexpr uint32_t ZTILE_MOVING = 1u << 23;
constexpr uint32_t ZTILE_WAITING = 1u << 24;
constexpr uint32_t ZTILE_SEARCHING = 1u << 25;

// Local message kinds that carry unit orders and combat events.
enum ZUNITMESSAGE : uint32_t
{
    ZUM_MOVE = 12,
    ZUM_ATTACK = 13,
    ZUM_STRIKE = 14,
    ZUM_BOMB = 15,
    ZUM_HELP = 16,
    ZUM_DEMINE = 17,
    ZUM_GUARD = 18,
    ZUM_STOP = 19,
    ZUM_DESTROYED = 20,
    ZUM_DEPLOY = 21,
    ZUM_ENTER = 22,
    ZUM_NOACTION = 24,
    ZUM_AREAHIT = 25,
    ZUM_HIT = 26,
    ZUM_HITAFTERDEATH = 27,
    ZUM_HITREPORT = 28,
    ZUM_TARGETDESTROYED = 29,
    ZUM_ENEMYUNDERATTACK = 30,
    ZUM_ENEMYREPORTED = 31,
};

// The game server's fixed object id.
constexpr uint32_t ZGAMESERVER_OBJID = 0xFFFFF100u;
