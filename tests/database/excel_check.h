/*
 * Runs read_workbook.pl on a workbook through a shell pipe and parses its tab-separated output
 * into sheets and into cells keyed by sheet and cell reference.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Reads a workbook back with an independent reader (Perl's Spreadsheet::ParseExcel, through
// read_workbook.pl beside this file).

namespace test_support {

struct ParsedCell {
    std::string type;   // "Text", "Numeric", "Date"
    std::string format; // the number format code, "@" for text
    std::string value;
};

struct ParsedWorkbook {
    bool parsed = false;
    std::vector<std::pair<std::string, int>> sheets; // name, rows in use
    std::map<std::string, ParsedCell> cells;         // by "Sheet1!A1"

    const ParsedCell* find(const std::string& at) const {
        const auto found = cells.find(at);
        return found == cells.end() ? nullptr : &found->second;
    }
};

inline ParsedWorkbook parse_excel(const std::filesystem::path& file) {
    // Both paths are wrapped in single quotes and the script's error output is discarded.
    const std::string command =
        "perl '" TEST_SOURCE_DIR "/database/read_workbook.pl' '" + file.string() + "' 2>/dev/null";
    ParsedWorkbook book;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return book;
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // Parsing still goes ahead when the script fails, but parsed stays false unless its exit
    // status is 0.
    book.parsed = pclose(pipe) == 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::size_t at = 0;
        // Splits at every tab; the text after the last tab becomes the final field.
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            parts.push_back(line.substr(at, tab - at));
        parts.push_back(line.substr(at));
        // "sheet", a name and a row count make a sheet; five fields map to cells, so "Sheet1 A1
        // Text @ abc" fills cells["Sheet1!A1"]; any other line is ignored.
        if (parts.size() == 3 && parts[0] == "sheet")
            book.sheets.emplace_back(parts[1], std::stoi(parts[2]));
        else if (parts.size() == 5)
            book.cells[parts[0] + "!" + parts[1]] = {parts[2], parts[3], parts[4]};
    }
    return book;
}

} // namespace test_support
