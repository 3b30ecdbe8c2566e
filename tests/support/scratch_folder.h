#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh folder for one test, used as program folder, temporary folder, runtime folder ("run",
// the user's alone) and user data folder (fonts) so that tests never share files; removed with
// everything in it afterwards.
// HOME ("userdata/home"), XDG_CONFIG_HOME and XDG_CACHE_HOME (".config" and ".cache" in that
// home) and the registry root ("userdata/wendrel/registry") lie below it too.
// While one exists, the test process adopts what the programs it starts leave running; the
// outermost one ends all of that before it removes the folder, and a folder it cannot remove
// fails the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    std::string previous_tmpdir_;
    std::string previous_data_home_;
    std::string previous_runtime_dir_;
    // The setup wizard's folders: home, configuration, cache and the registry root.
    std::string previous_home_;
    std::string previous_config_home_;
    std::string previous_cache_home_;
    std::string previous_registry_root_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

} // namespace test_support
