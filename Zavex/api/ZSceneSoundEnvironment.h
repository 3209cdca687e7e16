#pragma once
// ZSceneSoundEnvironment: the facade's answer to the sound driver's questions about the scene: the active
// camera of the engine-wide record (position, transformation, shake) and the level's ambient music (the
// second of the map script's two music sounds, BattleMusic). ZavexSoundInit installs it, ZavexSoundDestroy
// removes it. Main thread only.
#include "sound/ZSoundEnvironment.h"

class ZSceneSoundEnvironment final : public ZSoundEnvironment
{
public:
    bool GetCamera(ZVector3& position, ZMatrix4& transformation) override;
    void ShakeCamera(float strength, float duration) override;
    bool IsAmbientMusic(const ZSound* sound) override;

    // The one instance the facade installs.
    static ZSceneSoundEnvironment& GetInstance();
};
