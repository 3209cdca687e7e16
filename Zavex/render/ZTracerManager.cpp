/*
 * Turns each shot into a ZTracer, moves it and draws it as a quad on its line of flight. AddTracer
 * fills in a complete tracer and checks it before it takes a slot. After that Update changes only
 * the three distances, while Position stays at the start, and Render works out both ends of the
 * streak from Travelled and LastStep. The table and m_Count are shared by all three, and slots at
 * or above m_Count are not visited.
 */
#include "render/ZTracerManager.h"

#include "ZRand.h"
#include "render/ZSceneEffectView.h"

#include <cmath>

namespace {
constexpr uint32_t TailAlpha = 0x40000000u;
constexpr uint32_t HeadAlpha = 0xFF000000u;

bool PositiveFinite(float value)
{
    // Not-a-number fails the first test, positive infinity the second.
    return value > 0.0f && std::isfinite(value);
}

// 0x00BBGGRR to the strip's 0x00RRGGBB.
uint32_t ToRGB(uint32_t colour)
{
    // 0x000000FF (red) becomes 0x00FF0000. The top byte of the input is dropped, so Render can OR
    // its own alpha in.
    const uint32_t red = colour & 0xFFu;
    const uint32_t green = (colour >> 8) & 0xFFu;
    const uint32_t blue = (colour >> 16) & 0xFFu;
    return (red << 16) | (green << 8) | blue;
}
} // namespace

ZTracerManager::ZTracerManager()
    : m_Count(0)
    , m_Strip(VertexBytes, IndexBytes, TextureName)
{}

ZTracerManager::~ZTracerManager() = default;

const ZTracer* ZTracerManager::GetTracer(int32_t slot) const
{
    if (slot < 0 || slot >= MaxTracers)
        return nullptr;
    return m_Slots[static_cast<size_t>(slot)].get();
}

void ZTracerManager::AddTracer(const ZVector3& muzzle, const ZVector3& target, float flightTime, unsigned long colour,
                               float length)
{
    if (!(flightTime > MinFlightTime)) // also a time that is not a number
        flightTime = MinFlightTime;

    auto tracer = std::make_unique<ZTracer>();
    tracer->Position = muzzle;
    tracer->Direction = (target - muzzle).Normalized();
    tracer->Position += tracer->Direction * (length * 0.1f);
    const ZVector3 rest = target - tracer->Position;
    // Direction is taken again from the shifted start, which may lie beyond a near target: with
    // the target 5 away and length 100 the start is 10 out, and the tracer flies 5 back.
    tracer->Direction = rest.Normalized();
    const float distance = rest.Length();
    tracer->Travelled = 0.0f;
    tracer->Remaining = distance;
    tracer->Speed = distance / flightTime;
    tracer->LastStep = 0.0f;
    tracer->Colour = static_cast<uint32_t>(colour);
    tracer->Length = length;
    if (!PositiveFinite(distance) || !PositiveFinite(tracer->Speed))
        return;

    int32_t slot = 0;
    while (slot < m_Count && m_Slots[static_cast<size_t>(slot)])
        ++slot;
    if (slot == m_Count) {
        if (m_Count >= MaxTracers)
            return; // every slot is in use: the tracer is dropped
        ++m_Count;
    }
    m_Slots[static_cast<size_t>(slot)] = std::move(tracer);
}

void ZTracerManager::Update(float dt)
{
    for (int32_t i = m_Count - 1; i >= 0; --i) {
        std::unique_ptr<ZTracer>& slot = m_Slots[static_cast<size_t>(i)];
        if (slot) {
            const float step = dt * slot->Speed;
            slot->Travelled += step;
            slot->Remaining -= step;
            slot->LastStep = step;
            // A tracer with exactly 0 remaining survives this pass and goes with the next positive
            // step.
            if (slot->Remaining < 0.0f)
                slot.reset();
        } else if (i == m_Count - 1) {
            // m_Count falls together with i, so a run of free slots at the top goes in one pass:
            // with count 5 and slots 3 and 4 free, the count ends at 3.
            --m_Count;
        }
    }
}

void ZTracerManager::Render()
{
    ZVector3 eye;
    if (ZSceneEffectView::ActiveEye(eye))
        Render(eye);
}

void ZTracerManager::Render(const ZVector3& eye)
{
    if (m_Count == 0)
        return;
    if (!m_Strip.Begin(VertexBytes, IndexBytes))
        return;
    const float halfWidth = m_Strip.HalfWidth(WidthFactor);
    for (int32_t i = m_Count - 1; i >= 0; --i) {
        const ZTracer* tracer = m_Slots[static_cast<size_t>(i)].get();
        if (!tracer)
            continue;
        const uint32_t rgb = ToRGB(tracer->Colour);
        // The streak is placed at random within the last step when it is shorter than that step.
        // With LastStep 50, Length 20 and a draw of half ZRAND_MAX, jitter is 15 and the streak
        // runs from Travelled - 35 to Travelled - 15. A longer streak gives a negative spare, so
        // jitter becomes 0 and the tail sits where the step began.
        const float spare = tracer->LastStep - tracer->Length;
        float jitter = static_cast<float>(ZRand()) * spare / static_cast<float>(ZRAND_MAX);
        if (jitter < 0.0f)
            jitter = 0.0f;
        const float s = tracer->Travelled - tracer->LastStep + jitter;
        const ZVector3 tail = tracer->Position + tracer->Direction * s;
        const ZVector3 head = tracer->Position + tracer->Direction * (s + tracer->Length);
        m_Strip.AddQuad(eye, tail, head, halfWidth, TailAlpha | rgb, HeadAlpha | rgb);
    }
    m_Strip.End(ZSS_STREAK);
}
