#pragma once

#include <vector>

#include <sys/types.h>

namespace test_support {

// The processes whose parent is this one: those it started and has not waited for, and those it
// adopted (see ScratchFolder).
std::vector<pid_t> child_processes();

} // namespace test_support
