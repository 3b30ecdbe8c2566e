/*
 * Checks a package before use: reads the header, checks its texts and paths, then walks the whole
 * payload, folding an unopenable file and any PackageFormatError into a PackageProblem.
 */
#include "installer/package_check.h"

#include "installer/payload_walk.h"

namespace installer {

CheckedPackage check_package(const std::filesystem::path& path, SkinCallback on_skin) {
    PackageFile file(path);
    if (!file.is_open())
        return {PackageProblem::kCannotOpen, {}, {}};
    return check_package(file, on_skin);
}

CheckedPackage check_package(PackageFile& file, SkinCallback on_skin) {
    try {
        std::optional<PackageHeader> header = read_package_header(file, on_skin);
        if (!header)
            return {PackageProblem::kBadFormat, {}, {}};
        check_package_paths(*header);
        std::optional<std::string> unrecordable = check_payload(file, *header);
        return {PackageProblem::kNone, std::move(*header), std::move(unrecordable)};
    } catch (const PackageFormatError&) {
        return {PackageProblem::kBadFormat, {}, {}};
    }
}

} // namespace installer
