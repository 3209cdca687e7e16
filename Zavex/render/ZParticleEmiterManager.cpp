/*
 * Builds the manager of particle emitters from its row in the class table. EmiterRow looks the row
 * up by class id and uses a built-in row when the table has none.
 */
#include "render/ZParticleEmiterManager.h"

#include "core/ZObjectManagerTable.h"

template <> ZAVEX_API ZParticleEmiterManager* ZSingleton<ZParticleEmiterManager>::Instance = nullptr;

namespace {
const ZObjectManagerRow& EmiterRow()
{
    static const ZObjectManagerRow fallback{ZParticleEmiter::ClassID, "zpe", ZFSP_EMITTERS, false, ZMS_ENGINE, nullptr};
    const ZObjectManagerRow* row = ZFindObjectManagerRow(ZParticleEmiter::ClassID);
    return row ? *row : fallback;
}
} // namespace

ZParticleEmiterManager::ZParticleEmiterManager()
    : ZTypedObjectManager<ZParticleEmiter>(EmiterRow())
{}

ZParticleEmiterManager::~ZParticleEmiterManager() = default;
