/*
 * Builds an in-process Excel-like object tree over the workbook model. The application owns one
 * Workbooks collection. Each Add or Open there creates a `Document`, which the Workbook, Sheets,
 * Worksheet and Range objects made from it share through `shared_ptr`. Those objects keep a sheet
 * index and cell addresses rather than references, so they see later changes to the document.
 * Closing clears the document's `open` flag; after that, Workbook calls and Range reads and writes
 * throw, while Sheets and Worksheet do not check the flag. Member names match through `same_name`,
 * and unmatched names go to `unknown_member`.
 */
#include "platform/automation/excel_objects.h"

#include "platform/automation/error.h"
#include "platform/workbook/workbook_file.h"

#include <filesystem>

namespace automation {
namespace {

using workbook::CellFormat;

struct Document {
    workbook::Workbook book;
    std::filesystem::path file; // empty for a new workbook
    bool open = true;
};
using DocumentRef = std::shared_ptr<Document>;

struct CellAddress {
    int row;
    int column;
};

// "A1" to {0, 0}; "IV65536" is the last cell of a sheet.
CellAddress parse_address(const std::string& text) {
    std::size_t i = 0;
    int column = 0, row = 0;
    for (; i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); ++i)
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    const std::size_t letters = i;
    // Reading digits stops once the row exceeds `kMaxRows`; any digits left unread then fail the
    // `i != text.size()` check below.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
           row <= workbook::kMaxRows;
         ++i)
        row = row * 10 + (text[i] - '0');
    // The checks reject, in turn: no letters, trailing characters, no digits, row 0 or too large,
    // and too many columns.
    if (letters == 0 || i != text.size() || i == letters || row < 1 || row > workbook::kMaxRows ||
        column > workbook::kMaxColumns)
        throw Error("Method 'Range' of object '_Worksheet' failed: " + text);
    return {row - 1, column - 1};
}

class RangeObject : public Object {
public:
    RangeObject(DocumentRef doc, std::size_t sheet, CellAddress first, CellAddress last)
        : doc_(std::move(doc)), sheet_(sheet), first_(first), last_(last) {}

    Variant call(std::string_view member, Arguments&) override {
        // Reads look only at the range's first cell; `sheet()` throws once the document is closed.
        const workbook::Cell& cell = sheet().at(first_.row, first_.column);
        if (same_name(member, "NumberFormatLocal") || same_name(member, "NumberFormat"))
            return cell.format == CellFormat::kText ? "@" : "G/通用格式";
        if (same_name(member, "Value")) {
            if (const auto* t = std::get_if<std::string>(&cell.value))
                return *t;
            if (const auto* n = std::get_if<double>(&cell.value))
                return *n;
            if (const auto* b = std::get_if<bool>(&cell.value))
                return *b;
            // A cell holding none of text, number or logic reads as an empty variant.
            return {};
        }
        unknown_member(member);
    }

    void put(std::string_view member, const Arguments&, const Variant& value) override {
        if (same_name(member, "NumberFormatLocal") || same_name(member, "NumberFormat")) {
            // Only "@" selects text; any other format string sets general.
            const CellFormat format =
                value.to_text() == "@" ? CellFormat::kText : CellFormat::kGeneral;
            each([&](workbook::Cell& c) { c.format = format; });
        } else if (same_name(member, "Value")) {
            // Every cell in the rectangle is written. The date format is set after the conversion,
            // so `cell_value` still sees the cell's previous format.
            each([&](workbook::Cell& c) {
                c.value = cell_value(value, c.format);
                if (value.kind() == VariantKind::kDate)
                    c.format = CellFormat::kDate;
            });
        } else {
            unknown_member(member);
        }
    }

private:
    workbook::Sheet& sheet() {
        // Checked on each access, so a Range kept after Close or pointing past the sheets throws
        // instead of touching the data.
        if (!doc_->open || sheet_ >= doc_->book.sheets.size())
            throw Error("Object is no longer valid");
        return doc_->book.sheets[sheet_];
    }
    template <typename F> void each(F&& f) {
        workbook::Sheet& s = sheet();
        // Using min and max lets reversed corners, such as Range("C3", "A1"), cover the same cells
        // as Range("A1", "C3").
        for (int r = std::min(first_.row, last_.row); r <= std::max(first_.row, last_.row); ++r)
            for (int c = std::min(first_.column, last_.column);
                 c <= std::max(first_.column, last_.column); ++c)
                f(s.cell(r, c));
    }
    // A text cell keeps texts as written; other cells take numbers as numbers.
    static workbook::CellValue cell_value(const Variant& v, CellFormat format) {
        if (v.is_empty() || v.is_null())
            return std::monostate{};
        if (v.kind() == VariantKind::kLogic)
            return v.to_logic();
        if (v.kind() == VariantKind::kDate)
            return v.to_real(); // a date serial number
        if (v.is_number() && format != CellFormat::kText)
            return v.to_real();
        return v.to_text();
    }

    DocumentRef doc_;
    std::size_t sheet_;
    CellAddress first_, last_;
};

class WorksheetObject : public Object {
public:
    WorksheetObject(DocumentRef doc, std::size_t sheet) : doc_(std::move(doc)), sheet_(sheet) {}

    Variant call(std::string_view member, Arguments& args) override {
        if (same_name(member, "Activate"))
            return {};
        if (same_name(member, "Name"))
            return doc_->book.sheets.at(sheet_).name;
        if (same_name(member, "Range")) {
            const CellAddress first = parse_address(argument(args, 0).to_text());
            const CellAddress last =
                argument(args, 1).is_empty() ? first : parse_address(argument(args, 1).to_text());
            return ObjectRef(std::make_shared<RangeObject>(doc_, sheet_, first, last));
        }
        unknown_member(member);
    }

private:
    DocumentRef doc_;
    std::size_t sheet_;
};

