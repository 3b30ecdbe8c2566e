/*
 * Makes a fresh folder for each test and points the temporary, runtime, data, home, configuration,
 * cache and registry variables, and the program folder, into it. The destructor puts all of these
 * back. Scratch folders alive at once are counted, so only the last one destroyed kills the
 * processes left running before its folder is removed.
 */
#include "support/scratch_folder.h"

#include "platform/program_folder.h"
#include "support/child_processes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {
namespace {

int g_scratch_folders = 0; // alive at once; a nested one leaves the outer test's processes be

// Kills and waits for everything the test left running, down to the helpers of its helpers, so
// that nothing writes into the folder while it is removed.
void end_what_the_test_left_running() {
    // Lists again after every round, since killing one descendant can orphan its own children,
    // which then become children of this process.
    for (std::vector<pid_t> children = child_processes(); !children.empty();
         children = child_processes())
        for (pid_t child : children) {
            kill(child, SIGKILL);
            // Retries a wait interrupted by a signal, so that every killed child is reaped.
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
}

std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void restore_env(const char* name, const std::string& value) {
    // A variable that was empty before is unset, not set to an empty value.
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

} // namespace

ScratchFolder::ScratchFolder()
    : previous_tmpdir_(env_or_empty("TMPDIR")), previous_data_home_(env_or_empty("XDG_DATA_HOME")),
      previous_runtime_dir_(env_or_empty("XDG_RUNTIME_DIR")) {
    // As subreaper, this process inherits the orphaned descendants of the programs it starts, so
    // the destructor can reach them and wait for them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // temp_directory_path is read before TMPDIR is changed below, so a nested folder is made
    // inside the outer one's tmp.
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
    std::filesystem::create_directories(path_ / "tmp");
    std::filesystem::create_directories(path_ / "userdata");
    setenv("TMPDIR", (path_ / "tmp").c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ / "userdata").c_str(), 1);
    std::filesystem::create_directory(path_ / "run");
    std::filesystem::permissions(path_ / "run", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (path_ / "run").c_str(), 1);
    platform::set_program_folder(path_);

    previous_home_ = env_or_empty("HOME");
    previous_config_home_ = env_or_empty("XDG_CONFIG_HOME");
    previous_cache_home_ = env_or_empty("XDG_CACHE_HOME");
    previous_registry_root_ = env_or_empty("ZORVIK_REGISTRY_ROOT");
    const std::filesystem::path home = path_ / "userdata" / "home";
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / ".cache");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("ZORVIK_REGISTRY_ROOT", (path_ / "userdata" / "wendrel" / "registry").c_str(), 1);
    ++g_scratch_folders;
}

ScratchFolder::~ScratchFolder() {
    platform::set_program_folder({});
    restore_env("TMPDIR", previous_tmpdir_);
    restore_env("XDG_DATA_HOME", previous_data_home_);
    restore_env("XDG_RUNTIME_DIR", previous_runtime_dir_);
    restore_env("HOME", previous_home_);
    restore_env("XDG_CONFIG_HOME", previous_config_home_);
    restore_env("XDG_CACHE_HOME", previous_cache_home_);
    restore_env("ZORVIK_REGISTRY_ROOT", previous_registry_root_);
    if (--g_scratch_folders == 0)
        end_what_the_test_left_running();
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor; it becomes a
    // non-fatal test failure instead.
    std::filesystem::remove_all(path_, error);
    if (error)
        ADD_FAILURE() << "scratch folder " << path_ << " not removed: " << error.message();
}

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace test_support
