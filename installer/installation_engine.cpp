#include "installer/installation_engine.h"

#include "installer/finishing_actions.h"
#include "installer/finishing_plan.h"
#include "installer/payload_copy.h"
#include "installer/payload_walk.h"
#include "installer/staging_folder.h"
#include "platform/profile_file.h"
#include "platform/setup_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>

namespace installer {
namespace {

namespace fs = std::filesystem;

struct Fatal {
    std::string message;
};

std::string create_failed(const std::string& path) {
    return "创建文件“" + path + "”失败!";
}
std::string write_failed(const std::string& path) {
    return "写出文件“" + path + "”失败!";
}
std::string copy_failed(const std::string& path) {
    return "复制文件“" + path + "”失败!";
}

std::string with_trailing_separator(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class Installation {
public:
    Installation(const InstallRequest& request, const InstallCallbacks& callbacks)
        : request_(request), callbacks_(callbacks), header_(request.header),
          dir_(with_trailing_separator(request.install_folder)) {
        for (const ShortcutEntry& entry : header_.shortcuts)
            if (entry.kind != 0)
                named_programs_.insert(to_native_separators(entry.target));
    }

    InstallResult run() {
        InstallResult result;
        result.install_dir = dir_;
        std::vector<FinishingAction> plan;
        try {
            created_folders_ = create_install_path(request_.install_folder);
            recover_stale_staging_folders(dir_);
            PackageFile package(request_.package_path);
            if (!package.is_open())
                throw Fatal{"打开数据文件失败!"};
            refuse_links_on_target_paths(package);
            staging_ = StagingFolder::make(dir_);
            if (!staging_)
                throw Fatal{create_failed(request_.install_folder)};
            if (!copy_payload(package)) {
                discard();
                result.outcome = InstallOutcome::kStopped;
                return result;
            }
            if (installs_uninstaller(header_))
                stage_from_source("uninstall.exe", copy_failed(dir_ + "uninstall.exe"), false);
            move_into_place();
            plan = register_and_record();
            if (!staging_->commit())
                throw Fatal{write_failed(dir_ + "uninstall.ini")};
        } catch (const Fatal& fatal) {
            discard();
            result.failure_message = fatal.message;
            return result;
        }
        if (installs_uninstaller(header_))
            remove_source_uninstaller();
        // A fresh account may have no menu folder yet.
        std::error_code no_menu;
        fs::create_directories(request_.programs_folder, no_menu);
        perform_finishing_actions(plan);
        result.outcome = InstallOutcome::kFinished;
        result.main_program_path = main_program_;
        return result;
    }

private:
    // No existing part of a target path below the installation folder may be a link: a write
    // through it would land outside.
    void refuse_links_on_target_paths(PackageFile& package) {
        PayloadWalker walker(package, header_.payload_offset);
        std::set<std::string> checked;
        const auto check = [&](const std::string& relative) {
            std::string prefix;
            std::size_t start = 0;
            while (start <= relative.size()) {
                const std::size_t end = std::min(relative.find('/', start), relative.size());
                prefix = relative.substr(0, end);
                if (checked.insert(prefix).second) {
                    struct stat info {};
                    if (lstat((dir_ + prefix).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                        throw Fatal{create_failed(dir_ + relative)};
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
            throw Fatal{"读取或解析数据文件失败!"};
        }
        check("uninstall.exe");
        check("uninstall.ini");
    }

    // False when the user stopped.
    bool copy_payload(PackageFile& package) {
        PayloadWalker walker(package, header_.payload_offset);
        try {
            const std::uint32_t n = walker.read_file_count();
            for (std::uint32_t i = 1; i <= n; ++i) {
                if (callbacks_.stop_requested && callbacks_.stop_requested())
                    return false;
                const PayloadFile record = walker.next_file();
                const std::string target = dir_ + record.name;
                staged_.push_back(record.name);
                note_file_folders(record.name);
                show(static_cast<int>(std::uint64_t{i} * 50 / n), target);
                if (record.kind == kMainProgram)
                    main_program_ = target;
                const bool named_program =
                    record.kind == kMainProgram || named_programs_.count(record.name) != 0;
                if (record.content_size >= 0)
                    stage_content(package, record.name, record.content_offset,
                                  static_cast<std::uint64_t>(record.content_size), named_program);
                else
                    stage_from_source(record.name, copy_failed(target), named_program);
                if (record.kind == kComControl && record.info_length > 0)
                    controls_.push_back({i, target, record.info});
            }
            const std::uint32_t m = walker.read_node_count();
            for (std::uint32_t j = 1; j <= m; ++j) {
                if (callbacks_.stop_requested && callbacks_.stop_requested())
                    return false;
                const PayloadTreeNode node = walker.next_node();
                const std::string relative = walker.node_path(node);
                show(static_cast<int>(std::uint64_t{j} * 50 / m + 50), dir_ + relative);
                if (!node.is_file) {
                    std::error_code ignored;
                    fs::create_directories(staging_->staged_path(relative), ignored);
                    payload_folders_.push_back(relative);
                } else {
                    staged_.push_back(relative);
                    stage_content(package, relative, node.content_offset, node.content_size,
                                  named_programs_.count(relative) != 0);
                }
            }
        } catch (const PackageFormatError&) {
            throw Fatal{"读取或解析数据文件失败!"};
        }
        return true;
    }

    // The folders a part A name passes through, each once, every folder before those in it.
    void note_file_folders(const std::string& relative) {
        for (std::size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1))
            if (const std::string folder = relative.substr(0, slash);
                std::find(file_folders_.begin(), file_folders_.end(), folder) ==
                file_folders_.end())
                file_folders_.push_back(folder);
    }

    void show(int percent, const std::string& path) {
        if (callbacks_.show_progress)
            callbacks_.show_progress(percent, path);
    }

    // A fresh file each time, so a later record of the same name gets its own mode.
    int open_staged(const std::string& relative, const std::string& failure, mode_t mode) {
        const fs::path path = staging_->staged_path(relative);
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        unlink(path.c_str());
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0)
            throw Fatal{failure};
        return fd;
    }

    void stage_content(PackageFile& package, const std::string& relative, std::uint64_t offset,
                       std::uint64_t size, bool named_program) {
        const int from = package.descriptor();
        const bool program = named_program || starts_like_program(from, offset, size);
        Descriptor out(open_staged(relative, create_failed(dir_ + relative),
                                   program ? kProgramMode : kDataMode));
        const bool written = stream_bytes(from, offset, size, out.get());
        if (!out.close() || !written)
            throw Fatal{write_failed(dir_ + relative)};
    }

    // Only a regular file is copied, never through a link; the copy gets no wider access
    // than its source.
    void stage_from_source(const std::string& relative, const std::string& failure,
                           bool named_program) {
        Descriptor in(open_regular_file_below(request_.source_folder, relative));
        struct stat info {};
        if (in.get() < 0 || fstat(in.get(), &info) != 0)
            throw Fatal{failure};
        const auto size = static_cast<std::uint64_t>(info.st_size);
        const bool program = named_program || starts_like_program(in.get(), 0, size);
        Descriptor out(open_staged(relative, failure, copied_file_mode(info.st_mode, program)));
        const bool copied = stream_bytes(in.get(), 0, size, out.get());
        if (!out.close() || !copied)
            throw Fatal{failure};
    }

    void move_into_place() {
        for (const std::string& folder : payload_folders_)
            if (!staging_->make_folder(folder))
                throw Fatal{create_failed(dir_ + folder)};
        std::set<std::string> moved;
        std::vector<std::string> order = staged_;
        if (installs_uninstaller(header_))
            order.push_back("uninstall.exe");
        for (const std::string& relative : order)
            if (moved.insert(relative).second && !staging_->move_in(relative))
                throw Fatal{create_failed(dir_ + relative)};
    }

    // The uninstaller leaves the current folder, unless that file is the one just installed
    // (the current folder is the installation folder).
    void remove_source_uninstaller() {
        const fs::path source = request_.source_folder / "uninstall.exe";
        struct stat from {};
        struct stat installed {};
        if (lstat(source.c_str(), &from) != 0)
            return;
        if (stat((dir_ + "uninstall.exe").c_str(), &installed) == 0 &&
            from.st_dev == installed.st_dev && from.st_ino == installed.st_ino)
            return;
        unlink(source.c_str());
    }

    // Puts the folder back as it was: the move undone, then the folders this run made.
    void discard() {
        if (staging_)
            staging_->undo();
        staging_.reset();
        for (const std::string& folder : created_folders_)
            rmdir(folder.c_str());
    }

    // Registers the controls and moves the new uninstall list in, the last step of the move;
    // the rest of the plan is carried out once the move is whole.
    std::vector<FinishingAction> register_and_record() {
        std::vector<platform::ProfileValue> ini;
        for (const Control& control : controls_)
            if (platform::setup_library().regocx(control.path, control.info) != 0)
                ini.push_back({"ocx", std::to_string(control.index),
                               control.info.substr(0, control.info.find('#'))});
        std::vector<std::string> installed;
        for (const std::string& file : staged_)
            installed.push_back(dir_ + file);
        std::vector<std::string> folders;
        for (const std::string& folder : payload_folders_)
            folders.push_back(dir_ + folder);
        const FinishingInput input{header_,
                                   dir_,
                                   request_.programs_folder,
                                   request_.desktop_folder,
                                   main_program_,
                                   std::move(installed),
                                   std::move(folders),
                                   recorded_created_folders(),
                                   recorded_file_folders()};
        std::vector<FinishingAction> plan = plan_finishing_actions(input);
        for (platform::ProfileValue& value : uninstall_list_of(plan))
            ini.push_back(std::move(value));
        if (!platform::write_profile_strings(staging_->staged_path("uninstall.ini"), ini))
            throw Fatal{write_failed(dir_ + "uninstall.ini")};
        if (!staging_->move_in("uninstall.ini"))
            throw Fatal{create_failed(dir_ + "uninstall.ini")};
        return plan;
    }

    // Folders of part A names, deepest first; those of part B are recorded as its own.
    std::vector<std::string> recorded_file_folders() const {
        std::vector<std::string> folders;
        for (auto it = file_folders_.rbegin(); it != file_folders_.rend(); ++it)
            if (std::find(payload_folders_.begin(), payload_folders_.end(), *it) ==
                payload_folders_.end())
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
    std::unique_ptr<StagingFolder> staging_;
    std::set<std::string> named_programs_; // main programs and shortcut targets
    std::string main_program_;
    std::vector<std::string> created_folders_;
    std::vector<std::string> staged_; // relative paths, in payload order
    std::vector<std::string> payload_folders_;
    std::vector<std::string> file_folders_; // of part A names, in the order first met
    std::vector<Control> controls_;
};

} // namespace

std::vector<std::string> create_install_path(const std::string& folder) {
    std::vector<std::string> created;
    std::size_t end = folder.find('/', 1);
    while (true) {
        const std::string part = folder.substr(0, end);
        if (part.size() > 1 && !is_folder(part)) {
            ::mkdir(part.c_str(), 0755);
            created.insert(created.begin(), part);
        }
        if (end == std::string::npos)
            break;
        end = folder.find('/', end + 1);
    }
    return created;
}

InstallResult install_package(const InstallRequest& request, const InstallCallbacks& callbacks) {
    return Installation(request, callbacks).run();
}

} // namespace installer
