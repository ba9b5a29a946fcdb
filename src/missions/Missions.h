#pragma once
// A briefing typewriter: in the scenes that carry it, picks a mission text by the scene's
// build index and types it into a label, one character every 0.1 s of game time with a
// click. The typed characters are appended to whatever the label shows.
//
// The index of the next character, l, is shared by both messages and never reset, so a
// second message typed after the first one starts at the first one's length.

#include <string>

#include "platform/systems/audio.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/routine.h"
#include "platform/systems/ui.h"

class Missions : public Behaviour {
public:
    static constexpr float kCharacterPause = 0.1f;  // scaled seconds per character

    const AudioClip* clip = nullptr;  // the typing click
    std::string mission1;             // chosen at start by the build index
    std::string mission2 = "Criminal is Breaking Out his Gang Members";
    int l = 0;                        // next character to type, in either message
    Ref<Text> missionTextMesh;        // receives the typed text
    Ref<AudioSource> audioSource;     // plays the click
    bool isMissionTyping = false;     // true once the message being typed is complete

    // The first message of a build index in engine's level table, or nullptr.
    static const char* missionFor(Engine& engine, int buildIndex);

    // Picks mission1 and starts typing it; a build index without a message leaves it idle.
    void start() override;

    // Stops any typing and types message s, pausing t scaled seconds before each character.
    void StartMissionMessage(float t, std::string s);
    // Types mission2. Any typing under way goes on beside it, over the same index l.
    void StartMissionMessage();

    // One more character of mission1 (respectively mission2), or the message is complete.
    // s only bounds the index.
    void missionOne(std::string s);
    void missionTwo(std::string s);

private:
    Routine MissionCorutine(float t, std::string s);  // one pass of the typing loop
    Routine MissionCorutine2(std::string s);
    void typeFrom(const std::string& message, const std::string& s);
    void showLabel();
};
