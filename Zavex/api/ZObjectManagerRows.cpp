/*
 * Binds each resource class to its file extension, path kind, id flag, registering module and
 * manager accessor in one constant table, and hands that table to the class farm. The rows hold
 * the addresses of accessors, not manager pointers, so building the table asks for no manager; one
 * is fetched when an accessor is called. The last row has no accessor, so code that reads the
 * table has to allow for a null one.
 */
#include "api/ZObjectManagerRows.h"

#include "core/ZClassIds.h"
#include "core/ZObjectManagerTable.h"

#include "units/ZEntityManager.h"
#include "units/ZEntityPropertyModificatorManager.h"
#include "gui/ZGUIManager.h"
#include "units/ZPlayerManager.h"
#include "sound/ZSoundManager.h"
#include "units/ZTriggerActionManager.h"
#include "units/ZTriggerFunctionManager.h"
#include "units/ZTriggerGlyphManager.h"
#include "units/ZTriggerManager.h"
#include "render/ZMaterialManager.h"
#include "render/ZMeshManager.h"
#include "render/ZParticleEmiterManager.h"
#include "render/ZParticleSystemManager.h"
#include "render/ZShaderManager.h"
#include "render/ZTextureManager.h"
#include "world/ZRegionManager.h"

#include <iterator>

namespace {
// Gives every manager class a function of the same type: each instance converts its own manager
// pointer to the ZObjectManager base, which needs the full class definition, hence the manager
// headers above.
template <class Manager> ZObjectManager* Singleton()
{
    return Manager::GetInstancePtr();
}

// In registration order. Rows without a manager accessor belong to classes that the engine does not have.
const ZObjectManagerRow ManagerTable[] = {
    // class  extension  path kind               id flag  registered by  manager
    {ZCLSID_PARTICLE_SYSTEM, "zps", ZFSP_PARTICLESYSTEMS, false, ZMS_ENGINE, &Singleton<ZParticleSystemManager>},
    {ZCLSID_PARTICLE_EMITER, "zpe", ZFSP_EMITTERS, false, ZMS_ENGINE, &Singleton<ZParticleEmiterManager>},
    {ZCLSID_TEXTURE, "dds", ZFSP_TEXTURES, false, ZMS_ENGINE, &Singleton<ZTextureManager>},
    {ZCLSID_SHADER, "fx", ZFSP_SHADERS, false, ZMS_ENGINE, &Singleton<ZShaderManager>},
    {ZCLSID_MATERIAL, "mat", ZFSP_MATERIALS, false, ZMS_ENGINE, &Singleton<ZMaterialManager>},
    {ZCLSID_MESH, "mvo", ZFSP_MESHES, false, ZMS_ENGINE, &Singleton<ZMeshManager>},
    {ZCLSID_ENTITY, "ent", ZFSP_ENTITIES, true, ZMS_ENGINE, &Singleton<ZEntityManager>},
    {ZCLSID_SOUND, "sfx", ZFSP_SOUNDS, false, ZMS_ENGINE, &Singleton<ZSoundManager>},
    {ZCLSID_TRIGGER, "tgr", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerManager>},
    {ZCLSID_TRIGGER_GLYPH, "tgh", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerGlyphManager>},
    {ZCLSID_TRIGGER_FUNCTION, "tfn", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerFunctionManager>},
    {ZCLSID_TRIGGER_ACTION, "tga", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerActionManager>},
    {ZCLSID_REGION, "rgn", ZFSP_REGIONS, false, ZMS_ENGINE, &Singleton<ZRegionManager>},
    {ZCLSID_PROPERTY_MODIFICATOR, "zmdf", ZFSP_ASGIVEN, false, ZMS_ENGINE,
     &Singleton<ZEntityPropertyModificatorManager>},
    {ZCLSID_PLAYER, "zpl", ZFSP_PLAYERS, true, ZMS_ENGINE, &Singleton<ZPlayerManager>},
    {ZCLSID_GUI, "gui", ZFSP_GUI, true, ZMS_GUI, &Singleton<ZGUIManager>},
    {ZCLSID_GUI_CALLBACK, "GCF", ZFSP_GUI, false, ZMS_GUI, nullptr},
};
} // namespace

void ZInstallObjectManagerRows()
{
    // The table has static storage, so the pointer stays valid while the library is loaded;
    // std::size keeps the count, now 17, in step with the rows.
    ZSetObjectManagerTable(ManagerTable, std::size(ManagerTable));
}
