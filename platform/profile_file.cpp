/*
 * Reads and rewrites GBK ini files. Reading scans the lines with find_place for the first section
 * of a name and the first key line in it. Writing checks every value first and reads the whole
 * file, a missing file counting as empty. It then parses the file into a Profile that indexes
 * sections and keys by their ASCII-folded names, applies the values in order and replaces the file
 * with Profile::bytes(). Names and values are converted between UTF-8 and GBK at these edges, so
 * all matching happens on GBK bytes.
 */
#include "platform/profile_file.h"

#include "platform/durable_files.h"
#include "platform/gbk.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

using Lines = std::vector<std::string>; // GBK bytes, without line ends

// Strips only spaces and tabs; a line of nothing else gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// GBK-aware: only single-byte ASCII letters fold; a double-byte character stays exact, since
// its trail byte may look like a letter.
std::string folded(std::string_view name) {
    std::string out(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // A lead byte of 0x81 or more carries its trail byte along unchanged: bytes B0 41 stay as
        // they are, while a lone 41 becomes 61.
        if (c >= 0x81 && i + 1 < out.size())
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c + 32);
    }
    return out;
}

bool same_name(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

// A trimmed line that starts with '[' and holds a ']' names a section: "  [ Main ] x" gives
// "Main", and text after ']' is ignored.
std::optional<std::string_view> section_name(std::string_view line) {
    const std::string_view text = trimmed(line);
    if (text.size() < 2 || text.front() != '[')
        return std::nullopt;
    const auto close = text.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimmed(text.substr(1, close - 1));
}

// Only the text before the first '=' is compared, trimmed and folded, so " KEY = v" matches "key".
bool is_key_line(std::string_view line, std::string_view key) {
    const auto equals = line.find('=');
    return equals != std::string_view::npos && same_name(trimmed(line.substr(0, equals)), key);
}

// Splits on LF and drops one CR before it, so CRLF and LF files read alike; a final line end adds
// no empty line, so "a\r\nb\r\n" gives two lines.
Lines lines_of(const std::string& bytes) {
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

Lines read_lines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return lines_of(std::string{std::istreambuf_iterator<char>(in), {}});
}

struct Place {
    std::optional<std::size_t> section; // line of the header
    std::optional<std::size_t> key;     // line of the key in that section
    std::size_t section_end = 0;        // one past the section's last non-empty line
};

// Stops at the first header after the found section, so only the first section of a name is
// searched, and only the first line of the key in it is kept.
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

// The file's lines by section, with the places that writing a value looks for: the first
// section of a name, in it the first line of a key and the end of its last non-empty line. A
// value so finds its place in constant time, and a batch of values gives the bytes of writing
// each in turn.
class Profile {
public:
    // Lines before any header form the preamble; every later line belongs to the latest header. A
    // repeated section name keeps its first index, so set writes into the first occurrence and the
    // later one stays as it is.
    explicit Profile(const Lines& lines) {
        for (const std::string& line : lines) {
            if (const auto name = section_name(line)) {
                sections_.push_back({line, {}, {}, 0});
                first_section_.emplace(folded(*name), sections_.size() - 1);
            } else if (sections_.empty()) {
                preamble_.push_back(line);
            } else {
                add_body_line(sections_.back(), line);
            }
        }
    }

    // An existing key line is replaced whole, with no spaces around '='; a missing section is
    // appended after everything else, with the key as its only line.
    void set(std::string_view section, std::string_view key, std::string_view value) {
        const std::string gbk_section = utf8_to_gbk(section);
        const std::string gbk_key = utf8_to_gbk(key);
        const std::string line = gbk_key + "=" + utf8_to_gbk(value);
        const auto found = first_section_.find(folded(gbk_section));
        if (found == first_section_.end()) {
            sections_.push_back({"[" + gbk_section + "]", {}, {}, 0});
            first_section_.emplace(folded(gbk_section), sections_.size() - 1);
            add_body_line(sections_.back(), line);
            return;
        }
        Section& s = sections_[found->second];
        if (const auto at = s.first_key.find(folded(gbk_key)); at != s.first_key.end()) {
            s.body[at->second] = line;
            return;
        }
        // Only empty lines follow the place, so no key line moves.
        s.body.insert(s.body.begin() + static_cast<std::ptrdiff_t>(s.filled), line);
        // Example: a body of "a=1", "", "" has filled 1, so "b=2" goes in at 1, ahead of the empty
        // lines, and filled becomes 2.
        s.first_key.emplace(folded(gbk_key), s.filled);
        ++s.filled;
    }

    // Every line ends in CR LF, so an LF file comes back with CR LF and a last line without a line
    // end gains one.
    std::string bytes() const {
        std::string out;
        const auto add = [&out](const std::string& l) { out += l + "\r\n"; };
        for (const std::string& l : preamble_)
            add(l);
        for (const Section& s : sections_) {
            add(s.header);
            for (const std::string& l : s.body)
                add(l);
        }
        return out;
    }

private:
    struct Section {
        std::string header;
        Lines body;
        std::unordered_map<std::string, std::size_t> first_key;
        std::size_t filled; // one past the last non-empty line of the body
    };

    // Any line holding '=' counts as a key line; emplace keeps the first index for a repeated key,
    // as find_place does.
    static void add_body_line(Section& s, const std::string& line) {
        s.body.push_back(line);
        if (!trimmed(line).empty())
            s.filled = s.body.size();
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            s.first_key.emplace(folded(trimmed(std::string_view(line).substr(0, equals))),
                                s.body.size() - 1);
    }

    Lines preamble_;
    std::vector<Section> sections_;
    // Section index by folded name; only the first section of each name is kept.
    std::unordered_map<std::string, std::size_t> first_section_;
};

bool holds_line_break(std::string_view text) {
    // The explicit length 3 keeps the NUL in the set; the literal alone would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool is_writable_value(const ProfileValue& v) {
    return !holds_line_break(v.section) && !holds_line_break(v.key) && !holds_line_break(v.value);
}

} // namespace

bool write_profile_string(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view value) {
    return write_profile_strings(file,
                                 {{std::string(section), std::string(key), std::string(value)}});
}

bool write_profile_strings(const std::filesystem::path& file,
                           const std::vector<ProfileValue>& values) {
    if (!std::all_of(values.begin(), values.end(), is_writable_value))
        return false;
    std::string bytes;
    bool missing = false;
    // A missing file starts from no bytes; any other read failure stops here before anything is
    // written.
    if (!read_file_bytes(file, bytes, missing) && !missing)
        return false;
    // The values are applied in order, so a later value for the same section and key wins.
    Profile profile(lines_of(bytes));
    for (const ProfileValue& v : values)
        profile.set(v.section, v.key, v.value);
    return !replace_file_durably(file, profile.bytes());
}

std::string read_profile_string(const std::filesystem::path& file, std::string_view section,
                                std::string_view key, std::string_view fallback) {
    const Lines lines = read_lines(file);
    const Place place = find_place(lines, utf8_to_gbk(section), utf8_to_gbk(key));
    if (!place.key)
        return std::string(fallback);
    const std::string& line = lines[*place.key];
    // The value is what follows the first '=', trimmed: "k = v " gives "v".
    return gbk_to_utf8(trimmed(std::string_view(line).substr(line.find('=') + 1)));
}

} // namespace platform
