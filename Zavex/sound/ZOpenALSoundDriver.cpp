/*
 * Plays the game's sounds on a fixed set of voices, half for 2D sounds and streams, half for 3D
 * sounds. CreateSample loads a file into a Handle, PlaySoundA picks a table entry and starts the
 * Handle on the entry's Channel, and Update, called regularly, feeds the streams and frees the
 * entries of sounds that have ended. A table entry owns one reference to its sound, while a sound
 * only remembers its channel number, so the two are compared before either is believed. Init must
 * come first: without an open device no sample loads. PCM streams fed by the program run beside
 * this on voices of their own.
 */
#include "sound/ZOpenALSoundDriver.h"

#include "sound/ZSample.h"
#include "sound/ZSound.h"
#include "sound/ZSoundEnvironment.h"
#include "core/ZClassFarm.h"
#include "core/ZLog.h"
#include "core/ZMatrix4.h"

#include "ZAudioBuffer.h"
#include "ZAudioDevice.h"
#include "ZAudioSource.h"
#include "ZAudioStream.h"
#include "ZSoundFile.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr unsigned long MaxVolume = 255;
constexpr float StreamPriority = 1000000.0f;
constexpr float FarDistance = 10000000.0f;
constexpr float DefaultMinDistance = 1.0f;

unsigned long Clamp255(unsigned long volume)
{
    return std::min(volume, MaxVolume);
}

// Units per second from the last move; none for a step that is not positive.
ZVector3 Velocity(const ZVector3& from, const ZVector3& to, float step)
{
    // Written as a negated test so that a NaN step is caught too, since comparisons with NaN are
    // false; a zero step would otherwise divide by zero.
    if (!(step > 0.0f))
        return ZVector3();
    return ZVector3((to.x - from.x) / step, (to.y - from.y) / step, (to.z - from.z) / step);
}
} // namespace

// The audio behind one ZSample. m_Handles owns it under its own address, and the sample carries
// that address as an opaque pointer. Kind decides which of Buffer and Stream is filled; the other
// stays unused.
struct ZOpenALSoundDriver::Handle
{
    ZFMS_TYPE Kind = ZFMS_NONE;
    ZAudioBuffer Buffer; // samples
    ZAudioStream Stream; // streams
    float MinDistance = DefaultMinDistance;
    float MaxDistance = FarDistance;

    int GetRate() const { return Kind == ZFMS_STREAM ? Stream.GetRate() : Buffer.GetRate(); }
};

// One voice of the device. Its Number equals its index in m_Channels, which is what lets
// FindChannel turn a sound's channel number into a voice.
struct ZOpenALSoundDriver::Channel
{
    int32_t Number = 0;
    ZAudioSource Source;
    // Stays set after a sample has run out, until StopChannel clears it, so a non-null value alone
    // doesn't mean that something can be heard; ChannelPlays decides that.
    Handle* Playing = nullptr; // what was last started here
    bool Spatial = false;
    int Volume = 0;
    float Pitch = 1.0f;
};

// A voice fed piece by piece through QueuePcm. Buffers owns the pieces and Free points at those
// ready for refilling; the pointers survive growth of Buffers because only the unique_ptrs move,
// not the buffers.
struct ZOpenALSoundDriver::PcmStream
{
    int32_t Id = 0;
    int Rate = 0;
    int Channels = 0;
    std::vector<std::unique_ptr<ZAudioBuffer>> Buffers; // every buffer made for the stream
    std::vector<ZAudioBuffer*> Free;                    // played and taken back
    ZAudioSource Source;

    ~PcmStream() { Source.Reset(); } // the buffers go after the source has let them go

    // Takes back the buffers the source has played.
    void Reclaim()
    {
        uint32_t played[64];
        int count = 0;
        // Takes up to 64 ids at a time until none are left, so a longer backlog is cleared in one
        // call: 100 played pieces come back as 64 and then 36. The source knows buffers only by
        // id, hence the search for the owner.
        while ((count = Source.Unqueue(played, 64)) > 0) {
            for (int i = 0; i < count; ++i) {
                for (auto& buffer : Buffers) {
                    if (buffer->GetId() == played[i])
                        Free.push_back(buffer.get());
                }
            }
        }
    }
};

