#pragma once
// The class ids of the engine's object classes, in one list. A class id selects the object manager, the file
// extension and the search-path kind of a class (ZObjectManagerRows), and doubles as a property's value type
// for a reference to one object of the class (with ZTCLSID_COLLECTION: a collection of them). Ids 0 to 14 and
// 23 have no manager; 1 to 13 are the plain property kinds (ZObjectProperty).
#include "core/ZTCLSID.h"

constexpr ZTCLSID ZCLSID_POSITION_OBJECT = 8;       // ZPositionObject, the element of position collections
constexpr ZTCLSID ZCLSID_MESH = 15;                 // ZMesh, "mvo"
constexpr ZTCLSID ZCLSID_TRIGGER = 16;              // ZTrigger, "tgr"
constexpr ZTCLSID ZCLSID_MATERIAL = 17;             // ZMaterial, "mat"
constexpr ZTCLSID ZCLSID_SHADER = 18;               // ZShader (effects), "fx"
constexpr ZTCLSID ZCLSID_TEXTURE = 19;              // ZTexture, "dds"
constexpr ZTCLSID ZCLSID_PARTICLE_SYSTEM = 20;      // ZParticleSystem, "zps"
constexpr ZTCLSID ZCLSID_PARTICLE_EMITER = 21;      // ZParticleEmiter, "zpe"
constexpr ZTCLSID ZCLSID_ENTITY = 22;               // ZEntity and its subclasses, "ent"
constexpr ZTCLSID ZCLSID_MAP = 23;                  // ZMap, the terrain map (no manager)
constexpr ZTCLSID ZCLSID_SOUND = 24;                // ZSound, "sfx"
constexpr ZTCLSID ZCLSID_TRIGGER_FUNCTION = 25;     // ZTriggerFunction, "tfn"
constexpr ZTCLSID ZCLSID_TRIGGER_GLYPH = 26;        // ZTriggerGlyph, "tgh"
constexpr ZTCLSID ZCLSID_TRIGGER_ACTION = 27;       // ZTriggerAction, "tga"
constexpr ZTCLSID ZCLSID_REGION = 28;               // ZRegion, "rgn"
constexpr ZTCLSID ZCLSID_GUI = 29;                  // ZGUI, the GUI sheets, "gui"
constexpr ZTCLSID ZCLSID_GUI_CALLBACK = 30;         // ZGUICallback, "GCF"
constexpr ZTCLSID ZCLSID_PLAYER = 31;               // ZPlayer, "zpl"
constexpr ZTCLSID ZCLSID_PROPERTY_MODIFICATOR = 32; // ZEntityPropertyModificator, "zmdf"
