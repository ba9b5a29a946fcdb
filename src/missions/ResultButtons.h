#pragma once
// Reports for the buttons of the failure, success and pause panels. Each behaviour sits on
// its button and, when it starts, adds a listener to that button that sends one analytics
// report: its prefix and the level index read at the click. What the button does (main
// menu, restart, next level, resume) is bound to the dialog manager separately.
//
// Listeners run in the order they were added. A level binds the dialog operations when it
// is built and these behaviours add their reports when they start, so the report runs after
// the operation: Success_Next reports the level index Btn_Next has just advanced to.

#include <functional>
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/systems/ui.h"

// What the eight report buttons share: the button and the report.
class ResultButton : public Behaviour {
public:
    Ref<Button> RateUSButton;  // the button on this object, looked up at start

protected:
    // Finds the button and adds onClick to it; an object without a button is reported.
    template <class T>
    void listen(void (T::*onClick)()) {
        RateUSButton = get_component<Button>();
        Button* button = RateUSButton.get();
        if (!button) {
            reportMissingButton();
            return;
        }
        Ref<T> self = static_cast<T*>(this);
        button->add_listener([self, onClick] {
            if (T* t = self.get()) std::invoke(onClick, t);
        });
    }
    // Sends prefix with the current level index.
    void report(const char* prefix) const;

private:
    void reportMissingButton() const;
};

class Fail_Home : public ResultButton {
public:
    void start() override { listen(&Fail_Home::FailHome); }
    void FailHome() { report("GP_Fail_Home"); }
};

class Fail_Restart : public ResultButton {
public:
    void start() override { listen(&Fail_Restart::FailRestart); }
    void FailRestart() { report("GP_Fail_Restart"); }
};

class Success_Home : public ResultButton {
public:
    void start() override { listen(&Success_Home::SuccessHome); }
    void SuccessHome() { report("GP_Success_Home"); }
};

class Success_Next : public ResultButton {
public:
    void start() override { listen(&Success_Next::SuccessNext); }
    void SuccessNext() { report("GP_Success_Next"); }
};

class Success_Restart : public ResultButton {
public:
    void start() override { listen(&Success_Restart::SuccessRestart); }
    void SuccessRestart() { report("GP_Success_Restart"); }
};

class pause_Home : public ResultButton {
public:
    void start() override { listen(&pause_Home::pausemain); }
    void pausemain() { report("Home_Level_"); }
};

class pause_restart : public ResultButton {
public:
    void start() override { listen(&pause_restart::pauserestart); }
    void pauserestart() { report("Restart_Level_"); }
};

class pause_resume : public ResultButton {
public:
    void start() override { listen(&pause_resume::pauseresume); }
    void pauseresume() { report("GP_Pause_Resume"); }
};