// Opens nothing yet; the device and its voices come with Init. Volumes start at full, and those
// set before Init are kept.
ZOpenALSoundDriver::ZOpenALSoundDriver(Output output, int loopbackRate)
    : m_Output(output)
    , m_LoopbackRate(loopbackRate)
    , m_Doppler(false)
    , m_MusicVolume(MaxVolume)
    , m_Volume2D(MaxVolume)
    , m_Volume3D(MaxVolume)
    , m_MasterVolume(MaxVolume)
    , m_Device(new ZAudioDevice())
{}

ZOpenALSoundDriver::~ZOpenALSoundDriver()
{
    // The order matters. Stopping the channels makes Update see every sound as ended and drop the
    // tables' references while channels and tables still exist, since a sound's last release may
    // call back into this driver. Buffers, sources and streams belong to the device, so it closes
    // last.
    StopPlayingAll();
    Update();
    DeleteSampleCollection();
    m_Handles.clear(); // samples still referenced elsewhere lose their audio with the device
    m_PcmStreams.clear();
    m_Channels.clear();
    m_Table2D.clear();
    m_Table3D.clear();
    m_Device->Close();
}

void ZOpenALSoundDriver::Init(unsigned long softwareChannels)
{
    m_SoftwareChannels = static_cast<uint32_t>(softwareChannels);
    // A repeated Init first lets the old sounds go through Update, then drops the voices; the
    // device itself stays open and is used again.
    if (!m_Channels.empty()) {
        StopPlayingAll();
        Update();
        m_Channels.clear();
        m_Table2D.clear();
        m_Table3D.clear();
    }
    if (!m_Device->IsOpen()) {
        const ZAudioDevice::Output output =
            m_Output == Output::Loopback ? ZAudioDevice::Output::Loopback : ZAudioDevice::Output::Speakers;
        if (!m_Device->Open(output, m_LoopbackRate)) {
            ZLog::ReportError("Error : no sound output, the game stays silent: %s\n", m_Device->GetError().c_str());
            return;
        }
    }
    // An odd count loses one voice: 33 gives 16 and 16. Channels 0 to 15 then serve the 2D table
    // and 16 to 31 the 3D table.
    const uint32_t half = m_SoftwareChannels / 2;
    m_Channels2D = half;
    m_Channels3D = half;
    m_Table2D.assign(half, ZSOUNDCHANNELINFO());
    m_Table3D.assign(half, ZSOUNDCHANNELINFO());
    bool complete = true;
    for (uint32_t i = 0; i < 2 * half; ++i) {
        auto channel = std::make_unique<Channel>();
        channel->Number = static_cast<int32_t>(i);
        // Create stands first so that it runs for each channel even after an earlier one failed. A
        // channel without a voice is still added, which keeps numbers and indexes equal;
        // PlaySoundA turns it down through IsValid.
        complete = channel->Source.Create() && complete;
        m_Channels.push_back(std::move(channel));
        if (i < half)
            m_Table2D[i].Channel = static_cast<int32_t>(i);
        else
            m_Table3D[i - half].Channel = static_cast<int32_t>(i);
    }
    if (!complete)
        ZLog::ReportError("Error : the sound device has fewer than %u voices; some channels stay silent\n", 2 * half);
    m_SoftwareChannels = 0;
    // Brings the device in line with the stored volume, which may have been set before the device
    // was open.
    m_Device->SetMasterGain(static_cast<float>(m_MasterVolume) / MaxVolume);
}

// Acts on the whole mix at once through the device, so it is left out of the per-channel volumes
// worked out in SetObjectVolume.
void ZOpenALSoundDriver::SetMasterVolume(unsigned long volume)
{
    m_MasterVolume = static_cast<uint32_t>(Clamp255(volume));
    m_Device->SetMasterGain(static_cast<float>(m_MasterVolume) / MaxVolume);
}

unsigned long ZOpenALSoundDriver::GetMasterVolume()
{
    return m_MasterVolume;
}

// Only stores the value, as do the setters for 2D and music. Sounds already playing keep their
// loudness until UpdateVolumes or SetObjectVolume runs for them.
void ZOpenALSoundDriver::Set3DSFXVolume(unsigned long volume)
{
    m_Volume3D = static_cast<uint32_t>(Clamp255(volume));
}

unsigned long ZOpenALSoundDriver::Get3DSFXVolume()
{
    return m_Volume3D;
}

void ZOpenALSoundDriver::Set2DSFXVolume(unsigned long volume)
{
    m_Volume2D = static_cast<uint32_t>(Clamp255(volume));
}

