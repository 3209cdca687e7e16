/*
 * Turns the state of two tracks into a pose for the model's frames. AdvanceTime moves the global
 * clock, lets RunEvents change the switches, speeds and weights that are due, then moves the track
 * positions. ApplyPose samples the chosen sets at those positions, sums the results per frame and
 * writes the weighted means into the model. GetPoseKey reduces the same state to a comparable
 * value, so its test for a contributing track must match the one in ApplyPose. The sampling
 * helpers expect key lists that are sorted by time and not empty.
 */
#include "XAnimationController.h"

#include <algorithm>
#include <cmath>

namespace {
float Dot(const XQuaternion& a, const XQuaternion& b)
{
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}

// Follows the shorter arc and returns a unit quaternion. Since q and -q are the same rotation, a
// negative cosine is met by negating b; otherwise the turn would go the long way round.
XQuaternion Slerp(const XQuaternion& a, XQuaternion b, float t)
{
    float cosine = Dot(a, b);
    if (cosine < 0.0f) {
        cosine = -cosine;
        b = {-b.w, -b.x, -b.y, -b.z};
    }
    float wa = 1.0f - t;
    float wb = t;
    // From 0.9995 up (less than about 1.8 degrees between the quaternions) the sine is too small
    // to divide by, so the plain weights 1 - t and t stay and the normalising below corrects the
    // length.
    if (cosine < 0.9995f) {
        const float angle = std::acos(std::min(cosine, 1.0f));
        const float sine = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    XQuaternion q{wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
    const float length = std::sqrt(Dot(q, q));
    return length > 0.0f ? XQuaternion{q.w / length, q.x / length, q.y / length, q.z / length} : a;
}

// Index of the last key at or before time (0 when time is before the first key).
template <typename Key> size_t KeyBefore(const std::vector<Key>& keys, double time)
{
    // Finds the first key later than time and steps back one: keys at 0, 10 and 20 with time 10
    // give index 1. Of several keys at the same time the last is taken.
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key& key) { return t < key.Time; });
    return after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
}

// How far time lies from key i to the next: keys at 10 and 20 with time 15 give 0.5. It is 0 at
// the last key and before the first, and Sample reads keys[i + 1] only for a result above 0.
template <typename Key> float Fraction(const std::vector<Key>& keys, size_t i, double time)
{
    if (i + 1 >= keys.size() || time <= keys[i].Time)
        return 0.0f;
    const double span = keys[i + 1].Time - keys[i].Time;
    return span > 0.0 ? static_cast<float>(std::clamp((time - keys[i].Time) / span, 0.0, 1.0)) : 0.0f;
}

ZVector3 Sample(const std::vector<XVectorKey>& keys, double time)
{
    const size_t i = KeyBefore(keys, time);
    const float t = Fraction(keys, i, time);
    return t > 0.0f ? keys[i].Value + (keys[i + 1].Value - keys[i].Value) * t : keys[i].Value;
}

XQuaternion Sample(const std::vector<XRotationKey>& keys, double time)
{
    const size_t i = KeyBefore(keys, time);
    const float t = Fraction(keys, i, time);
    return t > 0.0f ? Slerp(keys[i].Value, keys[i + 1].Value, t) : keys[i].Value;
}

// The set's local time in seconds for a track position.
double SetTime(const XAnimationSet& set, double position)
{
    const double period = set.Period;
    // Negated so that a NaN period also yields 0, as zero and negative ones do.
    if (!(period > 0.0))
        return 0.0;
    switch (set.Playback) {
    case XPLAY_ONCE:
        return std::clamp(position, 0.0, period);
    case XPLAY_PINGPONG: {
        // With period 2 the cycle is 4 long: position 3 gives 4 - 3 = 1, on the way back. A
        // negative position mirrors the positive one.
        const double cycle = std::fmod(std::fabs(position), 2.0 * period);
        return cycle <= period ? cycle : 2.0 * period - cycle;
    }
    case XPLAY_LOOP:
    default: {
        // fmod keeps the sign: position -0.5 with period 2 gives -0.5, which becomes 1.5. Unknown
        // playback values loop as well.
        const double wrapped = std::fmod(position, period);
        return wrapped < 0.0 ? wrapped + period : wrapped;
    }
    }
}
} // namespace

XAnimationController::XAnimationController(const XFileModel& model)
    : m_Model(&model)
{}

