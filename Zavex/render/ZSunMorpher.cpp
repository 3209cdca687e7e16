/*
 * Turns elapsed time into sunlight. Four parallel vectors hold the keys, and one index addresses
 * the same key in each of them. Calculate advances the clock, lets Interpolate fill the current
 * values, lets RunLightning overwrite them during a flash, and has WriteSun copy them into the
 * sun. The thunder array owns one reference per loaded sound, which Reset, assignment and
 * AddLightning must keep balanced.
 */
#include "render/ZSunMorpher.h"
#include "render/IGameHost.h"
#include "sound/ZSoundDriver.h"

#include "ZRand.h"
#include "sound/ZSound.h"
#include "core/ZClassFarm.h"
#include "core/ZGlobal.h"
#include "render/ZSun.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <bit>
#include <cstdio>

template <> ZAVEX_API ZSunMorpher* ZSingleton<ZSunMorpher>::Instance = nullptr;

namespace {
ZSun* TargetSun = nullptr;

constexpr float FlashDuration = 0.05f;
constexpr float DoubleFlashDelay = 0.1f;
// Far enough that a thunder cannot fire again before a new flash sets its delay (bit pattern 0x7F7FC99E).
const float NoThunder = std::bit_cast<float>(0x7F7FC99Eu);

// The lights of the two kinds of flash.
struct Flash
{
    ZColorRGB Ambient;
    ZColorRGB Diffuse;
    ZVector3 Direction;
};
// Indexed by m_FlashKind: row 1 lights the first flash of a double, row 0 a single flash or the
// second of a double.
const Flash Flashes[2] = {
    {ZColorRGB(0.3f, 0.3f, 0.5f), ZColorRGB(0.6f, 0.6f, 0.7f), ZVector3(0.49f, 0.86f, 0.14f)},
    {ZColorRGB(0.3f, 0.3f, 0.4f), ZColorRGB(0.6f, 0.6f, 0.75f), ZVector3(0.14f, 0.86f, 0.49f)},
};

float RandomUnit()
{
    return static_cast<float>(ZRand()) / static_cast<float>(ZRAND_MAX);
}

ZColorRGB Lerp(const ZColorRGB& a, const ZColorRGB& b, float f)
{
    return ZColorRGB(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f);
}
} // namespace

ZSunMorpher::ZSunMorpher()
    : m_ElapsedTime(0.0f)
    , m_CurrentDirection(0.0f, 0.0f, 0.0f)
    , m_CurrentDiffuse(1.0f, 1.0f, 1.0f)
    , m_CurrentAmbient(1.0f, 1.0f, 1.0f)
    , m_Thunder{}
    , m_Lightning(false)
    , m_FlashKind(0)
    , m_FlashTimeLeft(0.0f)
    , m_TimeToNextFlash(0.0f)
    , m_TimeToThunder(0.0f)
{
    // Reset releases whatever the thunder slots hold, so the initialiser list must have nulled
    // them first.
    Reset();
}

// The slots start null because the assignment in the body releases the old sounds before it stores
// the new ones. The singleton base is default-constructed, not copied.
ZSunMorpher::ZSunMorpher(const ZSunMorpher& other)
    : ZSingleton<ZSunMorpher>()
    , m_ElapsedTime(0.0f)
    , m_Thunder{}
    , m_Lightning(false)
    , m_FlashKind(0)
    , m_FlashTimeLeft(0.0f)
    , m_TimeToNextFlash(0.0f)
    , m_TimeToThunder(0.0f)
{
    *this = other;
}

ZSunMorpher& ZSunMorpher::operator=(const ZSunMorpher& other)
{
    if (this == &other)
        return *this;
    m_ElapsedTime = other.m_ElapsedTime;
    m_Times = other.m_Times;
    m_Directions = other.m_Directions;
    m_Diffuses = other.m_Diffuses;
    m_Ambients = other.m_Ambients;
    m_CurrentDirection = other.m_CurrentDirection;
    m_CurrentDiffuse = other.m_CurrentDiffuse;
    m_CurrentAmbient = other.m_CurrentAmbient;
    for (int i = 0; i < ThunderCount; ++i) {
        // The new reference is taken before the old one is released, so a sound held by both
        // objects cannot reach zero references in between.
        if (other.m_Thunder[i])
            other.m_Thunder[i]->AddRef();
        if (m_Thunder[i])
            m_Thunder[i]->Release();
        m_Thunder[i] = other.m_Thunder[i];
    }
    m_Lightning = other.m_Lightning;
    m_FlashKind = other.m_FlashKind;
    m_FlashTimeLeft = other.m_FlashTimeLeft;
    m_TimeToNextFlash = other.m_TimeToNextFlash;
    m_TimeToThunder = other.m_TimeToThunder;
    return *this;
}