unsigned long ZOpenALSoundDriver::Get2DSFXVolume()
{
    return m_Volume2D;
}

void ZOpenALSoundDriver::SetMusicVolume(unsigned long volume)
{
    m_MusicVolume = static_cast<uint32_t>(Clamp255(volume));
}

unsigned long ZOpenALSoundDriver::GetMusicVolume()
{
    return m_MusicVolume;
}

bool ZOpenALSoundDriver::IsDopplerEnabled()
{
    return m_Doppler;
}

void ZOpenALSoundDriver::DopplerEnable(bool enable)
{
    m_Doppler = enable;
}

// Returns null for an unknown kind, a missing name, a closed device or a file that can't be read.
// Streams are only opened here and read while they play; the other kinds are decoded into memory
// in full.
ZSample* ZOpenALSoundDriver::CreateSample(const char* file, ZFMS_TYPE kind)
{
    if (kind != ZFMS_3D && kind != ZFMS_2D && kind != ZFMS_STREAM)
        return nullptr;
    if (!file)
        return nullptr;
    // Without an output every sample stays unloaded; Init told why, once.
    if (!m_Device->IsOpen())
        return nullptr;
    auto handle = std::make_unique<Handle>();
    handle->Kind = kind;
    if (kind == ZFMS_STREAM) {
        if (!handle->Stream.Open(file)) {
            ZLog::ReportError("Sound file %s\n", handle->Stream.GetError().c_str());
            return nullptr;
        }
    } else {
        ZSoundFile reader;
        std::vector<int16_t> pcm;
        const bool mono = kind == ZFMS_3D; // only a mono sound can be placed in space
        if (!reader.Open(file) || !(mono ? reader.ReadAllMono(pcm) : reader.ReadAll(pcm))) {
            ZLog::ReportError("Sound file %s\n", reader.GetError().c_str());
            return nullptr;
        }
        // Fill wants frames, not single values: 88200 values in stereo are 44100 frames.
        const int channels = mono ? 1 : reader.GetChannels();
        if (!handle->Buffer.Fill(pcm.data(), pcm.size() / static_cast<size_t>(channels), channels,
                                 reader.GetSampleRate())) {
            ZLog::ReportError("Sound file %s: the sound device refused its data\n", file);
            return nullptr;
        }
    }
    // The sample gets the bare address; ownership moves to m_Handles only once the sample exists.
    // If the allocation fails, the unique_ptr frees the audio on return.
    ZSample* sample = new (std::nothrow) ZSample(handle.get(), file, kind);
    if (sample)
        m_Handles.emplace(handle.get(), std::move(handle));
    return sample;
}

void ZOpenALSoundDriver::DeleteSample(void* handle, ZFMS_TYPE)
{
    auto it = m_Handles.find(handle);
    if (it == m_Handles.end())
        return; // not one of this driver's
    // Channels still playing this audio must be stopped before the handle goes, or their Playing
    // pointer would dangle and their source would still hold the buffer.
    for (auto& channel : m_Channels) {
        if (channel->Playing == it->second.get())
            StopChannel(*channel);
    }
    m_Handles.erase(it);
}

// Looks the pointer up as a key and doesn't dereference it, so a handle from elsewhere simply
// yields null.
ZOpenALSoundDriver::Handle* ZOpenALSoundDriver::FindHandle(void* handle) const
{
    auto it = m_Handles.find(handle);
    return it == m_Handles.end() ? nullptr : it->second.get();
}

ZOpenALSoundDriver::Channel* ZOpenALSoundDriver::FindChannel(int32_t channel)
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_Channels.size())
        return nullptr;
    return m_Channels[static_cast<size_t>(channel)].get();
}

// A stream counts as playing for as long as it is attached to this channel's source, whatever
// state the source itself is in; a sample is judged by the source alone.
bool ZOpenALSoundDriver::ChannelPlays(const Channel& channel) const
{
    if (!channel.Playing)
        return false;
    if (channel.Playing->Kind == ZFMS_STREAM)
        return channel.Playing->Stream.GetSource() == &channel.Source;
    return channel.Source.IsPlaying();
}

