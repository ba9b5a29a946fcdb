#include "missions/Missions.h"

#include "platform/scene/engine.h"
#include "state/Levels.h"

const char* Missions::missionFor(Engine& engine, int buildIndex) {
    const SceneTexts* texts = LevelTable::of(engine).texts(buildIndex);
    return texts ? texts->missionText : nullptr;
}

void Missions::start() {
    const char* message = missionFor(engine(), SceneManager::active_scene_build_index());
    if (!message) return;
    mission1 = message;
    StartMissionMessage(kCharacterPause, mission1);
}

void Missions::showLabel() {
    if (Text* label = missionTextMesh.get()) label->game_object()->set_active(true);
}

void Missions::StartMissionMessage(float t, std::string s) {
    stop_all_routines();
    showLabel();
    isMissionTyping = false;
    start_routine(MissionCorutine(t, std::move(s)));
}

void Missions::StartMissionMessage() {
    showLabel();
    isMissionTyping = false;
    start_routine(MissionCorutine2(mission2));
}

// Each pass types one character and hands over to a fresh pass; the pass that finds the
// message complete still clicks, so n characters take n + 1 passes and clicks.
Routine Missions::MissionCorutine(float t, std::string s) {
    if (isMissionTyping) co_return;
    co_await wait_seconds(t);
    if (AudioSource* source = audioSource.get()) source->play_one_shot(clip);
    missionOne(s);
    start_routine(MissionCorutine(t, s));
}

Routine Missions::MissionCorutine2(std::string s) {
    if (isMissionTyping) co_return;
    co_await wait_seconds(kCharacterPause);
    if (AudioSource* source = audioSource.get()) source->play_one_shot(clip);
    missionTwo(s);
    start_routine(MissionCorutine2(s));
}

void Missions::typeFrom(const std::string& message, const std::string& s) {
    // The index is bounded by s but the character comes from the message; callers pass the
    // same string, and a shorter message than s would have nothing at l.
    if (l >= 0 && static_cast<size_t>(l) < s.size()) {
        if (static_cast<size_t>(l) < message.size())
            if (Text* label = missionTextMesh.get()) label->text += message[static_cast<size_t>(l)];
        l += 1;
    } else {
        isMissionTyping = true;
    }
}

void Missions::missionOne(std::string s) { typeFrom(mission1, s); }

void Missions::missionTwo(std::string s) { typeFrom(mission2, s); }
