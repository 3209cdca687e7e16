/*
 * Builds a small working resource system for one test and takes it apart again. The constructor
 * prepares empty folders, the error log and the device before it registers the managers, and the
 * destructor removes the managers while the device still exists. Much of this state is static,
 * including the collected messages, so two rigs alive together would disturb each other.
 */
#include "ResourceTestRig.h"

#include "ScriptTestRoot.h"
#include "Tools/TextureGen/DDSWriter.h"
#include "core/ZClassFarm.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZScript.h"
#include "render/ZMaterialManager.h"
#include "render/ZShaderManager.h"
#include "render/ZTextureManager.h"

#include <filesystem>
#include <utility>

namespace {
// Kept outside the rig because the log observer is a plain function with no rig to write to.
std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

void Collect(const ZLog&, const char* message)
{
    Messages().emplace_back(message ? message : "");
}

// Numbers the folders rig1, rig2 and so on, so a rig cannot find files written for an earlier one.
int g_RigCount = 0;
} // namespace

ResourceTestRig::ResourceTestRig()
{
    const std::string& root = ScriptTestRoot();
    m_Folder = "rig" + std::to_string(++g_RigCount);
    std::filesystem::remove_all(std::filesystem::path(root) / m_Folder);
    for (const char* folder : {"Textures", "Shaders", "Materials"})
        std::filesystem::create_directories(std::filesystem::path(root) / m_Folder / folder);

    m_ErrorLog = std::make_unique<ZLog>("errors.log", "test error log\n");
    ZLog::SetErrorLog(m_ErrorLog.get());
    ZLog::SetObserver(&Collect);
    // Drops what earlier rigs collected, so Errors() starts empty.
    Messages().clear();

    ZRenderDevice* device = nullptr;
    // Called for its effect on the driver and its statics; Device() later fetches the pointer from
    // the driver.
    m_Driver.CreateDevice(&device);

    ZFileSystem& fs = ZFileSystem::GetInstance();
    const std::pair<const char*, ZTFILESYSPATH> paths[] = {
        {"Textures", ZFSP_TEXTURES}, {"Shaders", ZFSP_SHADERS}, {"Materials", ZFSP_MATERIALS}};
    for (const auto& [folder, kind] : paths) {
        const ZTPath path(ZFileSystem::Root(), (m_Folder + "\\" + folder).c_str(), kind);
        // The resolved path is kept so that the destructor can remove exactly the string that was
        // added.
        m_Paths.emplace_back(path.GetPath());
        fs.AddPath(path.GetPath(), kind);
    }

    // An existing script state is reused, but the destructor deletes it in either case.
    if (!ZScript::Script)
        new ZScript(true);

    ZClassFarm& farm = ZClassFarm::GetInstance();
    farm.RegisterManager(ZTextureManager::GetInstancePtr());
    farm.RegisterManager(ZShaderManager::GetInstancePtr());
    farm.RegisterManager(ZMaterialManager::GetInstancePtr());
}

ResourceTestRig::~ResourceTestRig()
{
    // Materials hold textures and shaders: they go first, then the device.
    ZMaterialManager::DeleteInstance();
    ZShaderManager::DeleteInstance();
    ZTextureManager::DeleteInstance();
    delete ZScript::Script;
    ZScript::Script = nullptr;
    for (const std::string& path : m_Paths)
        ZFileSystem::GetInstance().RemovePath(path.c_str());
    m_Driver.Shutdown();
    ZLog::SetObserver(nullptr);
    // Must happen here, because m_ErrorLog frees the log as soon as this body ends.
    ZLog::SetErrorLog(nullptr);
}

void ResourceTestRig::Write(const std::string& folder, const std::string& name, const std::string& bytes) const
{
    WriteScriptTestFile(m_Folder + "/" + folder + "/" + name, bytes);
}

void ResourceTestRig::WriteTexture(const std::string& name, unsigned width, unsigned height, bool alpha) const
{
    Write("Textures", name, ddswriter::MakeSolidDDS(width, height, alpha ? 0x80FF8040u : 0xFF208040u, alpha));
}

const std::vector<std::string>& ResourceTestRig::Errors() const
{
    return Messages();
}

void ResourceTestRig::ClearErrors()
{
    Messages().clear();
}

bool ResourceTestRig::HasError(const std::string& message) const
{
    for (const std::string& m : Messages()) {
        // Compares the whole message; a part of one does not match.
        if (m == message)
            return true;
    }
    return false;
}
