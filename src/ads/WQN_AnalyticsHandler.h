#pragma once
// Start-up of analytics: asks the analytics service to check its dependencies and, when they
// are available, switches data collection on. It never retries.

#include <memory>

#include "platform/io/analytics.h"
#include "platform/scene/behaviour.h"

class WQN_AnalyticsHandler : public Behaviour {
public:
    // What the dependency check answered; "unavailable, other" until it answers.
    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

    void start() override;

private:
    Routine checkDependencies();

    std::shared_ptr<DependencyCheck> check_;  // must outlive the routine's wait
};
