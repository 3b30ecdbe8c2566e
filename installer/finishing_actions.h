#pragma once

#include "installer/finishing_plan.h"
#include "platform/profile_file.h"

#include <vector>

namespace installer {

// Carries the plan out: the setup library, shortcuts, folders, the machine store and the
// desktop; the values for "uninstall.ini" are appended to `ini` for one write at the end.
void perform_finishing_actions(const std::vector<FinishingAction>& actions,
                               std::vector<platform::ProfileValue>& ini);

} // namespace installer
