#pragma once
// ZSunMorpher: the time-of-day animator, a lazy singleton. It keeps key frames of the sun's direction,
// ambient and diffuse colour over the mission's elapsed time (ascending, one key per time), interpolates
// between them each frame, overlays lightning flashes with thunder in stormy weather and writes the result
// into the sun.
//
// Per level: Reset (before the map script adds its keys with AddValue), ResetTime after it, AddLightning
// when the weather has thunder; per frame: Calculate. A frame of a second or more does not advance the
// clock. Random numbers come from the engine's generator (ZRand).
//
// The sun written is the engine-wide record's sun (Global). A sun registered with SetSun stands in for it
// (tools and tests; borrowed; a sun being destroyed unregisters itself); without either the current values
// are computed and nothing is written.
// Thunder sounds are class-24 objects; each loaded one holds a reference until the next Reset.
// Main thread only.
#include "ZExport.h"
#include "core/ZColorRGB.h"
#include "core/ZSingleton.h"
#include "core/ZVector3.h"

#include <cstdint>
#include <vector>

class ZSound;
class ZSun;

class ZAVEX_API ZSunMorpher : public ZSingleton<ZSunMorpher>
{
public:
    static constexpr int ThunderCount = 5;

    // Current values (0, 0, 0), white, white; then Reset.
    ZSunMorpher();
    // Same keys, current values and timers; the copy holds its own references on the thunder sounds.
    ZSunMorpher(const ZSunMorpher& other);
    ZSunMorpher& operator=(const ZSunMorpher& other);
    // Reset (releases the thunder sounds).
    virtual ~ZSunMorpher();

    // Elapsed time 0; only the default key (time 0); lightning off with its timers 0; thunder sounds
    // released.
    void Reset();
    // Elapsed time 0; keys and lightning kept.
    void ResetTime() { m_ElapsedTime = 0.0f; }
    // Inserts a key in time order, or replaces the key of the same time. The direction is stored as given.
    void AddValue(float time, const ZVector3& direction, const ZColorRGB& ambient, const ZColorRGB& diffuse);
    // Lightning on; fetches "thunder01" to "thunder05" (a missing one stays silent). Timers untouched.
    void AddLightning();
    // One frame of dt seconds.
    void Calculate(float dt);

    const ZVector3& GetDirection() const { return m_CurrentDirection; }
    const ZColorRGB& GetDiffuse() const { return m_CurrentDiffuse; }
    const ZColorRGB& GetAmbient() const { return m_CurrentAmbient; }

    float GetElapsedTime() const { return m_ElapsedTime; }
    long GetKeyCount() const { return static_cast<long>(m_Times.size()); }
    // The time of key i; 0 for an index outside the keys.
    float GetKeyTime(long i) const { return i >= 0 && i < GetKeyCount() ? m_Times[static_cast<size_t>(i)] : 0.0f; }
    bool IsLightningOn() const { return m_Lightning; }
    int32_t GetFlashKind() const { return m_FlashKind; }
    float GetFlashTimeLeft() const { return m_FlashTimeLeft; }
    float GetTimeToNextFlash() const { return m_TimeToNextFlash; }
    float GetTimeToThunder() const { return m_TimeToThunder; }
    // Thunder sound i (0 to 4), null when not loaded. Borrowed.
    ZSound* GetThunder(int i) const { return i >= 0 && i < ThunderCount ? m_Thunder[i] : nullptr; }

    // A sun Calculate writes instead of the engine-wide record's (borrowed; null: the record's again).
    static void SetSun(ZSun* sun);
    // The sun Calculate writes: the one set with SetSun, else the record's (borrowed; null: none).
    static ZSun* GetSun();

private:
    void ReleaseThunder();
    void Interpolate();
    void RunLightning(float dt);
    void WriteSun();

    float m_ElapsedTime;
    std::vector<float> m_Times;
    std::vector<ZVector3> m_Directions;
    std::vector<ZColorRGB> m_Diffuses;
    std::vector<ZColorRGB> m_Ambients;
    ZVector3 m_CurrentDirection;
    ZColorRGB m_CurrentDiffuse;
    ZColorRGB m_CurrentAmbient;
    ZSound* m_Thunder[ThunderCount]; // one reference each, or null
    bool m_Lightning;
    int32_t m_FlashKind;
    float m_FlashTimeLeft;
    float m_TimeToNextFlash;
    float m_TimeToThunder;
};

template <> ZAVEX_API ZSunMorpher* ZSingleton<ZSunMorpher>::Instance;
