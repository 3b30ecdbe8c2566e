#pragma once

#include <map>
#include <memory>
#include <string>

// The staging folder of one installation, ".wendrel-XXXXXX" inside the installation folder:
// the payload waits under "new/", every file the move replaces is kept aside under "kept/",
// and a journal records each step of the move before it is taken. A move cut short, by a
// failure or by a killed process, is so undone from the journal; one that got past its
// commit is completed. The journal is locked while its installation runs.
//
// Every state the folder passes through is recognisable as ours: it is made empty, gets its
// journal whole before anything else, and loses the journal only after everything else. A
// step is taken only once its journal line is on the disk, and undoing a step twice does no
// more than undoing it once, so a recovery killed at any point can be run again.

namespace installer {

// The names of staging folders begin so; no package file or folder may take such a name.
constexpr char kStagingPrefix[] = ".wendrel-";

class StagingFolder {
public:
    // Makes the folder in `dir` (ending in "/"); null when it cannot be made.
    static std::unique_ptr<StagingFolder> make(const std::string& dir);
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // Undoes the move unless it was committed or undone before.
    ~StagingFolder();

    // Where the file of this relative path waits for the move.
    std::string staged_path(const std::string& relative) const;

    // Makes the folder below the installation folder with every missing parent; false when
    // something that is no folder is in the way or a step cannot be journalled.
    bool make_folder(const std::string& relative);
    // Moves the staged file to its place, keeping aside the file it replaces; false when its
    // place is a folder or cannot be reached, or the step cannot be journalled.
    bool move_in(const std::string& relative);

    // The move is whole: the kept files are dropped with the folder. False when the commit
    // cannot be journalled; the move is then undone.
    bool commit();
    // Puts back what the move replaced, removes what it brought and the folder.
    void undo();

private:
    StagingFolder(std::string dir, std::string root, int journal);
    bool note(char step, const std::string& relative);
    void close_journal();

    std::string dir_;  // the installation folder, ending in "/"
    std::string root_; // the staging folder, ending in "/"
    int journal_ = -1;
    std::map<std::string, char> moved_; // the step each moved path was journalled with
};

// Finds the staging folders of earlier installations into `dir` (ending in "/") whose
// process is gone, completes or undoes their moves and removes them. Nothing that lacks the
// name pattern and the journal is touched, but for a folder of the pattern left empty, or
// holding only the start of a journal, by a process killed while it made or removed it.
void recover_stale_staging_folders(const std::string& dir);

} // namespace installer
