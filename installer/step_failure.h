#pragma once

#include "platform/durable_files.h"

#include <string>
#include <vector>

// A step of an installation that could not be taken ends it with the fatal message of the
// file it could not make or write; the installation is then undone.

namespace installer {

struct StepFailure {
    std::string message;
};

inline std::string create_failed(const std::string& path) {
    return "创建文件“" + path + "”失败!";
}
inline std::string write_failed(const std::string& path) {
    return "写出文件“" + path + "”失败!";
}
inline std::string copy_failed(const std::string& path) {
    return "复制文件“" + path + "”失败!";
}

// Throws the failure of a file that could not be put in place, when there is one.
inline void check_file(const std::optional<platform::FileFailure>& failure) {
    if (failure)
        throw StepFailure{failure->not_made ? create_failed(failure->path.string())
                                            : write_failed(failure->path.string())};
}

// What a step asks of the installation's journal before it changes anything, so that all goes
// back should the installation not be whole.
class ChangeNotes {
public:
    virtual ~ChangeNotes() = default;
    // Notes the files before they change, making the folders they need; throws StepFailure
    // when that cannot be done.
    virtual void before_writing(const std::vector<std::string>& files) = 0;
    // Makes the missing folders of the list, each after its parent; false when one cannot be.
    virtual bool make_folders(const std::vector<std::string>& folders) = 0;
};

} // namespace installer
