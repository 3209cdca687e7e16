#pragma once
// XAnimationController: plays the animation sets of one XFileModel on a few tracks and blends them into
// the model's frames. Each track holds a set (or none), an enable switch, a weight, a speed and a position
// in seconds; the controller's global time grows with AdvanceTime. Events keyed on a track at a global time
// switch it on or off, or move its speed or weight linearly over a duration, starting from the value the
// track has when the event begins. A clone shares the model's sets and keeps its own tracks, events and
// time, so every mesh object of one file plays its own animation.
//
// Blending: each frame animated by at least one enabled track with a positive weight takes the weighted
// mean of those tracks' scale, rotation (normalised, sign-aligned quaternions) and translation, the weights
// divided by their sum. Frames that no such track animates keep the file's transformation.
//
// Playback of a set at a track position p and period T: loop (p modulo T), once (clamped to T) or
// ping-pong (forth and back). Keys interpolate linearly (rotations by slerp) and hold before the first
// and after the last key.
#include "XFileModel.h"

#include <cstdint>
#include <vector>

class XAnimationController
{
public:
    static constexpr uint32_t TrackCount = 2;

    // A controller of the model's sets (borrowed; it must outlive the controller), every track off with
    // no set, weight 1, speed 1, position 0; time 0.
    explicit XAnimationController(const XFileModel& model);

    uint32_t GetNumAnimationSets() const { return static_cast<uint32_t>(m_Model->Sets.size()); }
    uint32_t GetNumTracks() const { return TrackCount; }
    double GetTime() const { return m_Time; }

    // Each setter ignores a track number out of range; a set out of range leaves the track without a set.
    void SetTrackAnimationSet(uint32_t track, int32_t set);
    void SetTrackEnable(uint32_t track, bool enable);
    void SetTrackWeight(uint32_t track, float weight);
    void SetTrackSpeed(uint32_t track, float speed);
    void SetTrackPosition(uint32_t track, double position);
    int32_t GetTrackAnimationSet(uint32_t track) const;
    bool GetTrackEnable(uint32_t track) const;
    float GetTrackWeight(uint32_t track) const;
    float GetTrackSpeed(uint32_t track) const;
    double GetTrackPosition(uint32_t track) const;

    void KeyTrackEnable(uint32_t track, bool enable, double start);
    void KeyTrackSpeed(uint32_t track, float speed, double start, double duration);
    void KeyTrackWeight(uint32_t track, float weight, double start, double duration);
    void UnkeyAllTrackEvents(uint32_t track);

    // Global time back to 0; pending events are dropped.
    void ResetTime();
    // Global time and every track's position move on by seconds (times the track's speed, which may change
    // during the step); due events are applied.
    void AdvanceTime(double seconds);

    // Writes this controller's pose into the model's frame transformations and combined matrices.
    void ApplyPose(XFileModel& model) const;

    // What the pose depends on: per track, when it adds to the pose (enabled, a positive weight, a set of the
    // model), its set, weight and the set's own time in ticks; a track that adds nothing is all zero (set
    // -1). Controllers of one model with equal keys write the same pose.
    struct PoseKey
    {
        int32_t Set[TrackCount] = {-1, -1};
        float Weight[TrackCount] = {};
        double Ticks[TrackCount] = {};
        bool operator==(const PoseKey& other) const;
    };
    PoseKey GetPoseKey() const;

private:
    struct Track
    {
        int32_t Set = -1;
        bool Enable = false;
        float Weight = 1.0f;
        float Speed = 1.0f;
        double Position = 0.0;
    };
    enum class EventKind
    {
        Enable,
        Speed,
        Weight
    };
    struct Event
    {
        uint32_t Track = 0;
        EventKind Kind = EventKind::Enable;
        double Start = 0.0;
        double Duration = 0.0;
        float From = 0.0f;
        float To = 0.0f;
        bool Started = false;
    };

    void RunEvents();
    void AddEvent(uint32_t track, EventKind kind, float to, double start, double duration);

    const XFileModel* m_Model;
    Track m_Tracks[TrackCount];
    std::vector<Event> m_Events;
    double m_Time = 0.0;

    // Scratch of ApplyPose, one entry per frame (kept so that drawing allocates nothing per frame).
    struct Blend
    {
        float Weight = 0.0f;
        ZVector3 Scale;
        XQuaternion Rotation{0.0f, 0.0f, 0.0f, 0.0f};
        ZVector3 Position;
    };
    mutable std::vector<Blend> m_Blend;
};