void ZOpenALSoundDriver::StopChannel(Channel& channel)
{
    // The stream is stopped only if it still feeds this source. If it has since been started on
    // another channel, stopping it here would silence that one.
    if (channel.Playing && channel.Playing->Kind == ZFMS_STREAM &&
        channel.Playing->Stream.GetSource() == &channel.Source)
        channel.Playing->Stream.Stop();
    channel.Source.Reset();
    channel.Playing = nullptr;
}

void ZOpenALSoundDriver::ReleaseEntry(ZSOUNDCHANNELINFO& entry)
{
    ZSound* sound = entry.Sound;
    // The entry is emptied before the sound is released, because the release may come back into
    // this driver and must not find the old pointer here.
    entry.Sound = nullptr;
    entry.InUse = false;
    entry.Priority = 0.0f;
    if (sound) {
        // A sound that was started again meanwhile carries the number of its newer channel, which
        // must not be wiped.
        if (sound->GetChannel() == entry.Channel)
            sound->SetChannel(-1);
        sound->Release(); // may be the last reference: the sound then stops and leaves through this driver
    }
}

// Gives the first unused entry, or else takes the one with the lowest priority, provided it is
// strictly below the new one. With entries at 5, 2 and 3, a request at 4 takes the 2, while a
// request at 2 gets null. The channel of a displaced sound keeps running until PlaySoundA stops
// it, and PlaySoundA also marks the entry as used.
ZSOUNDCHANNELINFO* ZOpenALSoundDriver::GetFirstFreeChannel(float priority, ZFMS_TYPE kind)
{
    std::vector<ZSOUNDCHANNELINFO>* table = nullptr;
    size_t first = 0;
    if (kind == ZFMS_3D) {
        table = &m_Table3D;
    } else if (kind == ZFMS_2D || kind == ZFMS_STREAM) {
        table = &m_Table2D;
        // Entries 0 and 1 of the 2D table are kept for streams, which PlaySoundA assigns directly,
        // so ordinary 2D sounds start at 2.
        first = 2;
    } else {
        return nullptr;
    }
    ZSOUNDCHANNELINFO* lowest = nullptr;
    for (size_t i = first; i < table->size(); ++i) {
        ZSOUNDCHANNELINFO& entry = (*table)[i];
        if (!entry.InUse) {
            entry.Priority = priority;
            return &entry;
        }
        if (entry.Priority < priority && (!lowest || entry.Priority < lowest->Priority))
            lowest = &entry;
    }
    if (!lowest)
        return nullptr;
    lowest->Priority = priority;
    ZSound* taken = lowest->Sound;
    lowest->Sound = nullptr;
    if (taken) {
        if (taken->GetChannel() == lowest->Channel)
            taken->SetChannel(-1);
        taken->Release();
    }
    return lowest;
}

// With Doppler on, the speed comes from the last move: 5 units in a step of 0.5 give 10 units per
// second. With it off the speed is zero, so no pitch shift arises.
void ZOpenALSoundDriver::PlaceSound(Channel& channel, ZSound* sound, float step)
{
    const ZVector3 velocity =
        m_Doppler ? Velocity(sound->GetPreviousPosition(), sound->GetPosition(), step) : ZVector3();
    const ZVector3& position = sound->GetPosition();
    const float p[3] = {position.x, position.y, position.z};
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    channel.Source.SetPosition(p, v);
}

