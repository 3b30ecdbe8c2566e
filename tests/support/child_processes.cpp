/*
 * Lists this process's direct children by scanning /proc. For every all-digit entry it reads the
 * stat line, skips past the command name and compares the parent field with getpid(). An error
 * while iterating the folder ends the scan, and the children found so far are returned.
 */
#include "support/child_processes.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace test_support {

std::vector<pid_t> child_processes() {
    std::vector<pid_t> children;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The name sits in parentheses and may hold ')' itself, so the last one ends it; in "12
        // (a) b) S 40", the fields left are " S 40".
        const auto name_end = line.rfind(')'); // the command name may hold anything
        // A process that ended after listing leaves an unreadable stat, hence an empty line, and
        // is skipped.
        if (name_end == std::string::npos)
            continue;
        std::istringstream fields(line.substr(name_end + 1));
        char state = 0;
        pid_t parent = 0;
        // After the name come the state letter and the parent's pid.
        if (fields >> state >> parent && parent == getpid())
            children.push_back(std::stoi(name));
    }
    return children;
}

} // namespace test_support