class SheetsObject : public Object {
public:
    explicit SheetsObject(DocumentRef doc) : doc_(std::move(doc)) {}

    Variant call(std::string_view member, Arguments& args) override {
        std::vector<workbook::Sheet>& sheets = doc_->book.sheets;
        if (same_name(member, "Count"))
            return static_cast<std::int64_t>(sheets.size());
        if (same_name(member, "Item"))
            return sheet(item_index(argument(args, 0)));
        if (same_name(member, "Add")) {
            // Named after the highest "SheetN" so far, added at the end.
            int highest = 0;
            for (const workbook::Sheet& s : sheets)
                if (s.name.rfind("Sheet", 0) == 0)
                    highest = std::max(highest, std::atoi(s.name.c_str() + 5));
            sheets.push_back({"Sheet" + std::to_string(highest + 1), {}});
            return sheet(sheets.size() - 1);
        }
        unknown_member(member);
    }

private:
    std::size_t item_index(const Variant& key) const {
        const std::vector<workbook::Sheet>& sheets = doc_->book.sheets;
        // A text key finds a sheet by name without regard to case; any other key is a 1-based
        // position.
        if (key.kind() == VariantKind::kText) {
            for (std::size_t i = 0; i < sheets.size(); ++i)
                if (same_name(sheets[i].name, key.to_text()))
                    return i;
        } else {
            const std::int64_t i = key.to_integer();
            if (i >= 1 && i <= static_cast<std::int64_t>(sheets.size()))
                return static_cast<std::size_t>(i - 1);
        }
        throw Error("Subscript out of range");
    }
    ObjectRef sheet(std::size_t index) const {
        return std::make_shared<WorksheetObject>(doc_, index);
    }

    DocumentRef doc_;
};

class WorkbookObject : public Object {
public:
    explicit WorkbookObject(DocumentRef doc) : doc_(std::move(doc)) {}

    Variant call(std::string_view member, Arguments&) override {
        // After Close every member throws, FullName included.
        if (!doc_->open)
            throw Error("Object is no longer valid");
        if (same_name(member, "Activate"))
            return {};
        if (same_name(member, "Sheets") || same_name(member, "Worksheets"))
            return ObjectRef(std::make_shared<SheetsObject>(doc_));
        if (same_name(member, "Save")) {
            // A workbook from Add has an empty path, so Save throws for it.
            if (doc_->file.empty())
                throw Error("The workbook has no file name yet");
            std::string error;
            if (!workbook::save_workbook(doc_->file, doc_->book, error))
                throw Error("Microsoft Excel cannot access the file: " + error);
            return {};
        }
        if (same_name(member, "Close")) {
            // The document stays in the Workbooks list, so Count and Item still include it.
            doc_->open = false;
            return {};
        }
        if (same_name(member, "FullName"))
            return doc_->file.string();
        unknown_member(member);
    }

private:
    DocumentRef doc_;
};

class WorkbooksObject : public Object {
public:
    Variant call(std::string_view member, Arguments& args) override {
        if (same_name(member, "Add"))
            return add(std::make_shared<Document>(Document{workbook::empty_workbook(), {}}));
        if (same_name(member, "Open")) {
            const std::string file = argument(args, 0).to_text();
            std::string error;
            std::optional<workbook::Workbook> book = workbook::load_workbook(file, error);
            if (!book)
                throw Error("Microsoft Excel cannot open the file " + file + ": " + error);
            return add(std::make_shared<Document>(Document{std::move(*book), file}));
        }
        if (same_name(member, "Close")) {
            // Every tracked document is marked closed without saving, and the list is emptied.
            for (const DocumentRef& doc : open_)
                doc->open = false; // without saving, as the programs save first
            open_.clear();
            return {};
        }
        if (same_name(member, "Count"))
            return static_cast<std::int64_t>(open_.size());
        if (same_name(member, "Item")) {
            const std::int64_t i = argument(args, 0).to_integer();
            if (i < 1 || i > static_cast<std::int64_t>(open_.size()))
                throw Error("Subscript out of range");
            // Each call makes a fresh wrapper around the same shared `Document`.
            return ObjectRef(std::make_shared<WorkbookObject>(open_[i - 1]));
        }
        unknown_member(member);
    }

private:
    ObjectRef add(DocumentRef doc) {
        // The collection keeps the document alive for Count and Item; the returned object shares
        // ownership.
        open_.push_back(doc);
        return std::make_shared<WorkbookObject>(std::move(doc));
    }
    std::vector<DocumentRef> open_;
};

class ApplicationObject : public Object {
public:
    Variant call(std::string_view member, Arguments& args) override {
        if (same_name(member, "Visible"))
            return visible_;
        if (same_name(member, "Workbooks"))
            return ObjectRef(workbooks_);
        if (same_name(member, "Quit")) {
            // Quit closes every workbook, unsaved, through the collection's own Close.
            workbooks_->call("Close", args);
            return {};
        }
        if (same_name(member, "Name"))
            return "Microsoft Excel";
        unknown_member(member);
    }

    void put(std::string_view member, const Arguments&, const Variant& value) override {
        // Visible is the only writable property here.
        if (!same_name(member, "Visible"))
            unknown_member(member);
        visible_ = value.to_logic();
    }

private:
    bool visible_ = false;
    std::shared_ptr<WorkbooksObject> workbooks_ = std::make_shared<WorkbooksObject>();
};

} // namespace

ObjectRef make_excel_application() {
    return std::make_shared<ApplicationObject>();
}

} // namespace automation