// Returns the channel number, or -1 if nothing was started. From the clone or AddRef on, this
// method holds one reference in s: on success it passes to the table entry, and each early return
// after that point must release it. A sound with volume 0 isn't started at all, so raising its
// volume later doesn't make it heard.
int ZOpenALSoundDriver::PlaySoundA(ZSound* sound, bool playCopy)
{
    if (!sound || !sound->GetSample() || !sound->GetSample()->GetHandle() || sound->GetVolume() == 0)
        return -1;
    if (!FindHandle(sound->GetSample()->GetHandle()))
        return -1; // a sample this driver did not load

    ZSound* s = sound;
    // A copy has its own channel number and position, so the same sound can overlap itself;
    // without a copy the caller's object is the one that plays and can be steered later.
    if (playCopy) {
        ZObject* copy = ZClassFarm::GetInstance().CloneObject(sound, sound->GetName());
        s = dynamic_cast<ZSound*>(copy);
        if (!s) {
            if (copy)
                copy->Release();
            return -1;
        }
    } else {
        s->AddRef();
    }
    Handle* handle = s->GetSample() ? FindHandle(s->GetSample()->GetHandle()) : nullptr;
    if (!handle) {
        s->Release();
        return -1;
    }
    const ZFMS_TYPE kind = handle->Kind;
    // A loop count of 0 means endless. Starting such a 3D sound again while it runs would take a
    // second voice for the same loop, so the running channel is returned.
    if (!playCopy && kind == ZFMS_3D && s->GetLoopCount() == 0 && IsObjectPlaying(s)) {
        const int channel = s->GetChannel();
        s->Release();
        return channel;
    }

    ZSoundEnvironment* environment = ZSoundEnvironment::Get();
    ZVector3 listener = GetListenerAbsolutePosition();
    // Closer than the minimum radius, the camera shakes. At distance 25 with radius 100 the ratio
    // is 0.25, so the arguments are 0.75 and, at volume 255, about 0.75. The radius test also
    // keeps the division from dividing by zero. This comes before the search for a channel, so it
    // happens even if no voice is free.
    if (s->CanShakeCamera() && environment && s->GetMinRadius() > 0.0f) {
        const ZVector3 d = s->GetPosition() - listener;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float ratio = distance / s->GetMinRadius();
        if (ratio < 1.0f)
            environment->ShakeCamera(1.0f - ratio, ratio + static_cast<float>(s->GetVolume()) / 512.0f);
    }

    ZSOUNDCHANNELINFO* entry = nullptr;
    if (kind == ZFMS_STREAM) {
        // The two stream entries are taken whatever holds them; the sound there is let go properly.
        if (m_Table2D.size() >= 2) {
            // Ambient music uses entry 0 and any other stream entry 1, so each replaces only its
            // own kind. If the entry already holds this same sound, the reference taken above
            // keeps it alive through the release.
            entry = &m_Table2D[environment && environment->IsAmbientMusic(s) ? 0 : 1];
            ReleaseEntry(*entry);
            entry->Priority = StreamPriority;
        }
    } else {
        entry = GetFirstFreeChannel(s->GetPriority(listener), kind);
    }
    Channel* channel = entry ? FindChannel(entry->Channel) : nullptr;
    if (!channel || !channel->Source.IsValid()) {
        // An entry taken from another sound still has InUse set but no sound; it is reset here so
        // that it can be found as free again.
        if (entry && !entry->Sound)
            ReleaseEntry(*entry);
        s->Release();
        return -1;
    }

    // The voice may still be playing what a displaced sound left behind; its source must be let go
    // before new audio is attached.
    StopChannel(*channel);
    channel->Source.SetGain(0.0f); // silent until its volume is applied
    channel->Pitch = 1.0f;
    channel->Source.SetPitch(1.0f);
    if (kind == ZFMS_STREAM) {
        channel->Spatial = false;
        channel->Source.SetSpatial(false);
        const int32_t loops = s->GetLoopCount();
        // A loop count of zero or less is passed on as 0 and a positive one unchanged: -1 becomes
        // 0, 3 stays 3.
        if (!handle->Stream.Start(channel->Source, loops == 1 ? 1 : (loops <= 0 ? 0 : loops))) {
            ReleaseEntry(*entry);
            s->Release();
            return -1;
        }
    } else {
        channel->Source.SetBuffer(handle->Buffer, s->GetLoopCount() == 0);
        channel->Spatial = kind == ZFMS_3D;
        channel->Source.SetSpatial(channel->Spatial);
    }
    // Must be set before SetSampleRange and SetObjectVolume below, as both find the channel by
    // comparing Playing with the handle.
    channel->Playing = handle;
    if (kind == ZFMS_3D) {
        channel->Source.SetDistances(handle->MinDistance, handle->MaxDistance);
        if (s->Is3D()) {
            SetSampleRange(s);
            PlaceSound(*channel, s, s->GetTimeStep());
        }
    }
    // Pitch is the wanted rate over the recorded one: 22050 on a 44100 sample gives 0.5, an octave
    // lower at half speed.
    if (s->GetFrequency() > 0 && handle->GetRate() > 0) {
        channel->Pitch = static_cast<float>(s->GetFrequency()) / static_cast<float>(handle->GetRate());
        channel->Source.SetPitch(channel->Pitch);
    }
    entry->InUse = true;
    entry->Sound = s;
    s->SetChannel(entry->Channel);
    channel->Volume = 0;
    // A stream was already set going by Stream.Start; only samples need starting here.
    if (kind != ZFMS_STREAM)
        channel->Source.Play();
    // Has to follow both SetChannel and Play: it acts only on a sound that IsObjectPlaying
    // accepts, and would otherwise leave the gain at 0.
    SetObjectVolume(s);
    // A sound without a frequency of its own takes over the rate it is playing at, so later reads
    // and changes start from a real value.
    if (s->GetFrequency() == 0)
        s->StoreFrequency(static_cast<int32_t>(GetChannelFrequency(entry->Channel)));
    return entry->Channel;
}