ZSunMorpher::~ZSunMorpher()
{
    Reset();
}

void ZSunMorpher::Reset()
{
    m_ElapsedTime = 0.0f;
    m_Times.clear();
    m_Directions.clear();
    m_Diffuses.clear();
    m_Ambients.clear();
    // This key keeps the vectors from being empty. A later AddValue at time 0 replaces it;
    // otherwise it stays as the first point of the interpolation.
    AddValue(0.0f, ZVector3(-0.49f, 0.86f, 0.14f), ZColorRGB(0.3882f, 0.4f, 0.4666f),
             ZColorRGB(0.8705f, 0.8705f, 0.8705f));
    m_Lightning = false;
    m_FlashKind = 0;
    m_FlashTimeLeft = 0.0f;
    m_TimeToNextFlash = 0.0f;
    m_TimeToThunder = 0.0f;
    ReleaseThunder();
}

void ZSunMorpher::AddValue(float time, const ZVector3& direction, const ZColorRGB& ambient, const ZColorRGB& diffuse)
{
    // Finds the first key not earlier than time. With keys 0, 10 and 20, time 15 gives index 2 and
    // goes in before 20, while time 10 gives index 1 and overwrites that key. Keeping times unique
    // also keeps the divisor in Interpolate from being zero.
    const auto at = std::lower_bound(m_Times.begin(), m_Times.end(), time);
    const size_t i = static_cast<size_t>(at - m_Times.begin());
    if (at != m_Times.end() && *at == time) {
        m_Directions[i] = direction;
        m_Ambients[i] = ambient;
        m_Diffuses[i] = diffuse;
        return;
    }
    const auto offset = static_cast<std::ptrdiff_t>(i);
    // All four insertions use the same position; leaving one out would pair times with the wrong
    // light.
    m_Times.insert(at, time);
    m_Directions.insert(m_Directions.begin() + offset, direction);
    m_Ambients.insert(m_Ambients.begin() + offset, ambient);
    m_Diffuses.insert(m_Diffuses.begin() + offset, diffuse);
}

void ZSunMorpher::AddLightning()
{
    m_Lightning = true;
    for (int i = 0; i < ThunderCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "thunder%02d", i + 1);
        ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZCLSID_SOUND, name);
        ZSound* sound = dynamic_cast<ZSound*>(object);
        // An object of another type is of no use here, so its reference is given back and the slot
        // becomes null.
        if (object && !sound)
            object->Release();
        // Dropping the slot's earlier sound keeps the references balanced when lightning is added
        // twice without a Reset.
        if (m_Thunder[i])
            m_Thunder[i]->Release();
        m_Thunder[i] = sound;
    }
}

void ZSunMorpher::Calculate(float dt)
{
    // A frame of 1.5 s leaves the clock where it is, but RunLightning below still takes the full
    // 1.5 s off its timers.
    if (dt < 1.0f)
        m_ElapsedTime += dt;
    // Must run before the lightning: it rebuilds the current values from the keys each frame,
    // which is also what ends a flash's light.
    Interpolate();
    if (m_Lightning)
        RunLightning(dt);
    WriteSun();
}

void ZSunMorpher::SetSun(ZSun* sun)
{
    TargetSun = sun;
}

ZSun* ZSunMorpher::GetSun()
{
    if (TargetSun)
        return TargetSun;
    return Global ? Global->Sun : nullptr;
}

void ZSunMorpher::ReleaseThunder()
{
    // Looping by reference lets the slot itself be nulled, so a second call releases nothing
    // twice.
    for (ZSound*& sound : m_Thunder) {
        if (sound) {
            sound->Release();
            sound = nullptr;
        }
    }
}

