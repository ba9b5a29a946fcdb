/*
 * Sends the analytics report of a result button, turning the run's level index into text at each
 * call, and logs objects without a Button.
 */
#include "missions/ResultButtons.h"

#include <string>

#include "ads/CustomAnalytics.h"
#include "platform/core/log.h"
#include "state/RunState.h"
#include "platform/scene/facades.h"

void ResultButton::report(const char* prefix) const {
    CustomAnalytics::logLevelStarted(prefix, std::to_string(RunState::of(engine()).level.CurrLevelIndex));
}

void ResultButton::reportMissingButton() const {
    Debug::log_error("result button on \"" + name() + "\": no Button on its object, no report");
}