// Stops the voice only. The table's reference to the sound is dropped by the next Update, so the
// object may outlive this call.
void ZOpenALSoundDriver::StopPlayingSound(ZSound* sound)
{
    if (!IsObjectPlaying(sound))
        return;
    if (Channel* channel = FindChannel(sound->GetChannel()))
        StopChannel(*channel);
}

void ZOpenALSoundDriver::StopPlayingAll()
{
    for (auto& channel : m_Channels)
        StopChannel(*channel);
}

void ZOpenALSoundDriver::PauseAll()
{
    for (auto& channel : m_Channels)
        channel->Source.Pause();
    for (auto& stream : m_PcmStreams)
        stream->Source.Pause();
}

void ZOpenALSoundDriver::ContinueAll()
{
    for (auto& channel : m_Channels)
        channel->Source.Resume();
    for (auto& stream : m_PcmStreams)
        stream->Source.Resume();
}

// Needs regular calls: streams get new data only here, and ended sounds keep their entry and
// reference until it runs. Streams are pumped before the tables are walked, so one that finishes
// in this call is already seen as ended below.
void ZOpenALSoundDriver::Update()
{
    for (auto& stream : m_PcmStreams)
        stream->Reclaim();
    for (auto& channel : m_Channels) {
        Handle* handle = channel->Playing;
        // Pump also fails at a normal end of the stream; only a failure with an error text is
        // reported.
        if (handle && handle->Kind == ZFMS_STREAM && handle->Stream.GetSource() == &channel->Source &&
            !handle->Stream.Pump() && !handle->Stream.GetError().empty())
            ZLog::ReportError("Sound file %s\n", handle->Stream.GetError().c_str());
    }
    ZVector3 listener = GetListenerAbsolutePosition();
    for (std::vector<ZSOUNDCHANNELINFO>* table : {&m_Table3D, &m_Table2D}) {
        for (ZSOUNDCHANNELINFO& entry : *table) {
            ZSound* sound = entry.Sound;
            if (sound && sound->GetChannel() == entry.Channel && IsObjectPlaying(sound)) {
                entry.InUse = true;
                // Priorities are refreshed with the listener's current position, so that
                // GetFirstFreeChannel displaces by present importance and not by that at the
                // start.
                entry.Priority = sound->GetPriority(listener);
            } else {
                ReleaseEntry(entry);
            }
        }
    }
}

void ZOpenALSoundDriver::SetListenerAbsolutePosition(ZVector3& position, float step)
{
    // Kept apart from the device, so the position can still be read back when no output is open.
    m_ListenerPosition = position;
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    float forward[3] = {0.0f, 0.0f, 0.0f};
    float up[3] = {0.0f, 0.0f, 0.0f};
    ZSoundEnvironment* environment = ZSoundEnvironment::Get();
    ZVector3 camera;
    ZMatrix4 transformation;
    if (environment && environment->GetCamera(camera, transformation)) {
        if (m_Doppler) {
            // The environment's camera serves as the start of the move, so it must still hold the
            // earlier position when this is called; once it has moved along, the speed comes out
            // as zero.
            const ZVector3 v = Velocity(camera, position, step);
            velocity[0] = v.x;
            velocity[1] = v.y;
            velocity[2] = v.z;
        }
        // Rows of the transformation: x axis (0-2), y axis (4-6), z axis (8-10). The listener faces along
        // the z axis with the y axis up.
        for (int i = 0; i < 3; ++i) {
            forward[i] = transformation[8 + i];
            up[i] = transformation[4 + i];
        }
    }
    const float p[3] = {position.x, position.y, position.z};
    m_Device->SetListener(p, velocity, forward, up);
}

ZVector3 ZOpenALSoundDriver::GetListenerAbsolutePosition()
{
    if (!m_Device->IsOpen())
        return m_ListenerPosition;
    float p[3];
    m_Device->GetListenerPosition(p);
    return ZVector3(p[0], p[1], p[2]);
}

