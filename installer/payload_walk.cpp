/*
 * Walks the payload after the header, checking each record as it is read: first a flat list of
 * files, then a tree of nodes whose parents must be earlier folders. Every count, text length and
 * content size is checked against the bytes left before anything is read or skipped, and any
 * breach throws PackageFormatError. Names must be safe relative paths, get '/' separators and may
 * have no part starting with kStagingPrefix; contents are skipped, only their offset and size
 * kept.
 */
#include "installer/payload_walk.h"

#include "installer/staging_folder.h"
#include "platform/gbk.h"

#include <algorithm>

namespace installer {
namespace {

// Smallest records: a file is four int32 fields with empty texts, a node two int32 and a name.
constexpr std::uint64_t kSmallestFile = 16;
constexpr std::uint64_t kSmallestNode = 12;

std::string gbk_until_zero(std::string bytes) {
    const auto zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return platform::gbk_to_utf8(bytes);
}

void require(bool condition, const char* what) {
    if (!condition)
        throw PackageFormatError(what);
}

bool is_control_character(char c) {
    // The cast lets bytes above 0x7F, negative as signed char, pass, so multi-byte GBK text is
    // allowed.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Texts that end up in records, paths and entries hold no control character: a line break
// there would write records of its own.
void require_plain_text(std::string_view text, const char* what) {
    require(std::none_of(text.begin(), text.end(), is_control_character), what);
}

// A name of the staging folders' kind could plant a journal that a later installation acts on.
bool takes_a_staging_name(const std::string& native) {
    // Looks at every '/'-separated part, the first and last included; e.g. for "a/b" it compares
    // at 0 and at 2.
    for (std::size_t start = 0; start <= native.size();) {
        const std::size_t end = std::min(native.find('/', start), native.size());
        if (native.compare(start, sizeof kStagingPrefix - 1, kStagingPrefix) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string checked_name(std::string name) {
    require(is_safe_relative_path(name), "payload name leaves its folder");
    // Staging names are looked for after conversion, so a '\' separator cannot hide one.
    std::string native = to_native_separators(std::move(name));
    require(!takes_a_staging_name(native), "payload name of a staging folder");
    return native;
}

} // namespace

bool is_safe_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.front() == '/')
        return false;
    if (std::any_of(path.begin(), path.end(), is_control_character))
        return false;
    if (path.find(':') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Parts split on either separator; an empty part, as in "a//b" or "a/", is refused like "."
    // and "..".
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string to_native_separators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

PayloadWalker::PayloadWalker(PackageFile& file, std::uint64_t payload_offset) : file_(file) {
    file_.seek(payload_offset);
}

std::int32_t PayloadWalker::read_int() {
    unsigned char b[4];
    // Unlike the header reader, a payload that ends early is an error, not a run of zeros.
    require(file_.read_exact(b, 4), "payload ends inside a number");
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                                     std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
}

std::string PayloadWalker::read_counted(std::int32_t count) {
    if (count <= 0)
        return {};
    // Checked against the bytes left, so a huge length never allocates.
    require(static_cast<std::uint64_t>(count) <= file_.remaining(), "payload ends inside a text");
    return file_.read_block(static_cast<std::uint64_t>(count));
}

std::uint32_t PayloadWalker::read_count(std::uint64_t smallest_record) {
    // A package may end right after its header or its part A: nothing more to install.
    if (file_.remaining() == 0)
        return 0;
    const std::int32_t count = read_int();
    if (count <= 0)
        return 0;
    // Each record needs at least smallest_record bytes: 100 bytes left at 16 per file allow 6 at
    // most; dividing avoids overflowing a product.
    require(static_cast<std::uint64_t>(count) <= file_.remaining() / smallest_record,
            "payload count beyond the file");
    return static_cast<std::uint32_t>(count);
}

std::uint32_t PayloadWalker::read_file_count() {
    return read_count(kSmallestFile);
}

PayloadFile PayloadWalker::next_file() {
    PayloadFile record;
    record.kind = read_int();
    // Order: kind, name length and name, info length and info, content size; the content is
    // skipped and only its offset kept.
    record.name = checked_name(gbk_until_zero(read_counted(read_int())));
    record.info_length = read_int();
    record.info = gbk_until_zero(read_counted(record.info_length));
    require_plain_text(record.info, "control character in a registration text");
    record.content_size = read_int();
    record.content_offset = file_.position();
    if (record.content_size > 0) {
        require(static_cast<std::uint64_t>(record.content_size) <= file_.remaining(),
                "payload ends inside a file");
        file_.skip(static_cast<std::uint64_t>(record.content_size));
    }
    return record;
}

std::uint32_t PayloadWalker::read_node_count() {
    // Node tables grow by one entry per node read; the count alone allocates nothing.
    return read_count(kSmallestNode);
}

PayloadTreeNode PayloadWalker::next_node() {
    PayloadTreeNode node;
    // A negative parent counts as 0, the top level.
    node.parent_index = std::max(read_int(), 0);
    node.is_file = read_int() != 0;
    node.name = checked_name(gbk_until_zero(read_counted(read_int())));
    // Parents are 1-based indexes into the nodes read so far and must be folders: the third node
    // may name 1 or 2, never itself or a later node.
    require(node.parent_index == 0 ||
                (static_cast<std::size_t>(node.parent_index) <= node_is_folder_.size() &&
                 node_is_folder_[static_cast<std::size_t>(node.parent_index) - 1]),
            "node parent is no earlier folder");
    if (node.is_file) {
        const std::int32_t size = read_int();
        node.content_size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        node.content_offset = file_.position();
        require(node.content_size <= file_.remaining(), "payload ends inside a file");
        file_.skip(node.content_size);
    }
    // Recorded only after every check passed, so a throwing node leaves the tables untouched.
    node_names_.push_back(node.name);
    node_parents_.push_back(node.parent_index);
    node_is_folder_.push_back(!node.is_file);
    return node;
}

// Prepends each ancestor's name: c under b under a gives "a/b/c".
std::string PayloadWalker::node_path(const PayloadTreeNode& node) const {
    std::string path = node.name;
    // Parents always name earlier nodes, so this walk ends.
    for (std::int32_t q = node.parent_index; q > 0;
         q = node_parents_[static_cast<std::size_t>(q) - 1])
        path = node_names_[static_cast<std::size_t>(q) - 1] + "/" + path;
    return path;
}

void check_package_paths(const PackageHeader& header) {
    require_plain_text(header.package_title, "control character in the title");
    require_plain_text(header.default_directory, "control character in the folder");
    for (const ShortcutEntry& entry : header.shortcuts) {
        // Shortcut names, and kind-0 targets, must be safe relative paths; other targets need only
        // be free of control characters.
        require(is_safe_relative_path(entry.name), "shortcut name leaves its folder");
        require_plain_text(entry.target, "control character in a shortcut target");
        if (entry.kind == 0)
            require(is_safe_relative_path(entry.target), "shortcut folder leaves its folder");
    }
    const bool title_makes_paths = header.desktop_shortcut || header.start_menu_shortcuts ||
                                   header.main_shortcut || header.uninstall_support;
    // Only when one of these four options is set must the title be a safe relative path too.
    if (title_makes_paths)
        require(is_safe_relative_path(header.package_title), "title leaves its folder");
}

std::optional<std::string> check_payload(PackageFile& file, const PackageHeader& header) {
    PayloadWalker walker(file, header.payload_offset);
    std::optional<std::string> unrecordable;
    // Keeps only the first path that platform::gbk_holds refuses; node paths are checked whole,
    // joined with '/'.
    const auto look_at = [&unrecordable](const std::string& path) {
        if (!unrecordable && !platform::gbk_holds(path))
            unrecordable = path;
    };
    // Files come before nodes, in the payload's order; each loop reads its own count first.
    for (std::uint32_t i = walker.read_file_count(); i > 0; --i)
        look_at(walker.next_file().name);
    for (std::uint32_t j = walker.read_node_count(); j > 0; --j)
        look_at(walker.node_path(walker.next_node()));
    return unrecordable;
}

} // namespace installer
