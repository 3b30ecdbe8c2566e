/*
 * Opens a workbook for Jet 4.0 "Excel 8.0" connection strings and answers plain "select ... from
 * [Sheet$]" queries with row sets whose writer puts inserted and updated values back into the
 * sheet's cells. open_workbook_provider loads the file into a shared WorkbookDocument. The
 * provider and every SheetWriter it hands out hold that document, so the workbook stays in memory
 * while any of them lives. Writers only mark it changed. It is saved when the connection closes,
 * when a writer finishes after that, or when the last holder lets it go. Field names come from row
 * 0 when headers are on, else F1, F2, and so on; field types come from the data cells below.
 */
#include "platform/automation/workbook_provider.h"

#include "platform/automation/automation.h"
#include "platform/automation/error.h"
#include "platform/automation/object.h"
#include "platform/workbook/workbook_file.h"

#include <regex>

namespace automation {
namespace {

// The workbook file as the connection and its recordsets share it: rows added are kept here
// and the file is written once they are done, through a temporary file renamed over it.
class WorkbookDocument {
public:
    WorkbookDocument(std::filesystem::path file, workbook::Workbook book)
        : file_(std::move(file)), book_(std::move(book)) {}
    // Throwing from a destructor would end the program, so a failed save is caught here and kept
    // as the last error.
    ~WorkbookDocument() {
        try {
            flush();
        } catch (const Error& e) {
            set_last_error(e.what()); // the last reference went: no caller to tell
        }
    }

    workbook::Workbook& book() { return book_; }
    void changed() { dirty_ = true; }
    // While the connection is open it writes the file when it closes; recordsets that
    // outlive it write when they close.
    bool connection_open() const { return connection_open_; }
    void connection_closed() { connection_open_ = false; }
    void flush() {
        if (!dirty_)
            return;
        // Cleared before the save, so a failed write throws once and a later flush, or the
        // destructor, writes again only after new changes.
        dirty_ = false;
        std::string error;
        if (!workbook::save_workbook(file_, book_, error))
            throw Error("The workbook cannot be written: " + error);
    }

private:
    std::filesystem::path file_;
    workbook::Workbook book_;
    bool dirty_ = false;
    // Starts true; only the provider's close clears it.
    bool connection_open_ = true;
};

using Document = std::shared_ptr<WorkbookDocument>;

// Rows of one sheet: a row set's keys are 0-based sheet rows.
class SheetWriter : public RowWriter {
public:
    SheetWriter(Document doc, std::string sheet, std::vector<int> sheet_columns,
                std::vector<int> types, int next_row)
        : doc_(std::move(doc)), sheet_(std::move(sheet)), sheet_columns_(std::move(sheet_columns)),
          types_(std::move(types)), next_row_(next_row) {}

    // Appends at next_row_ and returns that sheet row as the new row's key. For example, with a
    // header and two data rows, next_row_ starts at 3: the first insert writes row 3, returns 3
    // and leaves next_row_ at 4.
    std::int64_t insert(const std::vector<Variant>& values) override {
        if (next_row_ >= workbook::kMaxRows)
            throw Error("The sheet is full: an Excel 97-2003 sheet holds 65,536 rows");
        // One value per recordset field, in field order; update maps field c to sheet column
        // sheet_columns_[c].
        std::vector<int> all(values.size());
        for (std::size_t c = 0; c < values.size(); ++c)
            all[c] = static_cast<int>(c);
        update(next_row_, all, values);
        return next_row_++;
    }

    void update(std::int64_t key, const std::vector<int>& columns,
                const std::vector<Variant>& values) override {
        workbook::Sheet& sheet = this->sheet();
        for (int c : columns) {
            const Variant& v = values[c];
            // An empty value for a row the sheet does not reach yet writes no cell. In an existing
            // row it stores no value, which clears the cell.
            if (v.is_empty() && key >= sheet.row_count())
                continue;
            workbook::Cell& cell = sheet.cell(static_cast<int>(key), sheet_columns_[c]);
            cell.value = cell_value(v, types_[c]);
            // Only dates set the format, so field_value reads them back as dates; other values
            // keep whatever format the cell had.
            if (v.kind() == VariantKind::kDate)
                cell.format = workbook::CellFormat::kDate;
        }
        doc_->changed();
    }

    void remove(std::int64_t) override {
        throw Error("Deleting data in a linked table is not supported by this ISAM");
    }

