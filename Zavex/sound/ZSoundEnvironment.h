#pragma once
// ZSoundEnvironment: what the sound driver needs to know of the scene above it (the active camera and the
// level's music), supplied by the engine's facade. The driver works without one: no camera (listener
// without velocity or orientation, no camera shake) and no ambient music (every stream on the second
// stream channel). The environment in use is borrowed; its owner clears it before it goes.
// Main thread only.
#include "ZExport.h"

class ZMatrix4;
class ZSound;
class ZVector3;

class ZAVEX_API ZSoundEnvironment
{
public:
    /* 0 */ virtual ~ZSoundEnvironment() = default;

    // The active camera's position and transformation; false when there is no active camera.
    /* 1 */ virtual bool GetCamera(ZVector3& position, ZMatrix4& transformation) = 0;
    // Shakes the active camera, if any (ZCamera::ShakeCamera's arguments).
    /* 2 */ virtual void ShakeCamera(float strength, float duration) = 0;
    // True when sound is the level's ambient music, which has a stream channel of its own.
    /* 3 */ virtual bool IsAmbientMusic(const ZSound* sound) = 0;

    // The environment the drivers consult; null when none.
    static ZSoundEnvironment* Get();
    static void Set(ZSoundEnvironment* environment);
};
