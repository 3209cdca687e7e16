#pragma once
// ZSound (class id 24, "sfx"): a sound in the world. It names a sound file ("Sample", relative to the
// sound folders) and carries its position, volume, frequency, range, loop count and kind; the audio itself
// is a shared ZSample taken from the sound driver's collection whenever "Sample" is set. While it plays
// the driver holds one more reference on it. Main thread only.
#include "ZExport.h"
#include "sound/ZSoundDriver.h"
#include "core/ZObject.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZAVEX_API ZSound : public ZObject
{
public:
    static constexpr int SampleNameSize = 64;

    // kind and file (both given) take the sample at once; the bool is not used; loopCount 0 loops
    // forever. The sound manager makes its objects with (0, null, true, 0).
    ZSound(ZFMS_TYPE kind = ZFMS_NONE, const char* file = nullptr, bool unused = true, int32_t loopCount = 0);
    // Copies every property and field; the copy holds a reference of its own on the sample.
    ZSound(const ZSound& other);
    // The object part (the property values; a changed "Sample" takes the sample again): the sound
    // manager's clone.
    ZSound& operator=(ZSound& other);
    using ZObject::operator=;

    // Stops the sound on the driver and releases the sample.
    /* 0 */ ~ZSound() override;
    // After the object's own handling: a changed "Sample" takes the sample of the new file (from the
    // sound folder, else the sample folder) in the kind "Stream" and "3D Sound" select.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;

    // The previous position becomes the current one, the current one the argument; the driver is told.
    void SetPosition(ZVector3& position, float step);
    void SetFrequency(unsigned long frequency);
    // Values above 255 become 255; the driver applies the volume at once.
    void SetVolume(unsigned long volume);
    void SetRange(float minRadius, float maxRadius);
    void Update(ZVector3& position, unsigned long frequency, unsigned char volume, float step);
    using ZObject::Update;
    // -1 without a sample; the volume (divided by the squared distance beyond 1) for a 3D sample; 1000
    // for a stream; the volume for a 2D sample.
    float GetPriority(ZVector3& listener);

    ZSample* GetSample() const { return m_Sample; } // borrowed
    int32_t GetChannel() const { return m_Channel; }
    void SetChannel(int32_t channel) { m_Channel = channel; }
    const ZVector3& GetPosition() const { return Position; }
    const ZVector3& GetPreviousPosition() const { return m_PreviousPosition; }
    float GetTimeStep() const { return m_TimeStep; }
    int32_t GetLoopCount() const { return LoopCount; }
    bool Is3D() const { return Sound3D; }
    bool IsStream() const { return Stream; }
    float GetMinRadius() const { return MinRadius; }
    float GetMaxRadius() const { return MaxRadius; }
    int32_t GetVolume() const { return Volume; }
    int32_t GetFrequency() const { return Frequency; }
    void StoreFrequency(int32_t frequency) { Frequency = frequency; }
    bool CanShakeCamera() const { return CanShakeCameraFlag; }
    const char* GetSampleName() const { return SampleName; }

private:
    void RegisterProperties();
    void ReleaseSample();

    ZVector3 Position;
    int32_t LoopCount;
    bool Sound3D;
    bool Stream;
    float MinRadius;
    float MaxRadius;
    int32_t Priority;
    int32_t Volume;
    int32_t Frequency;
    int32_t MinFrequency;
    int32_t MaxFrequency;
    char SampleName[SampleNameSize];
    bool CanShakeCameraFlag;

    ZSample* m_Sample; // one reference
    ZVector3 m_PreviousPosition;
    int32_t m_Channel;
    float m_TimeStep;
};