void ZSunMorpher::Interpolate()
{
    if (m_Times.empty())
        return;
    const auto at = std::lower_bound(m_Times.begin(), m_Times.end(), m_ElapsedTime);
    // Outside the keys there is no pair to blend: after the last key its light is held, and at or
    // before the first key that one is used.
    if (at == m_Times.end() || at == m_Times.begin()) {
        const size_t i = at == m_Times.end() ? m_Times.size() - 1 : 0;
        m_CurrentDirection = m_Directions[i];
        m_CurrentDiffuse = m_Diffuses[i];
        m_CurrentAmbient = m_Ambients[i];
        return;
    }
    const size_t i = static_cast<size_t>(at - m_Times.begin());
    // With keys at 0 and 100 and an elapsed time of 25, i is 1 and f is 0.25, a quarter of the way
    // from key 0 to key 1.
    const float f = (m_ElapsedTime - m_Times[i - 1]) / (m_Times[i] - m_Times[i - 1]);
    m_CurrentDirection = m_Directions[i - 1] + (m_Directions[i] - m_Directions[i - 1]) * f;
    m_CurrentDiffuse = Lerp(m_Diffuses[i - 1], m_Diffuses[i], f);
    m_CurrentAmbient = Lerp(m_Ambients[i - 1], m_Ambients[i], f);
}

void ZSunMorpher::RunLightning(float dt)
{
    m_FlashTimeLeft -= dt;
    m_TimeToNextFlash -= dt;
    m_TimeToThunder -= dt;

    // AddLightning after a Reset finds this timer at 0, so the first frame with a positive dt
    // already starts a flash.
    if (m_TimeToNextFlash < 0.0f) {
        m_FlashTimeLeft = FlashDuration;
        // Thunder follows its flash by up to a second. A flash that starts before the previous
        // thunder has sounded overwrites that delay, so only the later thunder is heard.
        m_TimeToThunder = RandomUnit();
        if (m_FlashKind == 1) {
            // The second flash of a double flash follows on the next frame.
            m_FlashKind = 0;
        } else if (ZRand() > ZRAND_MAX / 2) {
            // The next flash is due after 0.1 s while this one lasts 0.05 s, so at short frame
            // times the keyed light shows between the two.
            m_FlashKind = 1;
            m_TimeToNextFlash = DoubleFlashDelay;
        } else {
            m_FlashKind = 0;
            // The pause is 5 to 25 s; a random value of 0.5 gives 15 s.
            m_TimeToNextFlash = RandomUnit() * 20.0f + 5.0f;
        }
    }

    if (m_FlashTimeLeft > 0.0f) {
        const Flash& flash = Flashes[m_FlashKind == 1 ? 1 : 0];
        m_CurrentAmbient = flash.Ambient;
        m_CurrentDiffuse = flash.Diffuse;
        m_CurrentDirection = flash.Direction;
    }

    if (m_TimeToThunder < 0.0f) {
        // Set even when the chosen slot is empty, so each delay runs out once. The value is so
        // large that subtracting a frame time leaves it unchanged by rounding.
        m_TimeToThunder = NoThunder;
        ZSound* sound = m_Thunder[ZRand() % ThunderCount];
        if (sound) {
            if (SoundDriver)
                SoundDriver->PlaySoundA(sound, false);
        }
    }
}

void ZSunMorpher::WriteSun()
{
    ZSun* sun = GetSun();
    if (!sun)
        return;
    // The shadow map update is requested only when a value differs from the sun's, so a held key
    // without flashes causes none.
    bool changed = false;
    ZColorRGB& ambient = *sun->GetAmbientPtr();
    if (!(ambient == m_CurrentAmbient)) {
        ambient = m_CurrentAmbient;
        changed = true;
    }
    ZColorRGB& diffuse = *sun->GetDiffusePtr();
    if (!(diffuse == m_CurrentDiffuse)) {
        diffuse = m_CurrentDiffuse;
        changed = true;
    }
    ZVector3& direction = *sun->GetDirectionPtr();
    if (direction != m_CurrentDirection) {
        direction = m_CurrentDirection;
        changed = true;
    }
    if (changed)
        ZGetGameHost().UpdateShadowMap();
}
