#include "api/ZObjectManagerRows.h"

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

namespace
{
template<class Manager>
ZObjectManager* Singleton()
{
    return Manager::GetInstancePtr();
}

// In registration order. Rows without a manager accessor belong to classes that the engine does not have.
const ZObjectManagerRow ManagerTable[] = {
    // class  extension  path kind               id flag  registered by  manager
    {20, "zps", ZFSP_PARTICLESYSTEMS, false, ZMS_ENGINE, &Singleton<ZParticleSystemManager>},
    {21, "zpe", ZFSP_EMITTERS, false, ZMS_ENGINE, &Singleton<ZParticleEmiterManager>},
    {19, "dds", ZFSP_TEXTURES, false, ZMS_ENGINE, &Singleton<ZTextureManager>},
    {18, "fx", ZFSP_SHADERS, false, ZMS_ENGINE, &Singleton<ZShaderManager>},
    {17, "mat", ZFSP_MATERIALS, false, ZMS_ENGINE, &Singleton<ZMaterialManager>},
    {15, "mvo", ZFSP_MESHES, false, ZMS_ENGINE, &Singleton<ZMeshManager>},
    {22, "ent", ZFSP_ENTITIES, true, ZMS_ENGINE, &Singleton<ZEntityManager>},
    {24, "sfx", ZFSP_SOUNDS, false, ZMS_ENGINE, &Singleton<ZSoundManager>},
    {16, "tgr", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerManager>},
    {26, "tgh", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerGlyphManager>},
    {25, "tfn", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerFunctionManager>},
    {27, "tga", ZFSP_TRIGGERS, false, ZMS_ENGINE, &Singleton<ZTriggerActionManager>},
    {28, "rgn", ZFSP_REGIONS, false, ZMS_ENGINE, &Singleton<ZRegionManager>},
    {32, "zmdf", ZFSP_ASGIVEN, false, ZMS_ENGINE, &Singleton<ZEntityPropertyModificatorManager>},
    {31, "zpl", ZFSP_PLAYERS, true, ZMS_ENGINE, &Singleton<ZPlayerManager>},
    {29, "gui", ZFSP_GUI, true, ZMS_GUI, &Singleton<ZGUIManager>},
    {30, "GCF", ZFSP_GUI, false, ZMS_GUI, nullptr},
};
} // namespace

void ZInstallObjectManagerRows()
{
    ZSetObjectManagerTable(ManagerTable, std::size(ManagerTable));
}
