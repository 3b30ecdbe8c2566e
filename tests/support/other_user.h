#pragma once

#include "support/fault_injection.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// Programs run by a user who may not write what the tests' own user made.

namespace test_support {

struct UserIds {
    uid_t uid;
    gid_t gid;
};

// "nobody" when the tests run as root, whom no mode keeps out; nullopt when they run as another
// user, whom a folder's mode keeps out already.
std::optional<UserIds> user_without_root_rights();

// Makes the path and everything below it that user's; nothing when there is none.
void give_to(const std::filesystem::path& path, const std::optional<UserIds>& user);

struct UserRun {
    bool stopped = false; // still running when `arrived` answered true, and killed then
    int exit_code = -1;   // when it ended by itself
};

// Runs `command` as that user (as this one when there is none) with this process's environment
// and `added`, and kills it once `arrived` answers true; asked every few milliseconds.
UserRun run_as(const std::optional<UserIds>& user, const std::vector<std::string>& command,
               const Environment& added, const std::function<bool()>& arrived);

} // namespace test_support
