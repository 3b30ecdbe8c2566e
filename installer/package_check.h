#pragma once

#include "installer/package_header.h"

#include <filesystem>
#include <optional>
#include <string>

// What the start-up learns of a package before the wizard shows.

namespace installer {

enum class PackageProblem { kNone, kCannotOpen, kBadFormat };

struct CheckedPackage {
    PackageProblem problem = PackageProblem::kNone;
    PackageHeader header;
    // The first payload path that the uninstall list cannot hold (check_payload).
    std::optional<std::string> unrecordable_name;
};

// Opens the package, reads its header and walks its whole payload; any malformed or unsafe
// part makes it kBadFormat.
CheckedPackage check_package(const std::filesystem::path& path, SkinCallback on_skin = nullptr);
CheckedPackage check_package(PackageFile& file, SkinCallback on_skin = nullptr);

} // namespace installer
