#pragma once

#include "installer/finishing_plan.h"
#include "installer/step_failure.h"
#include "platform/profile_file.h"

#include <vector>

namespace installer {

// The values of "uninstall.ini" that the plan writes, in its order, for one write.
std::vector<platform::ProfileValue> uninstall_list_of(const std::vector<FinishingAction>& actions);

// Carries out the rest of the plan but for the folders it opens: the setup library, shortcuts,
// folders and the machine store, each file noted before it changes. A shortcut or value that
// cannot be made, or what the setup library was to make and did not, is a StepFailure.
void perform_finishing_actions(const std::vector<FinishingAction>& actions, ChangeNotes& note);
// The plan's folders to show, once the installation is whole.
void open_planned_folders(const std::vector<FinishingAction>& actions);

} // namespace installer
