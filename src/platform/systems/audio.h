#pragma once
// The audio model: clips and sources. The backend plays them (SDL in the window); the
// headless backend only records what plays, which tests and scripts read: the most recent
// events and a count per clip, so the record stays the same size however long the game runs.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/history.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/core/math.h"

struct AudioClip {
    std::string name;
    float length = 1.0f;          // seconds
    int sample_rate = 22050;
    std::vector<float> samples;   // mono, -1..1; empty until synthesised
};

enum class AudioEventKind { Play, Stop, OneShot, AtPoint };  // four kinds: AudioSystem counts each

// One thing the game asked the audio to do.
struct AudioEvent {
    AudioEventKind kind;
    std::string clip;    // clip name ("" when none)
    std::string source;  // name of the source's scene object ("" for AtPoint)
    float volume = 1.0f;
    bool loop = false;
    uint64_t frame = 0;
    double time = 0.0;   // scaled time
};

// Where sound goes: the headless backend records, the window's plays it too.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const AudioEvent& event, const AudioClip* clip) = 0;
};

class AudioSource : public Behaviour {
public:
    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1.0f;
    bool play_on_awake = false;

    // Starts (or restarts) clip; records a Play event even without a clip.
    void play();
    // Stops a playing clip; records a Stop event only if one was playing.
    void stop();
    // Plays clip once over whatever plays, at volume x volume_scale; a null clip is ignored.
    void play_one_shot(const AudioClip* clip, float volume_scale = 1.0f);
    // True from play() with a clip until stop() or disabling; the model has no clip end.
    bool is_playing() const { return playing_; }
    // Plays clip once at a world point, without a source.
    static void play_clip_at_point(const AudioClip* clip, const Vector3& point, float volume = 1.0f);

    void awake() override;       // plays when play_on_awake is set
    void on_disable() override;  // stops

private:
    bool playing_ = false;
};

class AudioSystem : public EngineService {
public:
    AudioSystem();
    ~AudioSystem();
    // The clip with this name; made (silent) on first use and kept for the whole run.
    const AudioClip* clip(const std::string& name);
    // How many of the most recent events events() keeps.
    static constexpr size_t kRecentEvents = 1000;

    // The most recent audio events of this run (up to kRecentEvents), in order.
    const RecentRing<AudioEvent>& events() const { return events_; }
    // How many events of this kind the clip has had in the run.
    size_t count(AudioEventKind kind, const std::string& clip) const;
    // Keeps event and hands it to the backend, if one is set.
    void record(AudioEvent event, const AudioClip* clip);
    // The same, the event given by its fields: it is written over the oldest kept one, so a
    // sound played every shot allocates nothing.
    void record(AudioEventKind kind, const AudioClip* clip, const std::string& source, float volume, bool loop,
                uint64_t frame, double time);
    void set_backend(AudioBackend* backend) { backend_ = backend; }
    // The player's effects volume (0..1) and mute: what the backend plays is scaled by them;
    // the events keep the volumes the game asked for.
    void set_effects_volume(float volume, bool muted);
    float effects_volume() const { return effects_volume_; }
    bool muted() const { return muted_; }

private:
    std::vector<std::unique_ptr<AudioClip>> clips_;
    RecentRing<AudioEvent> events_{kRecentEvents};
    // Events by clip name ("" for none) and kind; clip names are as few as the clips.
    std::unordered_map<std::string, std::array<uint64_t, 4>> counts_;
    AudioBackend* backend_ = nullptr;
    AudioEvent heard_{};  // the event as the backend gets it, kept for its strings' storage
    void hand_to_backend(const AudioClip* clip);
    float effects_volume_ = 1.0f;
    bool muted_ = false;
};