void XAnimationController::SetTrackAnimationSet(uint32_t track, int32_t set)
{
    // The position is left as it was; to play the new set from its start, SetTrackPosition is
    // needed too.
    if (track < TrackCount)
        m_Tracks[track].Set = set >= 0 && static_cast<size_t>(set) < m_Model->Sets.size() ? set : -1;
}

void XAnimationController::SetTrackEnable(uint32_t track, bool enable)
{
    if (track < TrackCount)
        m_Tracks[track].Enable = enable;
}

void XAnimationController::SetTrackWeight(uint32_t track, float weight)
{
    if (track < TrackCount)
        m_Tracks[track].Weight = weight;
}

void XAnimationController::SetTrackSpeed(uint32_t track, float speed)
{
    if (track < TrackCount)
        m_Tracks[track].Speed = speed;
}

void XAnimationController::SetTrackPosition(uint32_t track, double position)
{
    if (track < TrackCount)
        m_Tracks[track].Position = position;
}

int32_t XAnimationController::GetTrackAnimationSet(uint32_t track) const
{
    return track < TrackCount ? m_Tracks[track].Set : -1;
}

bool XAnimationController::GetTrackEnable(uint32_t track) const
{
    return track < TrackCount && m_Tracks[track].Enable;
}

float XAnimationController::GetTrackWeight(uint32_t track) const
{
    return track < TrackCount ? m_Tracks[track].Weight : 0.0f;
}

float XAnimationController::GetTrackSpeed(uint32_t track) const
{
    return track < TrackCount ? m_Tracks[track].Speed : 0.0f;
}

double XAnimationController::GetTrackPosition(uint32_t track) const
{
    return track < TrackCount ? m_Tracks[track].Position : 0.0;
}

void XAnimationController::AddEvent(uint32_t track, EventKind kind, float to, double start, double duration)
{
    // RunEvents indexes m_Tracks with the event's track without a test of its own.
    if (track >= TrackCount)
        return;
    Event event;
    event.Track = track;
    event.Kind = kind;
    event.Start = start;
    // A negative duration marks an event as finished for RunEvents, so a caller's negative value
    // becomes 0, meaning at once.
    event.Duration = std::max(duration, 0.0);
    event.To = to;
    m_Events.push_back(event);
    RunEvents(); // an event that is already due starts from the track's value now
}

void XAnimationController::KeyTrackEnable(uint32_t track, bool enable, double start)
{
    AddEvent(track, EventKind::Enable, enable ? 1.0f : 0.0f, start, 0.0);
}

void XAnimationController::KeyTrackSpeed(uint32_t track, float speed, double start, double duration)
{
    AddEvent(track, EventKind::Speed, speed, start, duration);
}

void XAnimationController::KeyTrackWeight(uint32_t track, float weight, double start, double duration)
{
    AddEvent(track, EventKind::Weight, weight, start, duration);
}

void XAnimationController::UnkeyAllTrackEvents(uint32_t track)
{
    std::erase_if(m_Events, [track](const Event& event) { return event.Track == track; });
}

void XAnimationController::ResetTime()
{
    m_Time = 0.0;
    // Their start times refer to the old clock. Track positions, speeds and weights stay as they
    // are.
    m_Events.clear();
}

// Events run in the order they were keyed, so of two ramps on one value the later keyed has the
// last word. Finished ones are marked and erased after the loop, since erasing inside it would
// invalidate the iteration.
void XAnimationController::RunEvents()
{
    for (Event& event : m_Events) {
        if (m_Time < event.Start)
            continue;
        Track& track = m_Tracks[event.Track];
        if (event.Kind == EventKind::Enable) {
            track.Enable = event.To != 0.0f;
            event.Duration = -1.0; // done
            continue;
        }
        float& value = event.Kind == EventKind::Speed ? track.Speed : track.Weight;
        if (!event.Started) {
            event.From = value;
            event.Started = true;
        }
        // A weight going from 1 to 0 with start 2 and duration 4 stands at 0.75 at time 3. A step
        // past the end gives t of 1 or more and lands exactly on the target.
        const double t = event.Duration > 0.0 ? (m_Time - event.Start) / event.Duration : 1.0;
        if (t >= 1.0) {
            value = event.To;
            event.Duration = -1.0; // done
        } else {
            value = event.From + (event.To - event.From) * static_cast<float>(t);
        }
    }
    std::erase_if(m_Events, [](const Event& event) { return event.Duration < 0.0; });
}

