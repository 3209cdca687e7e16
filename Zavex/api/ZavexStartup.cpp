// Start-up and shut-down from C, and the display configuration read from cfg.dat.
//
// cfg.dat lies beside the program and is read as ZDisplayConfigFile says; when it is missing the configuration
// tool ELNConfig beside the program writes it.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "ZFileIO.h"
#include "api/ZDisplayConfigFile.h"
#include "api/ZInputDevice.h"
#include "api/ZVideoPlayback.h"
#include "api/Zavex.h"
#include "core/ZLog.h"
#include "core/ZStartUpClock.h"
#include "render/ZTextureManager.h"

#include <string>

namespace {
std::string ProgramFolder()
{
    char program[4096];
    if (!ZPlatformProgramPath(program, sizeof program))
        return std::string();
    std::string folder(program);
    const size_t last = folder.find_last_of("\\/");
    if (last == std::string::npos)
        return std::string();
    folder.resize(last + 1);
    return folder;
}
} // namespace

void ZavexLoadConfiguration()
try {
    const std::string folder = ProgramFolder();
    ZDisplayConfigFile::Load(folder, folder + "ELNConfig");
} catch (...) {
    ZApiFailure(__func__);
}

long ZavexEngineInit(uint32_t window, int fullScreen, ZINPUTCALLBACK callback, bool editorMode)
try {
    static bool first = true;
    if (first && ZStartUpClock::IsOn())
        ZStartUpClock::Add("loader", ZStartUpClock::Now());
    first = false;
    ZStartUpClock::Scope timed("engine");
    ZTextureManager::SetDetailLevel(2);
    const uint64_t handle = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(window)));
    const long result = Zavex::GetInstance().Init(handle, fullScreen == 1, editorMode);
    if (result != E_FAIL) {
        ZInputDevice::Create(callback, handle);
        // A key that is down ends the engine's movie.
        ZVideoPlayback::SetAnyKeyQuery([] {
            const ZInputDevice* input = ZInputDevice::Find();
            return input && input->IsAnyKeyDown();
        });
    }
    return result;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineRelease()
try {
    Zavex::DeleteInstance();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineCreateViewportWindow(char* name, ZVIEWPORTTYPE type, int64_t window, unsigned long* id)
try {
    const uint64_t handle = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(window)));
    return Zavex::GetInstance().CreateViewportWindow(name, type, handle, id);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