    // While the connection is open the save waits for its close.
    void finish() override {
        if (!doc_->connection_open())
            doc_->flush();
    }
    // The count is not looked at: any room left for one more row says yes.
    bool can_add(std::size_t) const override { return next_row_ < workbook::kMaxRows; }

private:
    // Looked up by name on every write, so a writer whose sheet has left the book throws instead
    // of writing.
    workbook::Sheet& sheet() {
        workbook::Sheet* s = doc_->book().find_sheet(sheet_);
        if (s == nullptr)
            throw Error("The sheet " + sheet_ + " is gone");
        return *s;
    }
    // The field type fixed at select time decides: Double and Date fields store numbers through
    // to_real, and so does any date value. Logic values stay booleans; all else is stored as text.
    static workbook::CellValue cell_value(const Variant& v, int type) {
        if (v.is_empty() || v.is_null())
            return std::monostate{};
        if (type == kFieldDouble || type == kFieldDate || v.kind() == VariantKind::kDate)
            return v.to_real(); // dates as serial numbers
        if (v.kind() == VariantKind::kLogic)
            return v.to_logic();
        return v.to_text();
    }

    Document doc_;
    std::string sheet_;
    std::vector<int> sheet_columns_;
    std::vector<int> types_;
    int next_row_;
};

// A number becomes a Date only when its cell has the date format. Cells with no value read as
// Null.
Variant field_value(const workbook::Cell& cell) {
    if (const auto* text = std::get_if<std::string>(&cell.value))
        return *text;
    if (const auto* number = std::get_if<double>(&cell.value))
        return cell.format == workbook::CellFormat::kDate ? Variant(Date{*number})
                                                          : Variant(*number);
    if (const auto* logic = std::get_if<bool>(&cell.value))
        return *logic;
    return Null{};
}

struct SheetSelect {
    std::string sheet;
    std::vector<std::string> columns; // empty: all
};

// Trims spaces only (not tabs), then strips one enclosing pair of [] or backquotes: " [Sales$] "
// gives "Sales$".
std::string without_brackets(std::string name) {
    const auto blank = [](char c) { return c == ' '; };
    while (!name.empty() && blank(name.front()))
        name.erase(name.begin());
    while (!name.empty() && blank(name.back()))
        name.pop_back();
    if (name.size() >= 2 && ((name.front() == '[' && name.back() == ']') ||
                             (name.front() == '`' && name.back() == '`')))
        name = name.substr(1, name.size() - 2);
    return name;
}

// The whole string must match, case-insensitively. The field list runs lazily up to " from ", and
// the table is bracketed, backquoted or a run without spaces or ";". For example "SELECT [Name],
// Age FROM [People$]" gives sheet "People" and fields {"Name", "Age"}.
SheetSelect parse_select(const std::string& sql) {
    static const std::regex form(
        R"(^\s*select\s+(.+?)\s+from\s+(\[[^\]]+\]|`[^`]+`|[^\s;]+)\s*;?\s*$)", std::regex::icase);
    std::smatch m;
    if (!std::regex_match(sql, m, form))
        throw Error("The workbook provider reads sheets only (select ... from [Name$])");
    std::string table = without_brackets(m[2].str());
    // Only names ending in "$" are sheets; the "$" is dropped from the sheet name.
    if (table.empty() || table.back() != '$')
        throw Error("The Microsoft Jet database engine could not find the object '" + table + "'");
    SheetSelect select{table.substr(0, table.size() - 1), {}};
    const std::string list = m[1].str();
    // "*" is kept as an empty field list, meaning every column.
    if (without_brackets(list) != "*") {
        std::size_t at = 0;
        // Running while at <= size takes the item after the last comma too. "a,b" gives "a" (at
        // 0), then "b" (at 2), then stops at 4; a trailing comma adds an empty name.
        while (at <= list.size()) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            select.columns.push_back(without_brackets(list.substr(at, comma - at)));
            at = comma + 1;
        }
    }
    return select;
}

class WorkbookProvider : public Provider {
public:
    WorkbookProvider(Document doc, bool header) : doc_(std::move(doc)), header_(header) {}

    std::string name() const override { return "Microsoft.Jet.OLEDB.4.0"; }
    std::string version() const override { return "4.0"; }

    RowSet run(const std::string& sql, std::int64_t& affected) override {
        require_open();
        // Only selects are run, so nothing is ever counted as affected.
        affected = 0;
        const SheetSelect select = parse_select(sql);
        workbook::Sheet* sheet = doc_->book().find_sheet(select.sheet);
        if (sheet == nullptr)
            throw Error("The Microsoft Jet database engine could not find the object '" +
                        select.sheet + "$'");
        return rows_of(*sheet, select);
    }

    RowSet tables() override {
        require_open();
        std::vector<std::pair<std::string, std::string>> names;
        // Each sheet is listed under its name plus "$", the form run expects back.
        for (const workbook::Sheet& sheet : doc_->book().sheets)
            names.emplace_back(sheet.name + "$", "TABLE");
        return table_schema(names);
    }

    // no_transactions is [[noreturn]], so this needs no return value.
    int begin_transaction() override { no_transactions(); }
    void commit_transaction() override { no_transactions(); }
    void rollback_transaction() override { no_transactions(); }

