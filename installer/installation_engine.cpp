/*
 * Runs one installation from the package to a committed, journaled result. install_package builds
 * an Installation. Its run takes the installation lock and settles any interrupted earlier run. It
 * then refuses links on target paths and stages every payload file in a staging folder. After that
 * it moves the files into place, registers controls, writes the uninstall list and performs the
 * finishing plan. Every change goes through the journal, and Installation is itself the
 * ChangeNotes the finishing steps report to, so each path is noted before it is written. A
 * StepFailure undoes the journal and becomes the result's message, and a stop request undoes it
 * and reports kStopped. The result is kFinished only after a commit.
 */
#include "installer/installation_engine.h"

#include "installer/finishing_actions.h"
#include "installer/finishing_plan.h"
#include "installer/installation_journal.h"
#include "installer/installation_lock.h"
#include "installer/path_entries.h"
#include "installer/payload_copy.h"
#include "installer/payload_walk.h"
#include "installer/product_integration.h"
#include "installer/staging_folder.h"
#include "installer/step_failure.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "platform/setup_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>

namespace installer {
namespace {

namespace fs = std::filesystem;

constexpr char kPackageUnreadable[] = "读取或解析数据文件失败!";

// An empty folder becomes "/".
std::string with_trailing_separator(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The folders a relative path passes through, each once, every folder before those in it.
class FolderList {
public:
    // "a/b/c.txt" adds "a", then "a/b"; the last part, being the file, is never added.
    void add_folders_of(const std::string& relative) {
        for (std::size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            add(relative.substr(0, slash));
    }
    // Only the first add of a name counts, so the order stays the order first seen.
    void add(const std::string& folder) {
        if (seen_.insert(folder).second)
            order_.push_back(folder);
    }
    bool holds(const std::string& folder) const { return seen_.count(folder) != 0; }
    const std::vector<std::string>& in_order() const { return order_; }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> order_;
};

class Installation : public ChangeNotes {
public:
    Installation(const InstallRequest& request, const InstallCallbacks& callbacks)
        : request_(request), callbacks_(callbacks), header_(request.header),
          dir_(with_trailing_separator(request.install_folder)) {
        // Targets of shortcut entries (not folder entries) are later staged with the program mode,
        // whatever their first bytes are.
        for (const ShortcutEntry& entry : header_.shortcuts)
            if (entry.kind != 0)
                named_programs_.insert(to_native_separators(entry.target));
    }

    InstallResult run() {
        InstallResult result;
        result.install_dir = dir_;
        // The lock is held until run returns, on every path, and is released when the pointer goes
        // out of scope.
        const std::unique_ptr<InstallationLock> lock = InstallationLock::take();
        if (!lock) {
            result.failure_message = kAnotherInstallationRuns;
            return result;
        }
        std::vector<FinishingAction> plan;
        try {
            // Leftovers of a killed run are resolved before this run opens its own journal.
            settle_interrupted_installation(installation_journal_file(), refresh_desktop_caches);
            recover_stale_staging_folders(dir_);
            PackageFile package(request_.package_path);
            if (!package.is_open())
                throw StepFailure{"打开数据文件失败!"};
            refuse_links_on_target_paths(package);
            // The journal begins only after the package has been opened and checked, so earlier
            // failures find journal_ null and nothing is undone.
            journal_ = InstallationJournal::begin(installation_journal_file());
            if (!journal_)
                throw StepFailure{create_failed(installation_journal_file().string())};
            make_install_path();
            staging_ = journal_->make_staging_folder(dir_);
            if (staging_.empty())
                throw StepFailure{create_failed(request_.install_folder)};
            if (!copy_payload(package)) {
                journal_->undo();
                result.outcome = InstallOutcome::kStopped;
                return result;
            }
            if (installs_uninstaller(header_))
                stage_from_source("uninstall.exe", copy_failed(dir_ + "uninstall.exe"), false);
            move_into_place();
            register_controls();
            // The plan needs the lists that copy_payload filled and the paths now in place.
            plan = plan_finishing_actions(finishing_input());
            write_uninstall_list(plan);
            perform_finishing_actions(plan, *this);
            run_post_install_actions(dir_, request_.make_install_dir_current, *this);
            if (installs_uninstaller(header_))
                remove_source_uninstaller();
            // A failed commit is reported as a failure to write the uninstall list.
            if (!journal_->commit())
                throw StepFailure{write_failed(dir_ + "uninstall.ini")};
        } catch (const StepFailure& failure) {
            if (journal_)
                journal_->undo();
            result.failure_message = failure.message;
            return result;
        }
        // Finishing and opening folders happen outside the try, so nothing after the commit can
        // trigger an undo.
        journal_->finish(refresh_desktop_caches);
        open_planned_folders(plan);
        result.outcome = InstallOutcome::kFinished;
        result.main_program_path = main_program_;
        return result;
    }

    // Files, noted with the folders they need.
    void before_writing(const std::vector<std::string>& files) override {
        // Missing parent folders are made through the journal first, then the files themselves are
        // noted. The first path that fails is thrown.
        if (const auto failed =
                journal_->make_folders(InstallationJournal::missing_folders_of(files), nullptr))
            throw StepFailure{create_failed(*failed)};
        if (const auto failed = journal_->note_paths(files))
            throw StepFailure{create_failed(*failed)};
    }

    // A failure is returned instead of thrown, because a folder the plan cannot make is skipped,
    // not fatal.
    bool make_folders(const std::vector<std::string>& folders) override {
        return !journal_->make_folders(InstallationJournal::missing_folders_of(folders), nullptr) &&
               !journal_->make_folders(folders, nullptr);
    }

private:
    // The folders of the path that are missing; a failure shows once staging begins.
    void make_install_path() {
        std::vector<std::string> made;
        journal_->make_folders(install_path_folders(request_.install_folder), &made);
        // make_folders reports what it made in order; reversing the list gives deepest first.
        created_folders_.assign(made.rbegin(), made.rend());
    }

    // No existing part of a target path below the installation folder may be a link: a write
    // through it would land outside.
    void refuse_links_on_target_paths(PackageFile& package) {
        PayloadWalker walker(package, header_.payload_offset);
        std::set<std::string> checked;
        const auto check = [&](const std::string& relative) {
            std::string prefix;
            std::size_t start = 0;
            // The condition start <= size includes the last part. "a/b" checks "a", then "a/b".
            // find returning npos is clamped to size, which ends the loop.
            while (start <= relative.size()) {
                const std::size_t end = std::min(relative.find('/', start), relative.size());
                prefix = relative.substr(0, end);
                // Each prefix is checked once for the whole package, however many files share it.
                if (checked.insert(prefix).second) {
                    struct stat info {};
                    // lstat sees the link itself, not what it points to. Paths that do not exist
                    // yet pass.
                    if (lstat((dir_ + prefix).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                        throw StepFailure{create_failed(dir_ + relative)};
                }
                start = end + 1;
            }
        };
        try {
            for (std::uint32_t i = walker.read_file_count(); i > 0; --i)
                check(walker.next_file().name);
            for (std::uint32_t j = walker.read_node_count(); j > 0; --j)
                check(walker.node_path(walker.next_node()));
        } catch (const PackageFormatError&) {
            throw StepFailure{kPackageUnreadable};
        }
        // The uninstaller and its list are written below the folder later, so they are checked
        // too.
        check("uninstall.exe");
        check("uninstall.ini");
    }

    // False when the user stopped.
    bool copy_payload(PackageFile& package) {
        PayloadWalker walker(package, header_.payload_offset);
        try {
            const std::uint32_t n = walker.read_file_count();
            // Counting from 1 lets the first half reach exactly 50. With n=4 and i=2, the percent
            // is 2*50/4 = 25; the 64-bit product cannot overflow.
            for (std::uint32_t i = 1; i <= n; ++i) {
                // A stop is honoured between records, never in the middle of a file.
                if (callbacks_.stop_requested && callbacks_.stop_requested())
                    return false;
                const PayloadFile record = walker.next_file();
                const std::string target = dir_ + record.name;
                staged_.push_back(record.name);
                file_folders_.add_folders_of(record.name);
                show(static_cast<int>(std::uint64_t{i} * 50 / n), target);
                if (record.kind == kMainProgram)
                    main_program_ = target;
                const bool named_program =
                    record.kind == kMainProgram || named_programs_.count(record.name) != 0;
                // A negative size means the file is not in the package and is copied from the
                // source folder instead.
                if (record.content_size >= 0)
                    stage_content(package, record.name, record.content_offset,
                                  static_cast<std::uint64_t>(record.content_size), named_program);
                else
                    stage_from_source(record.name, copy_failed(target), named_program);
                // The control keeps its 1-based record index, which later becomes its key in the
                // "ocx" section.
                if (record.kind == kComControl && record.info_length > 0)
                    controls_.push_back({i, target, record.info});
            }
            const std::uint32_t m = walker.read_node_count();
            for (std::uint32_t j = 1; j <= m; ++j) {
                if (callbacks_.stop_requested && callbacks_.stop_requested())
                    return false;
                const PayloadTreeNode node = walker.next_node();
                const std::string relative = walker.node_path(node);
                // Tree nodes fill 50 to 100: with m=2 and j=2, the percent is 100.
                show(static_cast<int>(std::uint64_t{j} * 50 / m + 50), dir_ + relative);
                if (!node.is_file) {
                    payload_folders_.add(relative);
                } else {
                    staged_.push_back(relative);
                    stage_content(package, relative, node.content_offset, node.content_size,
                                  named_programs_.count(relative) != 0);
                }
            }
        } catch (const PackageFormatError&) {
            throw StepFailure{kPackageUnreadable};
        }
        return true;
    }

    void show(int percent, const std::string& path) {
        if (callbacks_.show_progress)
            callbacks_.show_progress(percent, path);
    }

    std::string staged_path(const std::string& relative) const {
        return staging_ + "new/" + relative;
    }

    // A fresh file each time, so a later record of the same name gets its own mode.
    int open_staged(const std::string& relative, const std::string& failure, mode_t mode) {
        const fs::path path = staged_path(relative);
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        // Any earlier staged copy is removed so O_EXCL succeeds. O_NOFOLLOW refuses a link left at
        // the final name.
        unlink(path.c_str());
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0)
            throw StepFailure{failure};
        return fd;
    }

    static bool is_program(FileStart start, bool named_program, const std::string& unreadable) {
        if (start == FileStart::kUnreadable)
            throw StepFailure{unreadable};
        // A named program gets the program mode even when its first bytes are not recognised.
        return named_program || start == FileStart::kProgram;
    }

    void stage_content(PackageFile& package, const std::string& relative, std::uint64_t offset,
                       std::uint64_t size, bool named_program) {
        const int from = package.descriptor();
        const bool program =
            is_program(file_start(from, offset, size), named_program, kPackageUnreadable);
        Descriptor out(open_staged(relative, create_failed(dir_ + relative),
                                   program ? kProgramMode : kDataMode));
        const StreamResult streamed = stream_bytes(from, offset, size, out.get());
        if (streamed == StreamResult::kReadFailed)
            throw StepFailure{kPackageUnreadable};
        // Both the close and a complete copy are required; a short copy counts as a write failure.
        if (!out.close() || streamed != StreamResult::kCopied)
            throw StepFailure{write_failed(dir_ + relative)};
    }

    // Only a regular file is copied, never through a link; the copy gets no wider access
    // than its source.
    void stage_from_source(const std::string& relative, const std::string& failure,
                           bool named_program) {
        Descriptor in(open_regular_file_below(request_.source_folder, relative));
        struct stat info {};
        if (in.get() < 0 || fstat(in.get(), &info) != 0)
            throw StepFailure{failure};
        const auto size = static_cast<std::uint64_t>(info.st_size);
        const bool program = is_program(file_start(in.get(), 0, size), named_program, failure);
        // The mode comes from the source's mode and the program decision.
        Descriptor out(open_staged(relative, failure, copied_file_mode(info.st_mode, program)));
        const bool copied = stream_bytes(in.get(), 0, size, out.get()) == StreamResult::kCopied;
        if (!out.close() || !copied)
            throw StepFailure{failure};
    }

    // Every folder first, then every file noted and renamed into place; the lines of each
    // group are on the disk before any of its steps.
    void move_into_place() {
        // The uninstaller is moved last, after every payload file.
        std::vector<std::string> order = staged_;
        if (installs_uninstaller(header_))
            order.push_back("uninstall.exe");
        std::vector<std::string> files;
        std::unordered_set<std::string> moved;
        // This starts from a copy of the payload folders, so the folders of the files are appended
        // after them and parents still come before children.
        FolderList folders = payload_folders_;
        // A name staged twice is moved once; its staged copy already holds the later record.
        for (const std::string& relative : order)
            if (moved.insert(relative).second) {
                files.push_back(relative);
                folders.add_folders_of(relative);
            }
        std::vector<std::string> folder_paths;
        for (const std::string& folder : folders.in_order()) {
            // An existing entry that is not a real folder where a folder is needed stops the
            // installation before anything moves.
            if (entry_exists(dir_ + folder) && !is_real_folder(dir_ + folder))
                throw StepFailure{create_failed(dir_ + folder)};
            folder_paths.push_back(dir_ + folder);
        }
        std::vector<std::string> targets;
        for (const std::string& relative : files) {
            // A file may not take the place of a folder, planned or existing.
            if (folders.holds(relative) || is_real_folder(dir_ + relative))
                throw StepFailure{create_failed(dir_ + relative)};
            targets.push_back(dir_ + relative);
        }
        if (const auto failed = journal_->make_folders(folder_paths, nullptr))
            throw StepFailure{create_failed(*failed)};
        if (const auto failed = journal_->note_paths(targets))
            throw StepFailure{create_failed(*failed)};
        // On POSIX, rename replaces an existing file at the target; the old one was noted just
        // above.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (std::rename(staged_path(files[i]).c_str(), targets[i].c_str()) != 0)
                throw StepFailure{create_failed(targets[i])};
    }

    // The controls register once their files are in place; what the library records goes
    // back with the rest.
    void register_controls() {
        if (controls_.empty())
            return;
        // The file the library changes for controls is noted once, before any registration.
        before_writing({platform::changed_by_regocx().string()});
        for (const Control& control : controls_)
            if (platform::setup_library().regocx(control.path, control.info) != 0)
                control_values_.push_back({"ocx", std::to_string(control.index),
                                           control.info.substr(0, control.info.find('#'))});
    }

    FinishingInput finishing_input() const {
        std::vector<std::string> installed;
        for (const std::string& file : staged_)
            installed.push_back(dir_ + file);
        std::vector<std::string> folders;
        for (const std::string& folder : payload_folders_.in_order())
            folders.push_back(dir_ + folder);
        return {header_,
                dir_,
                request_.programs_folder,
                request_.desktop_folder,
                main_program_,
                std::move(installed),
                std::move(folders),
                recorded_created_folders(),
                recorded_file_folders()};
    }

    void write_uninstall_list(const std::vector<FinishingAction>& plan) {
        // Control records come first in the list, ahead of every record from the plan.
        std::vector<platform::ProfileValue> ini = control_values_;
        for (platform::ProfileValue& value : uninstall_list_of(plan))
            ini.push_back(std::move(value));
        const std::string list = dir_ + "uninstall.ini";
        // The list is written in the staging folder, then noted and renamed, so the list in place
        // always appears whole.
        if (!platform::write_profile_strings(staged_path("uninstall.ini"), ini))
            throw StepFailure{write_failed(list)};
        if (journal_->note_paths({list}) ||
            std::rename(staged_path("uninstall.ini").c_str(), list.c_str()) != 0)
            throw StepFailure{create_failed(list)};
    }

    // The uninstaller leaves the current folder, unless that file is the one just installed
    // (the current folder is the installation folder).
    void remove_source_uninstaller() {
        const std::string source = (request_.source_folder / "uninstall.exe").string();
        struct stat from {};
        struct stat installed {};
        // If there is no uninstaller in the source folder, there is nothing to remove.
        if (lstat(source.c_str(), &from) != 0)
            return;
        // The same device and inode mean the source is the installed file itself, reached through
        // the current folder.
        if (stat((dir_ + "uninstall.exe").c_str(), &installed) == 0 &&
            from.st_dev == installed.st_dev && from.st_ino == installed.st_ino)
            return;
        // Noted first so an undo can bring the source uninstaller back.
        before_writing({source});
        unlink(source.c_str());
    }

    // Folders of part A names, deepest first; those of part B are recorded as its own.
    std::vector<std::string> recorded_file_folders() const {
        std::vector<std::string> folders;
        const std::vector<std::string>& order = file_folders_.in_order();
        // First-seen order puts parents first; walking it backwards gives children before their
        // parents.
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (!payload_folders_.holds(*it))
                folders.push_back(dir_ + *it);
        return folders;
    }

    // The folders made for the installation path, less the user's base folders and those
    // that hold one: an uninstallation must not remove them.
    std::vector<std::string> recorded_created_folders() const {
        std::vector<std::string> folders;
        for (const std::string& folder : created_folders_) {
            const bool holds_a_base_folder =
                std::any_of(request_.base_folders.begin(), request_.base_folders.end(),
                            [&](const std::string& base) {
                                // The second test is a starts-with check. Folder "/home/u" holds
                                // base "/home/u/Desktop", so "/home/u" is left out of the record.
                                return base == folder || base.rfind(folder + "/", 0) == 0;
                            });
            if (!holds_a_base_folder)
                folders.push_back(folder);
        }
        return folders;
    }

    struct Control {
        std::uint32_t index;
        std::string path;
        std::string info;
    };

    const InstallRequest& request_;
    const InstallCallbacks& callbacks_;
    const PackageHeader& header_;
    const std::string dir_;
    std::unique_ptr<InstallationJournal> journal_;
    std::string staging_;                  // ending in "/"
    std::set<std::string> named_programs_; // main programs and shortcut targets
    std::string main_program_;
    std::vector<std::string> created_folders_; // deepest first
    std::vector<std::string> staged_;          // relative paths, in payload order
    FolderList payload_folders_;
    FolderList file_folders_; // of part A names
    std::vector<Control> controls_;
    std::vector<platform::ProfileValue> control_values_;
};

} // namespace

std::vector<std::string> install_path_folders(const std::string& folder) {
    std::vector<std::string> folders;
    // The search starts at 1 so a leading '/' does not split. "/a/b" yields "/a", then "/a/b";
    // parts of one character or less, such as "/", are skipped.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (part.size() > 1)
            folders.push_back(part);
        // The whole path is the last part added, and the loop returns before end + 1 could be
        // taken from npos.
        if (end == std::string::npos)
            return folders;
    }
}

InstallResult install_package(const InstallRequest& request, const InstallCallbacks& callbacks) {
    return Installation(request, callbacks).run();
}

} // namespace installer
