#include "platform/systems/audio.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace {

void record(Engine& engine, AudioEventKind kind, const AudioClip* clip, const std::string& source, float volume,
            bool loop) {
    engine.service<AudioSystem>().record(kind, clip, source, volume, loop, engine.frame_count(), engine.time());
}

const std::string kNoName;

}  // namespace

void AudioSource::play() {
    // Playing again restarts the clip, as a player expects from a replayed sound.
    record(engine(), AudioEventKind::Play, clip, name(), volume, loop);
    playing_ = clip != nullptr;
}

void AudioSource::stop() {
    if (!playing_) return;
    playing_ = false;
    record(engine(), AudioEventKind::Stop, clip, name(), volume, loop);
}

void AudioSource::play_one_shot(const AudioClip* one_shot, float volume_scale) {
    if (!one_shot) return;
    record(engine(), AudioEventKind::OneShot, one_shot, name(), volume * volume_scale, false);
}

void AudioSource::play_clip_at_point(const AudioClip* clip, const Vector3& /*point*/, float volume) {
    if (!clip || !Engine::exists()) return;
    record(Engine::current(), AudioEventKind::AtPoint, clip, kNoName, volume, false);
}

void AudioSource::awake() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() { stop(); }

namespace {
// Room for a clip's or a source's name in every kept event, made once: a sound played every
// shot then writes its names over an older event's without allocating.
constexpr size_t kNameRoom = 32;
}  // namespace

AudioSystem::AudioSystem() {
    events_.prepare([] {
        AudioEvent event{};
        event.clip.reserve(kNameRoom);
        event.source.reserve(kNameRoom);
        return event;
    });
    counts_.try_emplace("");  // events without a clip
}
AudioSystem::~AudioSystem() = default;

const AudioClip* AudioSystem::clip(const std::string& name) {
    for (const auto& clip : clips_)
        if (clip->name == name) return clip.get();
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    clips_.push_back(std::move(clip));
    counts_.try_emplace(name);  // its counts' room too, made with the clip rather than at its first sound
    return clips_.back().get();
}

size_t AudioSystem::count(AudioEventKind kind, const std::string& clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : static_cast<size_t>(it->second[static_cast<size_t>(kind)]);
}

void AudioSystem::record(AudioEvent event, const AudioClip* clip) {
    AudioEvent& kept = events_.push_slot();
    kept = std::move(event);
    auto it = counts_.find(kept.clip);
    if (it == counts_.end()) it = counts_.emplace(kept.clip, std::array<uint64_t, 4>{}).first;
    ++it->second[static_cast<size_t>(kept.kind)];
    hand_to_backend(clip);
}

void AudioSystem::record(AudioEventKind kind, const AudioClip* clip, const std::string& source, float volume, bool loop,
                         uint64_t frame, double time) {
    AudioEvent& kept = events_.push_slot();
    kept.kind = kind;
    // Assigned, not built: the slot's strings keep their buffers.
    if (clip)
        kept.clip = clip->name;
    else
        kept.clip.clear();
    kept.source = source;
    kept.volume = volume;
    kept.loop = loop;
    kept.frame = frame;
    kept.time = time;
    auto it = counts_.find(kept.clip);
    if (it == counts_.end()) it = counts_.emplace(kept.clip, std::array<uint64_t, 4>{}).first;
    ++it->second[static_cast<size_t>(kind)];
    hand_to_backend(clip);
}

void AudioSystem::hand_to_backend(const AudioClip* clip) {
    if (!backend_) return;
    heard_ = events_.back();
    heard_.volume *= muted_ ? 0.0f : effects_volume_;
    backend_->play(heard_, clip);
}

void AudioSystem::set_effects_volume(float volume, bool muted) {
    effects_volume_ = std::clamp(volume, 0.0f, 1.0f);
    muted_ = muted;
}