    // Calling it again does nothing. The document learns of the close before the save, so writers
    // that finish later save for themselves. If the save throws, doc_ is kept and the provider
    // stays open.
    void close() override {
        if (!doc_)
            return;
        doc_->connection_closed();
        doc_->flush();
        doc_.reset();
    }

private:
    [[noreturn]] static void no_transactions() {
        throw Error("The workbook provider does not support transactions");
    }
    void require_open() const {
        if (!doc_)
            throw Error("Operation is not allowed when the object is closed");
    }

    RowSet rows_of(const workbook::Sheet& sheet, const SheetSelect& select) {
        // With headers off, row 0 is data too.
        const int first_data = header_ ? 1 : 0;
        // At least one column, so an empty sheet still gives one field, F1.
        const int width = std::max(1, sheet.column_count());
        std::vector<std::string> names;
        for (int c = 0; c < width; ++c) {
            const workbook::Cell& title = sheet.at(0, c);
            const std::string* text = std::get_if<std::string>(&title.value);
            // A header cell that is not text, or is empty, keeps the generated name: headers
            // "Name" and "" give "Name", "F2".
            names.push_back(
                header_ && text != nullptr && !text->empty() ? *text : "F" + std::to_string(c + 1));
        }
        std::vector<int> picked;
        if (select.columns.empty()) {
            for (int c = 0; c < width; ++c)
                picked.push_back(c);
        }
        // Matched with same_name; the first equal header wins, and a field asked for twice is
        // picked twice.
        for (const std::string& wanted : select.columns) {
            const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                return same_name(n, wanted);
            });
            if (found == names.end())
                throw Error("No value given for the field " + wanted);
            picked.push_back(static_cast<int>(found - names.begin()));
        }
        RowSet set;
        std::vector<int> types;
        for (int c : picked) {
            const int type = column_type(sheet, c, first_data);
            types.push_back(type);
            // Defined size 8 for Double fields, 255 for all others.
            set.columns.push_back({names[c], type, type == kFieldDouble ? 8L : 255L});
        }
        for (int r = first_data; r < sheet.row_count(); ++r) {
            std::vector<Variant> row;
            for (int c : picked)
                row.push_back(field_value(sheet.at(r, c)));
            set.rows.push_back(std::move(row));
            // The keys are the sheet rows themselves, the keys SheetWriter::update takes.
            set.keys.push_back(r);
        }
        // Appending starts below the last row, never above first_data. With headers on, an empty
        // sheet gets its first insert at row 1, under row 0.
        set.writer = std::make_unique<SheetWriter>(doc_, sheet.name, picked, types,
                                                   std::max(first_data, sheet.row_count()));
        return set;
    }

    // Text unless every data cell of the column holds a number; dates when all are dates.
    static int column_type(const workbook::Sheet& sheet, int column, int first_data) {
        bool any = false, all_dates = true;
        for (int r = first_data; r < sheet.row_count(); ++r) {
            const workbook::Cell& cell = sheet.at(r, column);
            if (cell.empty())
                continue;
            // One text or boolean cell makes the whole column text; empty cells are skipped. For
            // example, 5 plus a date-formatted number gives Double, and an all-empty column gives
            // text.
            if (!std::holds_alternative<double>(cell.value))
                return kFieldVarWChar;
            any = true;
            all_dates = all_dates && cell.format == workbook::CellFormat::kDate;
        }
        return !any ? kFieldVarWChar : all_dates ? kFieldDate : kFieldDouble;
    }

    Document doc_;
    bool header_;
};

// The ";"-separated items of the extended properties ("Excel 8.0;HDR=Yes").
bool names_excel_8(const std::string& properties, bool& header) {
    // True when any item is "Excel 8.0". Only "HDR=No" changes header, so a missing HDR keeps it
    // on; an item such as "HDR = No" does not match.
    bool excel = false;
    std::size_t at = 0;
    while (at <= properties.size()) {
        const std::size_t end = std::min(properties.find(';', at), properties.size());
        const std::string item = without_brackets(properties.substr(at, end - at));
        if (same_name(item, "Excel 8.0"))
            excel = true;
        if (same_name(item, "HDR=No"))
            header = false;
        at = end + 1;
    }
    return excel;
}

} // namespace

// Null when the provider is not Jet 4.0 or the extended properties lack "Excel 8.0". A file that
// then fails to load throws instead.
std::unique_ptr<Provider> open_workbook_provider(const std::string& connection_string) {
    const ConnectionString parsed(connection_string);
    bool header = true;
    if (!same_name(parsed.value_or_empty("Provider"), "Microsoft.Jet.OLEDB.4.0") ||
        !names_excel_8(parsed.value_or_empty("Extended Properties"), header))
        return nullptr;
    const std::string file = parsed.value_or_empty("Data Source");
    std::string error;
    std::optional<workbook::Workbook> book = workbook::load_workbook(file, error);
    if (!book)
        throw Error("External table is not in the expected format: " + file + ": " + error);
    return std::make_unique<WorkbookProvider>(
        std::make_shared<WorkbookDocument>(file, std::move(*book)), header);
}

} // namespace automation
