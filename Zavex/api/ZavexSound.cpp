// The Sound family of the flat API: thin forwards to the engine's sound driver (SoundDriver). Every
// function tolerates a missing driver (it then does nothing and answers -1, false, null or 0).
#include "api/ZavexAPI.h"

#include "api/ZSceneSoundEnvironment.h"
#include "sound/ZSoundDriverFactory.h"
#include "sound/ZSoundDriver.h"
#include "core/ZVector3.h"

long ZavexSoundInit(unsigned char softwareChannels)
{
    delete SoundDriver;
    ZSoundEnvironment::Set(&ZSceneSoundEnvironment::GetInstance());
    SoundDriver = ZCreateSoundDriver();
    if (!SoundDriver)
        return 1;
    SoundDriver->Init(softwareChannels);
    return 0;
}

void ZavexSoundDestroy()
{
    delete SoundDriver;
    SoundDriver = nullptr;
    ZSoundEnvironment::Set(nullptr);
}

ZSample* ZavexSoundGetSample(const char* file, ZFMS_TYPE kind)
{
    return SoundDriver ? SoundDriver->GetSample(file, kind) : nullptr;
}

void ZavexSoundRemoveSample(ZSample* sample)
{
    if (SoundDriver)
        SoundDriver->RemoveSample(sample);
}

ZSample* ZavexSoundCreateSample(const char* file, ZFMS_TYPE kind)
{
    return SoundDriver ? SoundDriver->CreateSample(file, kind) : nullptr;
}

void ZavexSoundDeleteSample(void* handle, ZFMS_TYPE kind)
{
    if (SoundDriver)
        SoundDriver->DeleteSample(handle, kind);
}

int ZavexSoundPlaySound(ZSound* sound, bool playCopy)
{
    return SoundDriver ? SoundDriver->PlaySoundA(sound, playCopy) : -1;
}

bool ZavexSoundIsPlayingSound(ZSound* sound)
{
    return SoundDriver && SoundDriver->IsObjectPlaying(sound);
}

void ZavexSoundStopPlayingSound(ZSound* sound)
{
    if (SoundDriver)
        SoundDriver->StopPlayingSound(sound);
}

void ZavexSoundSetObjectPosition(ZSound* sound, float step)
{
    if (SoundDriver)
        SoundDriver->SetObjectPosition(sound, step);
}

void ZavexSoundSetObjectFrequency(ZSound* sound)
{
    if (SoundDriver)
        SoundDriver->SetObjectFrequency(sound);
}

void ZavexSoundSetObjectVolume(ZSound* sound)
{
    if (SoundDriver)
        SoundDriver->SetObjectVolume(sound);
}

void ZavexSoundSetSampleRange(ZSound* sound)
{
    if (SoundDriver)
        SoundDriver->SetSampleRange(sound);
}

void ZavexSoundSetListenerAbsolutePosition(float x, float y, float z, float step)
{
    if (!SoundDriver)
        return;
    ZVector3 position(x, y, z);
    SoundDriver->SetListenerAbsolutePosition(position, step);
}

void ZavexSoundPauseAll()
{
    if (SoundDriver)
        SoundDriver->PauseAll();
}

void ZavexSoundContinueAll()
{
    if (SoundDriver)
        SoundDriver->ContinueAll();
}

void ZavexSoundUpdate()
{
    if (SoundDriver)
        SoundDriver->Update();
}

void ZavexSoundSetMasterVolume(unsigned long volume)
{
    if (SoundDriver)
        SoundDriver->SetMasterVolume(volume);
}

void ZavexSoundSetMusicVolume(unsigned long volume)
{
    if (SoundDriver)
        SoundDriver->SetMusicVolume(volume);
}

void ZavexSoundSet2DSFXVolume(unsigned long volume)
{
    if (SoundDriver)
        SoundDriver->Set2DSFXVolume(volume);
}

void ZavexSoundSet3DSFXVolume(unsigned long volume)
{
    if (SoundDriver)
        SoundDriver->Set3DSFXVolume(volume);
}

unsigned long ZavexSoundGetMasterVolume()
{
    return SoundDriver ? SoundDriver->GetMasterVolume() : 0;
}

unsigned long ZavexSoundGetMusicVolume()
{
    return SoundDriver ? SoundDriver->GetMusicVolume() : 0;
}

unsigned long ZavexSoundGet2DSFXVolume()
{
    return SoundDriver ? SoundDriver->Get2DSFXVolume() : 0;
}

unsigned long ZavexSoundGet3DSFXVolume()
{
    return SoundDriver ? SoundDriver->Get3DSFXVolume() : 0;
}
