#pragma once
// ResourceTestRig: what the texture, shader, material and effect-strip tests run on. A recording render
// driver with its device (shader version "20"); the texture, shader and material managers registered with
// the class farm; search folders under the script test root for textures (kind 5, "Textures\"), shaders
// (17, "Shaders\") and materials (16, "Materials\"), emptied for each rig; the engine's script state; and
// an error log whose messages are collected. Everything is taken down again in reverse order, resources
// before the device. One rig at a time.
#include "support/RecordingRenderDriver.h"

#include <memory>
#include <string>
#include <vector>

class ZLog;
class ZMaterialManager;
class ZScript;
class ZShaderManager;
class ZTextureManager;
class ZD3DRecordingDevice;

class ResourceTestRig
{
public:
    ResourceTestRig();
    ~ResourceTestRig();
    ResourceTestRig(const ResourceTestRig&) = delete;
    ResourceTestRig& operator=(const ResourceTestRig&) = delete;

    // Writes a file below a search folder ("Textures", "Shaders", "Materials") of this rig.
    void Write(const std::string& folder, const std::string& name, const std::string& bytes) const;
    // An uncompressed DDS of width x height texels of one colour.
    void WriteTexture(const std::string& name, unsigned width, unsigned height, bool alpha = false) const;

    RecordingRenderDriver& Driver() { return m_Driver; }
    RecordingRenderDevice& Device() { return *m_Driver.GetDevice(); }
    ZD3DRecordingDevice& Raw() { return *m_Driver.GetDevice()->GetRawDevice(); }
    // Error-log messages since the rig was made (or since ClearErrors).
    const std::vector<std::string>& Errors() const;
    void ClearErrors();
    bool HasError(const std::string& message) const;
    // Root-relative folder of this rig's search paths, with '/'.
    const std::string& Folder() const { return m_Folder; }

private:
    RecordingRenderDriver m_Driver;
    std::string m_Folder;
    std::vector<std::string> m_Paths;
    std::unique_ptr<ZLog> m_ErrorLog;
};
