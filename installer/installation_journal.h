#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The one journal of an installation: every path the run changes, in the installation folder
// and outside it (menu, desktop, file types, fonts, registry, the current folder), is noted
// with what it held before it is changed, and every folder before it is made. An installation
// cut short, by a failure here or by a killed process, is so undone: each noted path gets back
// what it held, each made folder goes. Its commit line comes after the last change; one that
// got that far is finished instead, by this process or by the next run.
//
// A path is noted once, before its first change: nothing was there, or the file was, and a
// hard link keeps it (every change puts a new file in place by a rename, so the link keeps the
// old bytes). Lines are written in groups, each group on the disk before any of its steps is
// taken, and undoing a step twice does no more than once, so a recovery cut short can run
// again. The journal lives in the account's data folder, so that the next run of any package
// finds it; only one installation runs at a time (installation_lock.h).

namespace installer {

// data folder/wendrel/installation.journal
std::filesystem::path installation_journal_file();

class InstallationJournal {
public:
    // Starts the journal; null when one is there already (an installation that could not be
    // settled) or it cannot be made.
    static std::unique_ptr<InstallationJournal> begin(const std::filesystem::path& file);
    InstallationJournal(const InstallationJournal&) = delete;
    InstallationJournal& operator=(const InstallationJournal&) = delete;
    // Undoes what was not committed.
    ~InstallationJournal();

    // Makes every missing folder of the list (each listed after its parent); the folders made,
    // in the order made. The folder that could not be made or noted, or nothing.
    std::optional<std::string> make_folders(const std::vector<std::string>& folders,
                                            std::vector<std::string>* made);
    // The folders of `paths` that are missing, outermost first, the folders themselves too.
    static std::vector<std::string> missing_folders_of(const std::vector<std::string>& paths);

    // Makes the staging folder ".wendrel-XXXXXX" in `dir` (ending in "/") with "new/" in it;
    // its path ending in "/", or empty when it cannot be made.
    std::string make_staging_folder(const std::string& dir);

    // Notes what each path holds before the caller changes it. The path that could not be
    // noted (a line or its kept link not made, or a folder there), or nothing.
    std::optional<std::string> note_paths(const std::vector<std::string>& paths);
    bool is_noted(const std::string& path) const { return noted_.count(path) != 0; }

    // Puts every change on the disk, then the commit line. False when that fails: the
    // installation is then undone.
    bool commit();
    // After the commit: drops the kept files and the staging folder, takes `last_steps` and,
    // when they were done, removes the journal; else it stays for the next run to take them
    // once more.
    void finish(const std::function<bool()>& last_steps);
    // Puts everything back and removes the journal.
    void undo();

private:
    InstallationJournal(std::filesystem::path file, int fd);
    bool write_lines(const std::string& lines);
    std::string kept_path_for(const std::string& path);
    void close();

    std::filesystem::path file_;
    int fd_ = -1;
    std::string lines_; // all written so far, for the undo
    bool written_whole_ = true;
    std::string staging_root_;
    std::string staging_dir_; // the folder the staging folder serves, ending in "/"
    std::set<std::string> noted_;
    std::size_t kept_count_ = 0;
};

// The installation that a journal left by a killed process tells of: undone, or finished with
// `last_steps` when it had committed; then the journal goes. False when something could not be
// put back; the journal then stays for the next run.
bool settle_interrupted_installation(const std::filesystem::path& file,
                                     const std::function<bool()>& last_steps);

} // namespace installer
