#pragma once

#include "installer/finishing_plan.h"
#include "platform/profile_file.h"

#include <vector>

namespace installer {

// The values of "uninstall.ini" that the plan writes, in its order, for one write.
std::vector<platform::ProfileValue> uninstall_list_of(const std::vector<FinishingAction>& actions);

// Carries out the rest of the plan: the setup library, shortcuts, folders, the machine store
// and the desktop.
void perform_finishing_actions(const std::vector<FinishingAction>& actions);

} // namespace installer
