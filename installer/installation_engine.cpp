#include "installer/installation_engine.h"

#include "installer/finishing_actions.h"
#include "installer/finishing_plan.h"
#include "installer/payload_walk.h"
#include "platform/profile_file.h"
#include "platform/setup_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Copies a run of package bytes to a descriptor without holding them: in-kernel where the
// file systems allow, else through a small buffer.
bool stream_bytes(int from, std::uint64_t offset, std::uint64_t size, int to) {
    auto position = static_cast<off_t>(offset);
    while (size > 0) {
        const ssize_t n = copy_file_range(from, &position, to, nullptr, size, 0);
        if (n > 0) {
            size -= static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP))
            return false;
        char buffer[1 << 16];
        while (size > 0) {
            const ssize_t got =
                pread(from, buffer, std::min<std::uint64_t>(size, sizeof buffer), position);
            if (got <= 0 || write(to, buffer, static_cast<std::size_t>(got)) != got)
                return false;
            position += got;
            size -= static_cast<std::uint64_t>(got);
        }
    }
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A file of the payload as it waits in the staging folder.
struct StagedFile {
    std::string relative;
};

class Installation {
public:
    Installation(const InstallRequest& request, const InstallCallbacks& callbacks)
        : request_(request), callbacks_(callbacks), header_(request.header),
          dir_(with_trailing_separator(request.install_folder)) {}

    InstallResult run() {
        InstallResult result;
        result.install_dir = dir_;
        try {
            created_folders_ = create_install_path(request_.install_folder);
            PackageFile package(request_.package_path);
            if (!package.is_open())
                throw Fatal{"打开数据文件失败!"};
            refuse_links_on_target_paths(package);
            make_staging_folder();
            if (!copy_payload(package)) {
                discard();
                result.outcome = InstallOutcome::kStopped;
                return result;
            }
            if (installs_uninstaller(header_))
                stage_from_source("uninstall.exe", copy_failed(dir_ + "uninstall.exe"));
            move_into_place();
        } catch (const Fatal& fatal) {
            discard();
            result.failure_message = fatal.message;
            return result;
        }
        if (installs_uninstaller(header_)) {
            std::error_code ignored;
            fs::remove(request_.source_folder / "uninstall.exe", ignored);
        }
        finish();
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

    void make_staging_folder() {
        std::string pattern = dir_ + ".wendrel-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw Fatal{create_failed(pattern)};
        staging_ = pattern + "/";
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
                staged_.push_back({record.name});
                show(static_cast<int>(std::uint64_t{i} * 50 / n), target);
                if (record.kind == kMainProgram)
                    main_program_ = target;
                if (record.content_size >= 0)
                    stage_content(package, record.name, record.content_offset,
                                  static_cast<std::uint64_t>(record.content_size));
                else
                    stage_from_source(record.name, copy_failed(target));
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
                    fs::create_directories(staging_ + relative, ignored);
                    payload_folders_.push_back(relative);
                } else {
                    staged_.push_back({relative});
                    stage_content(package, relative, node.content_offset, node.content_size);
                }
            }
        } catch (const PackageFormatError&) {
            throw Fatal{"读取或解析数据文件失败!"};
        }
        return true;
    }

    void show(int percent, const std::string& path) {
        if (callbacks_.show_progress)
            callbacks_.show_progress(percent, path);
    }

    int open_staged(const std::string& relative, const std::string& failure) {
        const fs::path path = staging_ + relative;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            throw Fatal{failure};
        return fd;
    }

    void stage_content(PackageFile& package, const std::string& relative, std::uint64_t offset,
                       std::uint64_t size) {
        Descriptor out(open_staged(relative, create_failed(dir_ + relative)));
        const bool written = stream_bytes(package.descriptor(), offset, size, out.get());
        if (!out.close() || !written)
            throw Fatal{write_failed(dir_ + relative)};
    }

    void stage_from_source(const std::string& relative, const std::string& failure) {
        Descriptor in(::open((request_.source_folder / relative).c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        if (in.get() < 0 || fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
            throw Fatal{failure};
        Descriptor out(open_staged(relative, failure));
        const bool copied =
            stream_bytes(in.get(), 0, static_cast<std::uint64_t>(info.st_size), out.get());
        if (!out.close() || !copied)
            throw Fatal{failure};
    }

    void move_into_place() {
        std::error_code ignored;
        for (const std::string& folder : payload_folders_)
            fs::create_directories(dir_ + folder, ignored);
        std::set<std::string> moved;
        std::vector<std::string> order;
        for (const StagedFile& file : staged_)
            order.push_back(file.relative);
        if (installs_uninstaller(header_))
            order.push_back("uninstall.exe");
        for (const std::string& relative : order) {
            if (!moved.insert(relative).second)
                continue;
            const fs::path target = dir_ + relative;
            fs::create_directories(target.parent_path(), ignored);
            if (std::rename((staging_ + relative).c_str(), target.c_str()) != 0)
                throw Fatal{create_failed(dir_ + relative)};
        }
    }

    // Removes what this run made: the staging folder and, deepest first, the empty folders.
    void discard() {
        std::error_code ignored;
        if (!staging_.empty())
            fs::remove_all(staging_, ignored);
        for (const std::string& folder : created_folders_)
            rmdir(folder.c_str());
    }

    void finish() {
        std::vector<platform::ProfileValue> ini;
        for (const Control& control : controls_)
            if (platform::setup_library().regocx(control.path, control.info) != 0)
                ini.push_back({"ocx", std::to_string(control.index),
                               control.info.substr(0, control.info.find('#'))});
        std::vector<std::string> installed;
        for (const StagedFile& file : staged_)
            installed.push_back(dir_ + file.relative);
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
                                   created_folders_};
        // A fresh account may have no menu folder yet.
        std::error_code no_menu;
        fs::create_directories(request_.programs_folder, no_menu);
        perform_finishing_actions(plan_finishing_actions(input), ini);
        // The earlier list is replaced only now, whole.
        const std::string staged_ini = staging_ + "uninstall.ini";
        platform::write_profile_strings(staged_ini, ini);
        std::rename(staged_ini.c_str(), (dir_ + "uninstall.ini").c_str());
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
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
    std::string staging_;
    std::string main_program_;
    std::vector<std::string> created_folders_;
    std::vector<StagedFile> staged_;
    std::vector<std::string> payload_folders_;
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