void XAnimationController::AdvanceTime(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // Saved before RunEvents changes them. A speed that ramps from 1 to 3 over a step of 2 seconds
    // moves the position by 2 * 0.5 * (1 + 3) = 4.
    float before[TrackCount];
    for (uint32_t i = 0; i < TrackCount; ++i)
        before[i] = m_Tracks[i].Speed;
    m_Time += seconds;
    RunEvents();
    // The mean of the speeds at both ends of the step: exact for the linear speed ramps of the events.
    for (uint32_t i = 0; i < TrackCount; ++i)
        m_Tracks[i].Position += seconds * 0.5 * (static_cast<double>(before[i]) + m_Tracks[i].Speed);
}

bool XAnimationController::PoseKey::operator==(const PoseKey& other) const
{
    for (uint32_t t = 0; t < TrackCount; ++t)
        if (Set[t] != other.Set[t] || Weight[t] != other.Weight[t] || Ticks[t] != other.Ticks[t])
            return false;
    return true;
}

XAnimationController::PoseKey XAnimationController::GetPoseKey() const
{
    PoseKey key;
    for (uint32_t t = 0; t < TrackCount; ++t) {
        const Track& track = m_Tracks[t];
        if (!track.Enable || !(track.Weight > 0.0f) || track.Set < 0 ||
            static_cast<size_t>(track.Set) >= m_Model->Sets.size())
            continue;
        const XAnimationSet& set = m_Model->Sets[static_cast<size_t>(track.Set)];
        key.Set[t] = track.Set;
        // Stored as it is, not divided by the sum of weights, so unequal keys may still mean the
        // same pose.
        key.Weight[t] = track.Weight;
        key.Ticks[t] = SetTime(set, track.Position) * set.TicksPerSecond;
    }
    return key;
}

void XAnimationController::ApplyPose(XFileModel& model) const
{
    m_Blend.assign(model.Frames.size(), Blend());
    for (const Track& track : m_Tracks) {
        if (!track.Enable || !(track.Weight > 0.0f) || track.Set < 0 ||
            static_cast<size_t>(track.Set) >= model.Sets.size())
            continue;
        const XAnimationSet& set = model.Sets[static_cast<size_t>(track.Set)];
        const double ticks = SetTime(set, track.Position) * set.TicksPerSecond;
        for (const XAnimationChannel& channel : set.Channels) {
            if (channel.Frame >= model.Frames.size())
                continue;
            const XFrame& frame = model.Frames[channel.Frame];
            Blend& blend = m_Blend[channel.Frame];
            const float w = track.Weight;
            // A channel without keys of one kind adds the frame's bind value, so its weight counts
            // alike for scale, rotation and position, and Sample gets no empty list.
            const ZVector3 scale = channel.Scales.empty() ? frame.BindScale : Sample(channel.Scales, ticks);
            XQuaternion rotation = channel.Rotations.empty() ? frame.BindRotation : Sample(channel.Rotations, ticks);
            const ZVector3 position = channel.Positions.empty() ? frame.BindPosition : Sample(channel.Positions, ticks);
            // Quaternions of opposite sign would cancel in the sum although they mean the same
            // rotation, so the new one is turned to the side of the sum so far.
            if (blend.Weight > 0.0f && Dot(blend.Rotation, rotation) < 0.0f)
                rotation = {-rotation.w, -rotation.x, -rotation.y, -rotation.z};
            blend.Scale += scale * w;
            blend.Position += position * w;
            blend.Rotation = {blend.Rotation.w + rotation.w * w, blend.Rotation.x + rotation.x * w,
                              blend.Rotation.y + rotation.y * w, blend.Rotation.z + rotation.z * w};
            blend.Weight += w;
        }
    }
    for (size_t f = 0; f < model.Frames.size(); ++f) {
        XFrame& frame = model.Frames[f];
        const Blend& blend = m_Blend[f];
        if (!(blend.Weight > 0.0f)) {
            frame.Transformation = frame.Bind;
            continue;
        }
        // Weights 1 and 3 with x at 0 and 4 sum to 12, and 12 / 4 gives 3. For the rotation,
        // normalising does the work of this division.
        const float inverse = 1.0f / blend.Weight;
        XQuaternion q = blend.Rotation;
        const float length = std::sqrt(Dot(q, q));
        q = length > 0.0f ? XQuaternion{q.w / length, q.x / length, q.y / length, q.z / length} : frame.BindRotation;
        frame.Transformation = XFileModel::Compose(blend.Scale * inverse, q, blend.Position * inverse);
    }
    model.UpdateCombined();
}