void ZOpenALSoundDriver::SetObjectPosition(ZSound* sound, float step)
{
    if (!IsObjectPlaying(sound))
        return;
    Channel* channel = FindChannel(sound->GetChannel());
    // 2D sounds and streams aren't placed in space, so moving them has no effect.
    if (channel && channel->Spatial)
        PlaceSound(*channel, sound, step);
}

void ZOpenALSoundDriver::SetObjectFrequency(ZSound* sound)
{
    // Zero or less means no frequency was chosen; the pitch then stays as it is, since a pitch of
    // zero or below makes no sense.
    if (!IsObjectPlaying(sound) || sound->GetFrequency() <= 0)
        return;
    Channel* channel = FindChannel(sound->GetChannel());
    if (channel && channel->Playing && channel->Playing->GetRate() > 0) {
        channel->Pitch = static_cast<float>(sound->GetFrequency()) / static_cast<float>(channel->Playing->GetRate());
        channel->Source.SetPitch(channel->Pitch);
    }
}

unsigned long ZOpenALSoundDriver::CategoryVolume(ZFMS_TYPE kind) const
{
    switch (kind) {
    case ZFMS_3D:
        return m_Volume3D;
    case ZFMS_2D:
        return m_Volume2D;
    case ZFMS_STREAM:
        return m_MusicVolume;
    // An unknown kind gets volume 0 and so stays silent.
    default:
        return 0;
    }
}

void ZOpenALSoundDriver::SetObjectVolume(ZSound* sound)
{
    if (!IsObjectPlaying(sound))
        return;
    Channel* channel = FindChannel(sound->GetChannel());
    if (!channel)
        return;
    const unsigned long volume = static_cast<unsigned long>(std::clamp<int32_t>(sound->GetVolume(), 0, 255));
    // Scales by the category in whole numbers, rounding down: volume 200 with category 128 gives
    // 25600 / 255 = 100, a gain of about 0.39. Very quiet sounds can fall to 0 this way, as 1 with
    // category 128 does.
    channel->Volume = static_cast<int>(volume * CategoryVolume(sound->GetSample()->GetType()) / MaxVolume);
    channel->Source.SetGain(static_cast<float>(channel->Volume) / MaxVolume);
}

void ZOpenALSoundDriver::SetSampleRange(ZSound* sound)
{
    if (!sound || !sound->GetSample() || sound->GetSample()->GetType() != ZFMS_3D)
        return;
    Handle* handle = FindHandle(sound->GetSample()->GetHandle());
    if (!handle)
        return;
    // The range belongs to the sample's handle, not to the single sound. Sounds sharing a sample
    // share the range set last, and channels already playing it are updated along with it.
    handle->MinDistance = sound->GetMinRadius();
    handle->MaxDistance = FarDistance;
    for (auto& channel : m_Channels) {
        if (channel->Playing == handle)
            channel->Source.SetDistances(handle->MinDistance, handle->MaxDistance);
    }
}

// More than a query: if the channel has ended or now plays other audio, the sound's number is
// reset to -1, so a stale number can't later steer someone else's voice.
bool ZOpenALSoundDriver::IsObjectPlaying(ZSound* sound)
{
    if (!sound || !sound->GetSample() || sound->GetChannel() == -1)
        return false;
    Channel* channel = FindChannel(sound->GetChannel());
    Handle* handle = FindHandle(sound->GetSample()->GetHandle());
    if (!channel || !handle || channel->Playing != handle || !ChannelPlays(*channel)) {
        sound->SetChannel(-1);
        return false;
    }
    return true;
}

// Call this after changing a category volume to carry it over to the sounds now playing.
void ZOpenALSoundDriver::UpdateVolumes()
{
    for (std::vector<ZSOUNDCHANNELINFO>* table : {&m_Table3D, &m_Table2D}) {
        for (ZSOUNDCHANNELINFO& entry : *table) {
            if (entry.InUse && entry.Sound)
                SetObjectVolume(entry.Sound);
        }
    }
}

