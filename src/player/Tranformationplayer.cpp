#include "player/Tranformationplayer.h"

void Tranformationplayer::start() { anim = get_component<Animator>(); }

// The sequence may call in before this behaviour's first frame: look the animator up then.
Animator* Tranformationplayer::animator() {
    if (!anim.get()) anim = get_component<Animator>();
    return anim.get();
}

void Tranformationplayer::play_transformation() {
    if (Animator* a = animator()) a->set_bool("start", true);
}

void Tranformationplayer::off_transformation() {
    if (Animator* a = animator()) a->set_bool("start", false);
}
