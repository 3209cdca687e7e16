// The Sound family of the flat API: thin forwards to the engine's sound driver (SoundDriver). Every
// function tolerates a missing driver (it then does nothing and answers -1, false, null or 0).
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "api/ZSceneSoundEnvironment.h"
#include "sound/ZSoundDriverFactory.h"
#include "sound/ZSoundDriver.h"
#include "core/ZVector3.h"

// Creates one global sound driver, passes the game's sound calls to it and destroys it again.
// ZavexSoundInit puts the pointer in place, the functions after it work through that pointer, and
// ZavexSoundDestroy sets it back to null, after which they turn into no-ops until the next Init.
// Sounds, samples and volumes go to the driver as they came, with no checks or state kept here.
// Each function hands exceptions to ZApiFailure, and those returning void give their caller no
// sign of a failure.
long ZavexSoundInit(unsigned char softwareChannels)
try {
    // Init may be repeated: the previous driver goes first, and on the first call deleting null
    // does nothing.
    delete SoundDriver;
    // Set before the driver is made, so the environment is already there while the driver is
    // created and initialised.
    ZSoundEnvironment::Set(&ZSceneSoundEnvironment::GetInstance());
    SoundDriver = ZCreateSoundDriver();
    // 1 means that no driver could be made, while an exception gives E_FAIL. The null pointer left
    // behind makes the other functions do nothing.
    if (!SoundDriver)
        return 1;
    SoundDriver->Init(softwareChannels);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// The driver is deleted while the sound environment is still set, so its destructor does not run
// without one. Since the pointer is nulled, a second call is harmless.
void ZavexSoundDestroy()
try {
    delete SoundDriver;
    SoundDriver = nullptr;
    ZSoundEnvironment::Set(nullptr);
} catch (...) {
    ZApiFailure(__func__);
}

ZSample* ZavexSoundGetSample(const char* file, ZFMS_TYPE kind)
try {
    return SoundDriver ? SoundDriver->GetSample(file, kind) : nullptr;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

void ZavexSoundRemoveSample(ZSample* sample)
try {
    if (SoundDriver)
        SoundDriver->RemoveSample(sample);
} catch (...) {
    ZApiFailure(__func__);
}

ZSample* ZavexSoundCreateSample(const char* file, ZFMS_TYPE kind)
try {
    return SoundDriver ? SoundDriver->CreateSample(file, kind) : nullptr;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}

// Takes an untyped handle where ZavexSoundRemoveSample takes a ZSample, and passes the kind along
// with it.
void ZavexSoundDeleteSample(void* handle, ZFMS_TYPE kind)
try {
    if (SoundDriver)
        SoundDriver->DeleteSample(handle, kind);
} catch (...) {
    ZApiFailure(__func__);
}

// -1 stands for a missing driver and for an exception alike. Test for it explicitly, since it
// counts as true in a condition.
int ZavexSoundPlaySound(ZSound* sound, bool playCopy)
try {
    return SoundDriver ? SoundDriver->PlaySoundA(sound, playCopy) : -1;
} catch (...) {
    return ZApiFailure(__func__, -1);
}

// The driver is asked only if it exists; false may therefore also mean that there is no driver or
// that the query threw.
bool ZavexSoundIsPlayingSound(ZSound* sound)
try {
    return SoundDriver && SoundDriver->IsObjectPlaying(sound);
} catch (...) {
    return ZApiFailure(__func__, false);
}

void ZavexSoundStopPlayingSound(ZSound* sound)
try {
    if (SoundDriver)
        SoundDriver->StopPlayingSound(sound);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSetObjectPosition(ZSound* sound, float step)
try {
    if (SoundDriver)
        SoundDriver->SetObjectPosition(sound, step);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSetObjectFrequency(ZSound* sound)
try {
    if (SoundDriver)
        SoundDriver->SetObjectFrequency(sound);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSetObjectVolume(ZSound* sound)
try {
    if (SoundDriver)
        SoundDriver->SetObjectVolume(sound);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSetSampleRange(ZSound* sound)
try {
    if (SoundDriver)
        SoundDriver->SetSampleRange(sound);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSetListenerAbsolutePosition(float x, float y, float z, float step)
try {
    if (!SoundDriver)
        return;
    // The driver takes the position as one vector. This one is a local that ends with the call.
    ZVector3 position(x, y, z);
    SoundDriver->SetListenerAbsolutePosition(position, step);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundPauseAll()
try {
    if (SoundDriver)
        SoundDriver->PauseAll();
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundContinueAll()
try {
    if (SoundDriver)
        SoundDriver->ContinueAll();
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundUpdate()
try {
    if (SoundDriver)
        SoundDriver->Update();
} catch (...) {
    ZApiFailure(__func__);
}

// The value is not limited here; which range makes sense is up to the driver. The same holds for
// the other three volume setters.
void ZavexSoundSetMasterVolume(unsigned long volume)
try {
    if (SoundDriver)
        SoundDriver->SetMasterVolume(volume);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSetMusicVolume(unsigned long volume)
try {
    if (SoundDriver)
        SoundDriver->SetMusicVolume(volume);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSet2DSFXVolume(unsigned long volume)
try {
    if (SoundDriver)
        SoundDriver->Set2DSFXVolume(volume);
} catch (...) {
    ZApiFailure(__func__);
}

void ZavexSoundSet3DSFXVolume(unsigned long volume)
try {
    if (SoundDriver)
        SoundDriver->Set3DSFXVolume(volume);
} catch (...) {
    ZApiFailure(__func__);
}

// 0 can mean silence, no driver or an exception, so a value read without a driver should not be
// saved as the user's setting. The other volume getters answer alike.
unsigned long ZavexSoundGetMasterVolume()
try {
    return SoundDriver ? SoundDriver->GetMasterVolume() : 0;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexSoundGetMusicVolume()
try {
    return SoundDriver ? SoundDriver->GetMusicVolume() : 0;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexSoundGet2DSFXVolume()
try {
    return SoundDriver ? SoundDriver->Get2DSFXVolume() : 0;
} catch (...) {
    return ZApiFailure(__func__, 0);
}

unsigned long ZavexSoundGet3DSFXVolume()
try {
    return SoundDriver ? SoundDriver->Get3DSFXVolume() : 0;
} catch (...) {
    return ZApiFailure(__func__, 0);
}
