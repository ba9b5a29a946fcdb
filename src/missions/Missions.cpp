#include "missions/Missions.h"

#include "platform/scene/engine.h"

const char* Missions::missionFor(int buildIndex) {
    switch (buildIndex) {
        case 3: return "Destroy and eliminate 2 enemy tanks and 2 enemy helicopters.";
        case 4: return "Destroy and eliminate 2 enemy towers and 3 enemy tanks.";
        case 5: return "Destroy and eliminate 3 enemy towers and 2 enemy trucks parked in the enemy base.";
        case 6: return "Destroy and eliminate 4 warships in the sea.";
        case 7: return "Destroy and eliminate 3 enemy towers, 2 enemy trucks, 2 enemy tanks in the enemy base.";
        case 8: return "Destroy and eliminate 3 enemy towers, 3 enemy tanks and 3 riflemen.";
        case 9: return "Destroy and eliminate 3 enemy towers and 4 enemy jets.";
        case 10: return "Destroy and eliminate 6 warships and 5 riflemen.";
        case 11: return "Destroy and eliminate 3 warships, 3 helicopters, 4 tanks and 5 riflemen.";
        case 12: return "Destroy and eliminate 2 warships, 3 helicopters, 2 jets, 5 tanks, 3 trucks and 6 riflemen.";
        default: return nullptr;
    }
}

void Missions::start() {
    const char* message = missionFor(SceneManager::active_scene_build_index());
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
