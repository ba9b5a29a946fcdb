#include "platform/systems/audio.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace {

AudioEvent make_event(const Engine& engine, AudioEventKind kind, const AudioClip* clip, std::string source,
                      float volume, bool loop) {
    AudioEvent event;
    event.kind = kind;
    event.clip = clip ? clip->name : "";
    event.source = std::move(source);
    event.volume = volume;
    event.loop = loop;
    event.frame = engine.frame_count();
    event.time = engine.time();
    return event;
}

void record(Engine& engine, AudioEventKind kind, const AudioClip* clip, std::string source, float volume, bool loop) {
    engine.service<AudioSystem>().record(make_event(engine, kind, clip, std::move(source), volume, loop), clip);
}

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
    record(Engine::current(), AudioEventKind::AtPoint, clip, "", volume, false);
}

void AudioSource::awake() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() { stop(); }

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

const AudioClip* AudioSystem::clip(const std::string& name) {
    for (const auto& clip : clips_)
        if (clip->name == name) return clip.get();
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    clips_.push_back(std::move(clip));
    return clips_.back().get();
}

size_t AudioSystem::count(AudioEventKind kind, const std::string& clip) const {
    const auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : static_cast<size_t>(it->second[static_cast<size_t>(kind)]);
}

void AudioSystem::record(AudioEvent event, const AudioClip* clip) {
    auto it = counts_.find(event.clip);
    if (it == counts_.end()) it = counts_.emplace(event.clip, std::array<uint64_t, 4>{}).first;
    ++it->second[static_cast<size_t>(event.kind)];
    events_.push(std::move(event));
    if (!backend_) return;
    AudioEvent heard = events_.back();
    heard.volume *= muted_ ? 0.0f : effects_volume_;
    backend_->play(heard, clip);
}

void AudioSystem::set_effects_volume(float volume, bool muted) {
    effects_volume_ = std::clamp(volume, 0.0f, 1.0f);
    muted_ = muted;
}
