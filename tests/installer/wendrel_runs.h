#pragma once

#include "installer/package_writer.h"
#include "support/fault_injection.h"
#include "support/program_copy.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// What the user does in one run of the wizard. The default clicks suit a package without
// licence and readme: welcome, folder (the proposal), ready (where Next installs), finished.
struct WizardRun {
    std::string clicks = "下一步按钮,下一步按钮,下一步按钮,取消按钮";
    Fault fault = Fault::kNone;
    long at = 0;
    Environment environment; // changes to the scratch account's
    // Ends a run that would not end by itself, once it answers true.
    std::function<bool()> until;
};

// The setup wizard as a user runs it: the real program started from a copy of the program
// folder, in the scratch account that ScratchFolder sets up, its buttons pressed by name and
// its boxes logged.
class WendrelRuns {
public:
    explicit WendrelRuns(const std::filesystem::path& scratch);

    // Runs the wizard on the package, watching `watched` (which must exist) for the fault.
    FaultRun run(const std::filesystem::path& package, const std::filesystem::path& watched,
                 const WizardRun& how = {});

    // The boxes shown since the last call, "caption|style|text" each.
    std::vector<std::string> take_boxes();
    // Whether a box of this text was shown since then.
    bool box_shown(const std::string& line) const;

private:
    std::filesystem::path scratch_;
    ProgramCopy program_;
};

// A package whose installation fails at its first record, a file copied from the current
// folder that is not there, and the box it ends with when installed into `folder`.
TestPackage failing_at_first_record();
std::vector<std::string> first_record_failure(const std::filesystem::path& folder);

// Makes a folder the current one for its lifetime: the wizard takes "the current folder"'s
// files from there.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

} // namespace test_support
