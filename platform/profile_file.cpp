#include "platform/profile_file.h"

#include "platform/gbk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace platform {
namespace {

using Lines = std::vector<std::string>; // GBK bytes, without line ends

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// GBK-aware: only single-byte ASCII letters fold; a double-byte character compares exactly,
// since its trail byte may look like a letter.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 0x81 && i + 1 < a.size()) {
            if (ca != cb || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (fold(ca) != fold(cb))
            return false;
    }
    return true;
}

std::optional<std::string_view> section_name(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.size() < 2 || text.front() != '[')
        return std::nullopt;
    const auto close = text.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(text.substr(1, close - 1));
}

bool is_key_line(std::string_view line, std::string_view key) {
    const auto equals = line.find('=');
    return equals != std::string_view::npos && same_name(trimmed(line.substr(0, equals)), key);
}

Lines read_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    Lines lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

struct Place {
    std::optional<std::size_t> section; // line of the header
    std::optional<std::size_t> key;     // line of the key in that section
    std::size_t section_end = 0;        // one past the section's last non-empty line
};

Place find_place(const Lines& lines, std::string_view section, std::string_view key) {
    Place place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = section_name(lines[i])) {
            if (place.section)
                break;
            if (same_name(*name, section)) {
                place.section = i;
                place.section_end = i + 1;
            }
            continue;
        }
        if (!place.section)
            continue;
        if (!trimmed(lines[i]).empty())
            place.section_end = i + 1;
        if (!place.key && is_key_line(lines[i], key))
            place.key = i;
    }
    return place;
}

bool replace_file(const std::filesystem::path& file, const std::string& bytes) {
    std::string pattern = file.string() + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    struct stat existing {};
    if (stat(file.c_str(), &existing) == 0)
        fchmod(fd, existing.st_mode & 07777);
    else
        fchmod(fd, 0644);
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(pattern.c_str(), file.c_str()) == 0)
        return true;
    std::remove(pattern.c_str());
    return false;
}

} // namespace

namespace {

void apply_profile_value(Lines& lines, std::string_view section, std::string_view key,
                         std::string_view value) {
    const std::string gbk_section = utf8_to_gbk(section);
    const std::string gbk_key = utf8_to_gbk(key);
    const std::string line = gbk_key + "=" + utf8_to_gbk(value);
    const Place place = find_place(lines, gbk_section, gbk_key);
    if (place.key)
        lines[*place.key] = line;
    else if (place.section)
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.section_end), line);
    else {
        lines.push_back("[" + gbk_section + "]");
        lines.push_back(line);
    }
}

bool holds_line_break(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool is_writable_value(std::string_view section, std::string_view key, std::string_view value) {
    return !holds_line_break(section) && !holds_line_break(key) && !holds_line_break(value);
}

bool write_lines(const std::filesystem::path& file, const Lines& lines) {
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\r\n";
    return replace_file(file, bytes);
}

} // namespace

bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value) {
    if (!is_writable_value(section, key, value))
        return false;
    Lines lines = read_lines(file);
    apply_profile_value(lines, section, key, value);
    return write_lines(file, lines);
}

bool write_profile_strings(const std::filesystem::path& file,
                           const std::vector<ProfileValue>& values) {
    for (const ProfileValue& v : values)
        if (!is_writable_value(v.section, v.key, v.value))
            return false;
    Lines lines = read_lines(file);
    for (const ProfileValue& v : values)
        apply_profile_value(lines, v.section, v.key, v.value);
    return write_lines(file, lines);
}

std::string read_profile_string(const std::filesystem::path& file, std::string_view section,
                                std::string_view key, std::string_view fallback) {
    const Lines lines = read_lines(file);
    const Place place = find_place(lines, utf8_to_gbk(section), utf8_to_gbk(key));
    if (!place.key)
        return std::string(fallback);
    const std::string& line = lines[*place.key];
    return gbk_to_utf8(trimmed(std::string_view(line).substr(line.find('=') + 1)));
}

} // namespace platform
