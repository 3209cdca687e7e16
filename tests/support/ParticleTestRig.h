#pragma once
// ParticleTestRig: what the particle emitter, particle system and effect manager tests run on. The resource
// rig (recording render driver and device, texture, shader and material managers, script state, collected
// error log) plus: the particle system (20), particle emitter (21) and sound (24) managers registered with
// the class farm; a "Particles" folder of the rig searched for systems (kind 18) and emitters (kind 19) and a
// "Sounds" folder for sounds (kind 11); the script function CreateObject that saved object files call; the
// recording sound driver; the engine's generator seeded with 1; and a white sun (Global is left alone).
// Everything is taken down again before the resource rig. One rig at a time.
#include "support/ResourceTestRig.h"

#include <memory>
#include <string>

class ZRecordingSoundDriver;
class ZSun;

class ParticleTestRig
{
public:
    ParticleTestRig();
    ~ParticleTestRig();
    ParticleTestRig(const ParticleTestRig&) = delete;
    ParticleTestRig& operator=(const ParticleTestRig&) = delete;

    ResourceTestRig& Resources() { return m_Resources; }
    ZD3DRecordingDevice& Raw() { return m_Resources.Raw(); }
    RecordingRenderDevice& Device() { return m_Resources.Device(); }
    ZRecordingSoundDriver& Sound() { return *m_Sound; }
    ZSun& Sun() { return *m_Sun; }

    // Writes "<name>" into a folder of the rig ("Particles", "Sounds", "Materials", "Textures").
    void Write(const std::string& folder, const std::string& name, const std::string& text) const;
    // Writes a material "<name>.mat" whose diffuse texture is a width x height texture "<name>.dds".
    void WriteMaterial(const std::string& name, unsigned width, unsigned height) const;

private:
    ResourceTestRig m_Resources;
    std::vector<std::string> m_Paths;
    ZRecordingSoundDriver* m_Sound = nullptr;
    ZSun* m_Sun = nullptr;
};
