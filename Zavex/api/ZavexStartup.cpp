// Start-up and shut-down from C, and the display configuration read from cfg.dat.
//
// cfg.dat lies beside the program: nine 32-bit little-endian fields (width, height, shadow-map size, texture
// detail code 400/300/200/100 for levels 0-3, refresh rate, track rendering, bit-depth code, shadow-map
// filtering, force 1.1 shaders). A file shorter than 36 bytes gives the defaults for the fields it lacks.
// This platform has no configuration tool: when the file is missing that is logged and the defaults apply.
#include "api/ZavexAPI.h"

#include "ZFileIO.h"
#include "api/ZDisplayConfig.h"
#include "api/Zavex.h"
#include "core/ZLog.h"
#include "render/ZTextureManager.h"

#include <cstring>
#include <fstream>
#include <string>

namespace
{
constexpr int ConfigFieldCount = 9;

enum ConfigField
{
    CfgWidth,
    CfgHeight,
    CfgShadowMapSize,
    CfgTextureDetail,
    CfgRefreshRate,
    CfgTrackRender,
    CfgBitDepth,
    CfgShadowMapFiltering,
    CfgForce11Shaders,
};

// The values the engine takes when there is no cfg.dat and no tool to write one.
const int32_t DefaultFields[ConfigFieldCount] = {800, 600, 1024, 200, 60, 1, 1, 1, 0};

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

int32_t ReadLittleEndian(const unsigned char* bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void ApplyConfiguration(const int32_t* fields)
{
    ZDisplayConfig& config = DisplayConfig();
    config.ScreenWidth = static_cast<uint32_t>(fields[CfgWidth]);
    config.ScreenHeight = static_cast<uint32_t>(fields[CfgHeight]);
    config.ShadowMapSize = fields[CfgShadowMapSize];
    switch (fields[CfgTextureDetail]) {
    case 400: ZTextureManager::SetDetailLevel(0); break;
    case 300: ZTextureManager::SetDetailLevel(1); break;
    case 200: ZTextureManager::SetDetailLevel(2); break;
    case 100: ZTextureManager::SetDetailLevel(3); break;
    default: break; // the level stays as it was
    }
    config.RefreshRate = fields[CfgRefreshRate];
    config.TrackRender = fields[CfgTrackRender];
    config.BitDepth = fields[CfgBitDepth] == 0 ? 16 : 32;
    config.ShadowMapFiltering = fields[CfgShadowMapFiltering] == 1;
    config.Force11Shaders = fields[CfgForce11Shaders] == 1;
}
} // namespace

void ZavexLoadConfiguration()
{
    int32_t fields[ConfigFieldCount];
    std::memcpy(fields, DefaultFields, sizeof fields);
    const std::string folder = ProgramFolder();
    std::ifstream file;
    if (!folder.empty())
        file.open(folder + "cfg.dat", std::ios::binary);
    if (file.is_open()) {
        for (int i = 0; i < ConfigFieldCount; ++i) {
            unsigned char bytes[4];
            if (!file.read(reinterpret_cast<char*>(bytes), sizeof bytes))
                break; // a short file keeps the defaults for the fields it lacks
            fields[i] = ReadLittleEndian(bytes);
        }
    } else {
        ZLog::ReportError("cfg.dat not found beside the program and no configuration tool here: using the "
                          "default display settings.\n");
    }
    ApplyConfiguration(fields);
}

long ZavexEngineInit(uint32_t window, int fullScreen, ZINPUTCALLBACK callback, bool editorMode)
{
    ZTextureManager::SetDetailLevel(2);
    const uint64_t handle = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(window)));
    const long result = Zavex::GetInstance().Init(handle, fullScreen == 1, editorMode);
    if (result != E_FAIL)
        ZavexInputInit(callback, handle);
    return result;
}

long ZavexEngineRelease()
{
    Zavex::DeleteInstance();
    return 0;
}

long ZavexEngineCreateViewportWindow(char* name, ZVIEWPORTTYPE type, int64_t window, unsigned long* id)
{
    const uint64_t handle = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(window)));
    return Zavex::GetInstance().CreateViewportWindow(name, type, handle, id);
}
