/*
 * Starts the real wizard program as a user would and reads back what it showed. `run` adds the
 * headless platform, the box log path and, if any, the scripted clicks to the caller's
 * environment, then hands the program and package to `run_with_fault` together with the fault
 * settings. Boxes go to `boxes.log` in the scratch folder. `take_boxes` consumes that log and
 * `box_shown` only peeks at it, so calls can be interleaved to check one run at a time.
 */
#include "installer/wendrel_runs.h"

#include <algorithm>
#include <fstream>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty list, so a run that showed no box reads as no
// lines.
std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

WendrelRuns::WendrelRuns(const fs::path& scratch)
    : scratch_(scratch), program_(scratch / "program") {}

FaultRun WendrelRuns::run(const fs::path& package, const fs::path& watched, const WizardRun& how) {
    Environment environment = how.environment;
    environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
    environment.emplace_back("WENDREL_DIALOG_LOG", (scratch_ / "boxes.log").string());
    // An empty click list leaves WENDREL_CLICKS unset instead of setting it to an empty value.
    if (!how.clicks.empty())
        environment.emplace_back("WENDREL_CLICKS", how.clicks);
    return run_with_fault({(program_ / "wendrel").string(), package.string()}, watched, how.fault,
                          how.at, environment, how.until);
}

std::vector<std::string> WendrelRuns::take_boxes() {
    // Removing the log after reading is what limits the next call to boxes shown later.
    std::vector<std::string> lines = lines_of(scratch_ / "boxes.log");
    fs::remove(scratch_ / "boxes.log");
    return lines;
}

bool WendrelRuns::box_shown(const std::string& line) const {
    // Reads without removing, so it can be polled from an `until` check while the run goes on.
    const std::vector<std::string> lines = lines_of(scratch_ / "boxes.log");
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TestPackage failing_at_first_record() {
    TestPackage p;
    p.files = {{.name = "缺少.dll", .from_current_folder = true}};
    return p;
}

std::vector<std::string> first_record_failure(const fs::path& folder) {
    return {"错误|16|复制文件“" + folder.string() + "/缺少.dll”失败!"};
}

// `previous_` is taken in the initialiser, before the body changes folder, so the destructor can
// go back to it.
CurrentFolder::CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
    fs::current_path(previous_);
}

} // namespace test_support
