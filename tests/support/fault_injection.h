#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Runs a program with a shim preloaded that counts every call changing something below one
// folder (creating, writing, truncating, renaming, linking, removing, changing modes) and at a
// chosen one kills the program or answers that the disk is full. Syncs are seen but not counted.
// It also counts the input-output calls (space-taking calls, syncs, closes of written files)
// and, when the environment names FAULT_READ_FILE, the reads of that file, and can fail one.
enum class Fault {
    kNone,      // only count
    kKill,      // SIGKILL before the change numbered `at`
    kNoSpace,   // from the space-taking call numbered `at` on, every such call fails with ENOSPC
    kIoError,   // the input-output call numbered `at`, that one alone, fails with EIO
    kReadError, // the read of FAULT_READ_FILE numbered `at` fails with EIO
    kShortRead, // the read of FAULT_READ_FILE numbered `at` finds the file's end
};

// The variable that names the file whose reads are counted.
constexpr char kFaultReadFile[] = "FAULT_READ_FILE";

struct FaultCall {
    enum class Kind { kChange, kTakesSpace, kSync, kClose, kRead };
    // The change's number; a sync or a close carries the number of the change before it, a
    // read its own number among the reads.
    long point = 0;
    Kind kind = Kind::kChange;
    std::string call; // the C library function
    std::filesystem::path path;
    std::filesystem::path second_path; // a rename's or link's target
};

struct FaultRun {
    bool killed = false;  // ended by the fault
    bool stopped = false; // ended by the caller, once the program was where it wanted it
    int exit_code = -1;   // when it ended by itself
    std::vector<FaultCall> calls;

    long changes() const;     // changes counted, the one killed before included
    long space_calls() const; // calls that take space
    long io_calls() const;    // calls that take space, syncs and closes of written files
    long reads() const;       // reads of FAULT_READ_FILE
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// This process's environment ("NAME=value" each) with the settings of `added` in place of its
// own.
std::vector<std::string> environment_with(const Environment& added);
// What a program's start takes for texts: a pointer to each, then a null pointer.
std::vector<char*> pointers(std::vector<std::string>& texts);

// Runs `command` (the program and its arguments) with this process's environment and `added`,
// watching `folder`, and waits for it to end. A program that does not end by itself (a window)
// is killed once `arrived` answers true; it is asked every few milliseconds.
FaultRun run_with_fault(const std::vector<std::string>& command,
                        const std::filesystem::path& folder, Fault fault = Fault::kNone,
                        long at = 0, const Environment& added = {},
                        const std::function<bool()>& arrived = {});

} // namespace test_support