int32_t ZOpenALSoundDriver::OpenPcmStream(uint32_t sampleRate, uint32_t channels)
{
    // The upper limit on the rate keeps the conversion to int below from overflowing; only mono
    // and stereo are accepted.
    if (!m_Device->IsOpen() || sampleRate == 0 || sampleRate > 0x7FFFFFFFu || channels < 1 || channels > 2)
        return -1;
    auto stream = std::make_unique<PcmStream>();
    if (!stream->Source.Create()) {
        ZLog::ReportError("Error : no sound voice left for a sound stream; it stays silent\n");
        return -1;
    }
    // Numbers come from a running counter, so the id of a closed stream isn't handed to the next
    // one opened.
    stream->Id = m_NextPcmStream++;
    stream->Rate = static_cast<int>(sampleRate);
    stream->Channels = static_cast<int>(channels);
    m_PcmStreams.push_back(std::move(stream));
    return m_PcmStreams.back()->Id;
}

ZOpenALSoundDriver::PcmStream* ZOpenALSoundDriver::FindPcmStream(int32_t stream) const
{
    for (const auto& entry : m_PcmStreams) {
        if (entry->Id == stream)
            return entry.get();
    }
    return nullptr;
}

// False means the piece was not queued, and after a full queue the caller can offer the same
// samples again later. An empty piece succeeds without touching the queue.
bool ZOpenALSoundDriver::QueuePcm(int32_t stream, const int16_t* samples, uint32_t frames)
{
    PcmStream* entry = FindPcmStream(stream);
    if (!entry || !samples)
        return false;
    if (frames == 0)
        return true;
    // Played pieces are taken back first, so that the limit counts only what is still waiting and
    // their buffers can be refilled.
    entry->Reclaim();
    if (entry->Source.GetQueued() >= MaxPcmPieces)
        return false;
    ZAudioBuffer* buffer = nullptr;
    if (!entry->Free.empty()) {
        buffer = entry->Free.back();
        entry->Free.pop_back();
    } else {
        entry->Buffers.push_back(std::make_unique<ZAudioBuffer>());
        buffer = entry->Buffers.back().get();
    }
    if (!buffer->Fill(samples, frames, entry->Channels, entry->Rate)) {
        // The buffer goes back to the free list, or it would stay in Buffers without being used
        // again.
        entry->Free.push_back(buffer);
        return false;
    }
    entry->Source.Queue(buffer->GetId());
    if (entry->Source.IsStopped())
        entry->Source.Play(); // first piece, or the source ran dry before this one came
    return true;
}

// Cuts the sound off at once: erasing the stream resets its source, and pieces still queued are
// not played. An unknown id is ignored.
void ZOpenALSoundDriver::ClosePcmStream(int32_t stream)
{
    auto it = std::find_if(m_PcmStreams.begin(), m_PcmStreams.end(),
                           [stream](const std::unique_ptr<PcmStream>& entry) { return entry->Id == stream; });
    if (it != m_PcmStreams.end())
        m_PcmStreams.erase(it);
}

// False for an unknown id, for a paused stream and for one that has run out of queued pieces.
bool ZOpenALSoundDriver::IsPcmStreamPlaying(int32_t stream) const
{
    const PcmStream* entry = FindPcmStream(stream);
    return entry && entry->Source.IsPlaying() && !entry->Source.IsPaused();
}

bool ZOpenALSoundDriver::RenderMix(float* out, int frames)
{
    return m_Device->Render(out, frames);
}

int ZOpenALSoundDriver::GetOutputRate() const
{
    return m_Device->GetRate();
}

bool ZOpenALSoundDriver::HasOutput() const
{
    return m_Device->IsOpen();
}

// The 0 to 255 value after the category volume but before the master volume. StopChannel doesn't
// clear it, so a silent channel still shows its last volume; -1 means there is no such channel.
int ZOpenALSoundDriver::GetChannelVolume(int channel) const
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_Channels.size())
        return -1;
    return m_Channels[static_cast<size_t>(channel)]->Volume;
}

unsigned long ZOpenALSoundDriver::GetChannelFrequency(int channel) const
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_Channels.size())
        return 0;
    const Channel& c = *m_Channels[static_cast<size_t>(channel)];
    if (!c.Playing)
        return 0;
    // Turns the pitch back into a rate, 0.5 at 44100 giving 22050. Rounding matters because
    // PlaySoundA stores the result in the sound, and cutting off the fraction could lose 1 through
    // float error.
    return static_cast<unsigned long>(std::lround(c.Pitch * static_cast<float>(c.Playing->GetRate())));
}
