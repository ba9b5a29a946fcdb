#pragma once
// Plays the game's sounds through SDL: a small mixer of voices fed by AudioSystem's events.
// The events are still recorded by AudioSystem as in headless runs; this only adds the sound.

#include <SDL2/SDL.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/systems/audio.h"

class SdlAudio : public AudioBackend {
public:
    static constexpr int kMaxVoices = 32;

    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default output device; false with a reason (no sound card: the game runs on
    // silently). Without open() the mixer still works, for tests: call mix() yourself.
    // Without a sound card ALSA is left out of the search (it only fills stderr with its
    // own), unless SDL_AUDIODRIVER names the drivers to try.
    bool open(std::string& error);
    // The same on a thread of its own, so that a window's first frame never waits for the
    // device search; opened() tells when it is done. Nothing else may be called meanwhile.
    void open_in_background();
    // False while a background open is still searching; once done, true with its outcome in
    // ok and error.
    bool opened(bool& ok, std::string& error);
    void close();
    bool is_open() const { return device_ != 0; }

    // AudioBackend: Play starts the source's clip (replacing what it played), Stop ends it,
    // OneShot and AtPoint add a voice that plays once.
    void play(const AudioEvent& event, const AudioClip* clip) override;

    // Mixes the next frames of every voice into stereo output (interleaved, -1..1), at
    // output_rate samples per second. The audio thread calls this; tests may too.
    void mix(float* out, int frames);
    void set_output_rate(int rate) { output_rate_ = rate; }
    // Voices sounding now.
    int voice_count() const;

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        std::string source;  // "" for one-shots at a point
        double position = 0.0;  // in clip samples
        float volume = 1.0f;
        bool loop = false;
        bool one_shot = false;
    };
    static void callback(void* self, Uint8* stream, int bytes);
    void release_device();
    void lock() const;
    void unlock() const;

    SDL_AudioDeviceID device_ = 0;
    bool audio_started_ = false;
    static int open_on_thread(void* self);
    SDL_Thread* opener_ = nullptr;
    std::atomic<bool> opener_done_{false};
    bool opener_ok_ = false;
    std::string opener_error_;
    int output_rate_ = 44100;
    std::vector<Voice> voices_;
};
