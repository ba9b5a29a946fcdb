#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Whether the kernel knows a sound card; no ALSA at all counts as none.
bool has_sound_card() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first)) return false;
    return first.find("no soundcards") == std::string::npos;
}

// Without a card, and unless the player named the drivers, the search skips ALSA and what
// goes through it or a device file (sndio, OSS), and the drivers that never make sound: a
// sound server may still take the sound.
void leave_alsa_out_without_a_card() {
    if (SDL_getenv("SDL_AUDIODRIVER") || has_sound_card()) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "alsa" || name == "sndio" || name == "dsp" || name == "dummy" || name == "disk") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

}  // namespace

SdlAudio::~SdlAudio() { close(); }

void SdlAudio::open_in_background() {
    close();
    opener_done_ = false;
    // An SDL thread: SDL frees what it keeps per thread (its error text) when one ends.
    opener_ = SDL_CreateThread(&SdlAudio::open_on_thread, "sound search", this);
    if (!opener_) {  // no thread to be had: search here and now
        opener_ok_ = open(opener_error_);
        opener_done_ = true;
    }
}

int SdlAudio::open_on_thread(void* self) {
    auto* audio = static_cast<SdlAudio*>(self);
    audio->opener_ok_ = audio->open(audio->opener_error_);
    audio->opener_done_ = true;
    return 0;
}

bool SdlAudio::opened(bool& ok, std::string& error) {
    if (!opener_done_) return false;
    if (opener_) SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    opener_done_ = false;
    ok = opener_ok_;
    error = opener_error_;
    return true;
}

bool SdlAudio::open(std::string& error) {
    release_device();
    leave_alsa_out_without_a_card();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    audio_started_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        error = std::string("no sound: ") + SDL_GetError();
        release_device();
        return false;
    }
    output_rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (opener_) SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
    opener_done_ = false;
    release_device();
}

void SdlAudio::release_device() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_started_ = false;
}

void SdlAudio::lock() const {
    if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudio::unlock() const {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::play(const AudioEvent& event, const AudioClip* clip) {
    lock();
    const bool from_source = event.kind == AudioEventKind::Play || event.kind == AudioEventKind::Stop;
    if (from_source) {
        // A source plays one clip at a time: playing again restarts, stopping silences it.
        std::erase_if(voices_, [&](const Voice& v) { return !v.one_shot && v.source == event.source; });
    }
    if (event.kind != AudioEventKind::Stop && clip && !clip->samples.empty()) {
        if (static_cast<int>(voices_.size()) >= kMaxVoices) voices_.erase(voices_.begin());  // the oldest gives way
        Voice voice;
        voice.clip = clip;
        voice.source = event.kind == AudioEventKind::AtPoint ? "" : event.source;
        voice.volume = std::clamp(event.volume, 0.0f, 1.0f);
        voice.loop = event.kind == AudioEventKind::Play && event.loop;
        voice.one_shot = !from_source;
        voices_.push_back(voice);
    }
    unlock();
}

int SdlAudio::voice_count() const {
    lock();
    const int count = static_cast<int>(voices_.size());
    unlock();
    return count;
}

void SdlAudio::mix(float* out, int frames) {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
    for (Voice& voice : voices_) {
        const std::vector<float>& samples = voice.clip->samples;
        const double step = static_cast<double>(voice.clip->sample_rate) / output_rate_;
        const auto length = static_cast<double>(samples.size());
        for (int i = 0; i < frames; ++i) {
            if (voice.position >= length) {
                if (!voice.loop) break;
                voice.position = std::fmod(voice.position, length);
            }
            const float s = samples[static_cast<size_t>(voice.position)] * voice.volume;
            out[2 * i] += s;
            out[2 * i + 1] += s;
            voice.position += step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.clip->samples.size());
    });
    // Several loud voices at once are squeezed smoothly instead of clipping.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i]);
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
    // SDL holds the device lock while it calls us.
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
