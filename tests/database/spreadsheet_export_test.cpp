/*
 * Tests exporting the database window's list to a workbook file. Each test stores records, opens
 * the window, queues a save path with the recorded dialogs and clicks the export button. It then
 * parses the written file and checks the recorded message boxes and the paths the desktop host was
 * asked to open. The failure tests withdraw or replace the automation provider and check the
 * reported message and that an older file stays unchanged. MadeList feeds
 * export_list_view_to_excel directly, without a window, so that a very large list can be exported.
 */
#include "database/excel_check.h"
#include "database/spreadsheet_export.h"
#include "platform/automation/automation.h"
#include "platform/automation/error.h"
#include "platform/automation/provider.h"
#include "platform/desktop.h"
#include "window_fixture.h"

#include <QApplication>

#include <array>

namespace database::testing {
namespace {

using test_support::parse_excel;
using test_support::ParsedWorkbook;
using test_support::read_file;
using test_support::write_file;

// The recording desktop host for the lifetime of a test.
class RecordedDesktop {
public:
    // The raw pointer is taken before the unique_ptr is moved into set_desktop_host, because after
    // the move `host` is empty. The host it replaces is kept so that the destructor can put it
    // back.
    RecordedDesktop() {
        auto host = std::make_unique<platform::RecordingDesktopHost>();
        host_ = host.get();
        previous_ = platform::set_desktop_host(std::move(host));
    }
    // Restores the host that was active before, so the recording host never outlives the test that
    // owns this object.
    ~RecordedDesktop() { platform::set_desktop_host(std::move(previous_)); }
    // Lets a test read what was recorded, such as desktop_->opened, as if the object were the host
    // itself.
    platform::RecordingDesktopHost* operator->() { return host_; }

private:
    platform::RecordingDesktopHost* host_;
    std::unique_ptr<platform::DesktopHost> previous_;
};

// Adds a recording desktop host and helpers that open a window on given records and export it.
class SpreadsheetExportTest : public WindowFixture {
protected:
    // EXPECT_NE is used rather than ASSERT_NE because gtest's ASSERT macros only work in functions
    // returning void. A null window is therefore reported, but it is still returned to the caller.
    DatabaseWindow* window_with(const std::vector<std::map<int, FieldValue>>& records) {
        store(records);
        DatabaseWindow* window = open_window();
        EXPECT_NE(window, nullptr);
        return window;
    }
    // The path is queued before the click because the dialogs answer the export's save request
    // from save_paths. Queuing std::nullopt instead makes the request count as cancelled.
    void export_to(DatabaseWindow& window, const std::string& path) {
        dialogs_->save_paths.push_back(path);
        window.controls().export_button->click();
    }
    // A member, so the recording host is installed before every test body and removed after it.
    RecordedDesktop desktop_;
};

// One letter for each of the list's 13 columns, A to M; the title-row test also checks that N1
// holds nothing.
const std::array<const char*, 13> kColumnLetters{"A", "B", "C", "D", "E", "F", "G",
                                                 "H", "I", "J", "K", "L", "M"};

TEST_F(SpreadsheetExportTest, AnEmptyListGivesTheTextFormattedTitleRowOnly) {
    DatabaseWindow* window = window_with({});
    const auto file = scratch_ / "报表.xls";
    // The chosen name has no extension, and the export writes "报表.xls", which `file` above
    // expects.
    export_to(*window, (scratch_ / "报表").string()); // the dialog's name without extension
    ASSERT_EQ(dialogs_->file_requests.size(), 1u);
    EXPECT_EQ(dialogs_->file_requests[0].title, "保存为EXCEL文件");
    EXPECT_EQ(dialogs_->file_requests[0].filter, "XLS|*.xls");
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_EQ(desktop_->opened, std::vector<std::string>{file.string()});
    // The export switches to a wait cursor; with no override cursor left afterwards, it was
    // restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is restored";

    const ParsedWorkbook book = parse_excel(file);
    ASSERT_TRUE(book.parsed);
    ASSERT_EQ(book.sheets.size(), 3u);
    // Sheet1 reports one used row, which is the title row alone for an empty list.
    EXPECT_EQ(book.sheets[0], (std::pair<std::string, int>("Sheet1", 1)));
    for (std::size_t c = 0; c < kColumnLetters.size(); ++c) {
        const test_support::ParsedCell* title =
            book.find(std::string("Sheet1!") + kColumnLetters[c] + "1");
        ASSERT_NE(title, nullptr) << c;
        EXPECT_EQ(title->format, "@") << c;
        EXPECT_EQ(title->type, "Text") << c;
        EXPECT_EQ(title->value,
                  window->controls().list->column_title(static_cast<int>(c)).toStdString());
    }
    // Titles keep the leading spaces the list shows, so they are compared exactly as shown.
    EXPECT_EQ(book.find("Sheet1!B1")->value, "   条码号码");
    EXPECT_EQ(book.find("Sheet1!E1")->value, "  产品名称");
    EXPECT_EQ(book.find("Sheet1!N1"), nullptr);
    // No "~$" working file may stay beside the chosen one after a successful export.
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "~$报表.xls"));
}

TEST_F(SpreadsheetExportTest, RowsFollowInListOrderAsTextsAndReplaceAnOlderFile) {
    DatabaseWindow* window = window_with({
        {{1, std::string("P1")}, {2, std::string("6901234567892")}, {5, std::string("可乐")}},
        {{1, std::string("P2")},
         {2, std::string("12345670")},
         {5, std::string("雪碧 'x'")},
         {10, std::string("1.25")},
         {14, false}},
        {{1, std::string("0042")}, {2, std::string("042100005264")}, {12, std::string("备注;三")}},
    });
    const auto file = scratch_ / "a.xls";
    // An older file already sits at the chosen path, so the export has to replace it.
    write_file(file, "an older file");
    export_to(*window, file.string());
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_EQ(desktop_->opened.size(), 1u);

    const ParsedWorkbook book = parse_excel(file);
    ASSERT_TRUE(book.parsed);
    EXPECT_EQ(book.sheets[0].second, 4);
    for (int row = 0; row < 3; ++row) {
        for (std::size_t c = 0; c < kColumnLetters.size(); ++c) {
            const std::string at =
                std::string("Sheet1!") + kColumnLetters[c] + std::to_string(row + 2);
            const std::string shown = cell(*window, row, static_cast<int>(c));
            const test_support::ParsedCell* parsed = book.find(at);
            // Shown texts are taken from the list, so a row's cells follow the list order rather
            // than the storage order.
            if (shown.empty())
                continue; // Jet stores no cell for an empty text
            ASSERT_NE(parsed, nullptr) << at;
            EXPECT_EQ(parsed->type, "Text") << at;
            EXPECT_EQ(parsed->value, shown) << at;
        }
    }
    // "0042" keeps its leading zeros and "$1.25" keeps the list's shown form, so cells hold the
    // list's texts rather than numbers.
    EXPECT_EQ(book.find("Sheet1!A4")->value, "0042");
    EXPECT_EQ(book.find("Sheet1!B2")->value, "6901234567892");
    EXPECT_EQ(book.find("Sheet1!E3")->value, "雪碧 'x'");
    EXPECT_EQ(book.find("Sheet1!J3")->value, "$1.25");
    EXPECT_EQ(book.find("Sheet1!L4")->value, "备注;三");
    // Three records fill rows 2 to 4 under the title row, so row 5 is empty.
    EXPECT_EQ(book.find("Sheet1!A5"), nullptr);
}

TEST_F(SpreadsheetExportTest, CancellingTheDialogDoesNothing) {
    DatabaseWindow* window = window_with({{{2, std::string("6901234567892")}}});
    dialogs_->save_paths.push_back(std::nullopt);
    window->controls().export_button->click();
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(desktop_->opened.empty());
    // Searches the whole scratch folder, so no .xls file may appear anywhere, not only at a chosen
    // path.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path()))
        EXPECT_NE(entry.path().extension(), ".xls") << entry.path();
}

TEST_F(SpreadsheetExportTest, WithoutExcelNothingIsWrittenOrOpened) {
    DatabaseWindow* window = window_with({{{2, std::string("6901234567892")}}});
    // Makes the named automation class unavailable while this object lives, so the export finds no
    // program to write with.
    const automation::ScopedWithdrawal no_excel("Excel.Application");
    const auto file = scratch_ / "a.xls";
    write_file(file, "an older file");
    export_to(*window, file.string());
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "您的计算机上没有EXCEL程序");
    EXPECT_EQ(dialogs_->boxes[0].caption, "信息：");
    // Style 0 is the information box; the failure boxes in the tests below use style 16.
    EXPECT_EQ(dialogs_->boxes[0].style, 0);
    EXPECT_TRUE(desktop_->opened.empty());
    EXPECT_EQ(read_file(file), "an older file");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A provider that takes the workbook strings and fails on the first added row.
class FailingProvider : public automation::Provider {
public:
    std::string name() const override { return "failing"; }
    std::string version() const override { return "0"; }
    automation::RowSet run(const std::string&, std::int64_t&) override {
        throw automation::Error("the disk is full");
    }
    automation::RowSet tables() override { return {}; }
    int begin_transaction() override { return 1; }
    void commit_transaction() override {}
    void rollback_transaction() override {}
    void close() override {}
};

TEST_F(SpreadsheetExportTest, AFailingProviderIsReportedAndTheOlderFileStays) {
    DatabaseWindow* window = window_with({{{2, std::string("6901234567892")}}});
    // The factory gives the failing provider only for connection texts containing "Excel 8.0"; any
    // other text gets nullptr.
    const automation::ScopedProvider failing([](const std::string& text) {
        return text.find("Excel 8.0") != std::string::npos ? std::make_unique<FailingProvider>()
                                                           : nullptr;
    });
    const auto file = scratch_ / "a.xls";
    write_file(file, "an older file");
    export_to(*window, file.string());
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    // The export's message names the stage that failed, then a newline, then the provider's error
    // text unchanged.
    EXPECT_EQ(dialogs_->boxes[0].text, "导出报表失败：无法写入数据行。\nthe disk is full");
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_TRUE(desktop_->opened.empty());
    EXPECT_EQ(read_file(file), "an older file");
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "~$a.xls"));
}

// Here the factory throws for the workbook connection, so the failure comes before any row is
// written and no file is created.
TEST_F(SpreadsheetExportTest, AMissingProviderIsReported) {
    DatabaseWindow* window = window_with({});
    const automation::ScopedProvider unavailable(
        [](const std::string& text) -> std::unique_ptr<automation::Provider> {
            if (text.find("Excel 8.0") != std::string::npos)
                throw automation::Error(
                    "The provider is not available on this system: Microsoft.Jet.OLEDB.4.0");
            return nullptr;
        });
    export_to(*window, (scratch_ / "a.xls").string());
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text,
              "导出报表失败：无法打开工作簿的数据连接。\n"
              "The provider is not available on this system: Microsoft.Jet.OLEDB.4.0");
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "a.xls"));
}

TEST_F(SpreadsheetExportTest, AWorkbookThatCannotBeWrittenIsReported) {
    DatabaseWindow* window = window_with({});
    // The folder does not exist, so writing the workbook cannot succeed.
    export_to(*window, (scratch_ / "no such folder" / "a.xls").string());
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    // rfind with position 0 tests that the text starts with the prefix. The rest depends on the
    // error, so only its presence is checked.
    EXPECT_EQ(dialogs_->boxes[0].text.rfind("导出报表失败：", 0), 0u) << dialogs_->boxes[0].text;
    EXPECT_GT(dialogs_->boxes[0].text.size(), std::string("导出报表失败：").size());
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_TRUE(desktop_->opened.empty());
}

// A text longer than a workbook cell holds ends the export, named by its record and field;
// the older file stays and nothing else is left.
TEST_F(SpreadsheetExportTest, ATextLongerThanACellHoldsFailsNamingItsRecordAndField) {
    // 70000 characters exceed the 32767-character cell limit named in the expected message. Each 码
    // is three bytes in UTF-8, so the message counts characters, not the 210000 bytes.
    std::string remark;
    for (int i = 0; i < 70000; ++i)
        remark += "码";
    DatabaseWindow* window = window_with(
        {{{2, std::string("6901234567892")}}, {{2, std::string("6901234567908")}, {12, remark}}});
    const auto file = scratch_ / "a.xls";
    write_file(file, "an older file");
    export_to(*window, file.string());
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text,
              "导出报表失败：条码 6901234567908 的“备注”有 70000 个字符，超过了 Excel "
              "单元格最多 32767 个字符的限制。");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_TRUE(desktop_->opened.empty());
    EXPECT_EQ(read_file(file), "an older file");
    // Only the top level is checked: no entry starting with "~$" may remain after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
        EXPECT_EQ(entry.path().filename().string().find("~$"), std::string::npos) << entry.path();
}

// What a folder holds, each entry with its kind and its bytes or link target, below it too.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Paths relative to the folder are used as keys, so snapshots taken of one folder at
        // different times compare equal.
        const std::string name = entry.path().lexically_relative(folder).string();
        // Links are tested first because is_directory follows a link, so a link to a folder would
        // otherwise be recorded as a folder.
        if (entry.is_symlink())
            contents[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            contents[name] = "folder";
        else
            contents[name] = "file " + read_file(entry.path());
    }
    return contents;
}

enum class Planted { kFile, kLink, kFolder };

// Plants a file, a link to "mine.txt" or a folder with a file in it.
void plant(const std::filesystem::path& path, Planted kind) {
    switch (kind) {
    case Planted::kFile:
        write_file(path, "kept");
        break;
    case Planted::kLink:
        // The target is relative, so the link points at "mine.txt" beside it. Writing through the
        // link would change that file and show up in the before and after snapshots.
        std::filesystem::create_symlink("mine.txt", path);
        break;
    case Planted::kFolder:
        std::filesystem::create_directory(path);
        write_file(path / "inside.txt", "kept inside");
        break;
    }
}

// The export writes the chosen file and no other: files, links and folders of the user's beside
// it, under the names an export could take for its own, stay as they were.
TEST_F(SpreadsheetExportTest, FilesBesideTheChosenOneStayAsTheyAre) {
    DatabaseWindow* window = window_with({{{2, std::string("6901234567892")}}});
    struct Case {
        const char* name;
        Planted kind;
    };
    // Each case puts a file, link or folder under a name such as the "~$" working name or a
    // ".saving" name beside the chosen "e3.xls".
    static const std::array<Case, 6> kCases{{
        /* 0*/ {"~$e3.xls", Planted::kFile},
        /* 1*/ {"~$e3.xls", Planted::kLink},
        /* 2*/ {"~$e3.xls", Planted::kFolder},
        /* 3*/ {"~$e3.xls.saving", Planted::kFile},
        /* 4*/ {"~$e3.xls.saving", Planted::kLink},
        /* 5*/ {"e3.xls.saving", Planted::kLink},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // A fresh folder for each case, so what one case plants cannot affect another.
        const std::filesystem::path folder = scratch_ / ("out" + std::to_string(i));
        std::filesystem::create_directories(folder);
        write_file(folder / "mine.txt", "the user's own");
        plant(folder / kCases[i].name, kCases[i].kind);
        const std::map<std::string, std::string> before = folder_contents(folder);
        export_to(*window, (folder / "e3.xls").string());
        EXPECT_TRUE(dialogs_->boxes.empty()) << dialogs_->boxes.front().text;
        // Boxes are cleared so that the next case checks only its own messages.
        dialogs_->boxes.clear();
        std::map<std::string, std::string> after = folder_contents(folder);
        // Removing "e3.xls" must remove exactly one entry, and then everything else must equal the
        // snapshot taken before.
        EXPECT_EQ(after.erase("e3.xls"), 1u);
        EXPECT_EQ(after, before);
        const ParsedWorkbook book = parse_excel(folder / "e3.xls");
        EXPECT_TRUE(book.parsed && book.find("Sheet1!B2") != nullptr &&
                    book.find("Sheet1!B2")->value == "6901234567892");
    }
}

// Names with braces, "=" and quotes reach the workbook provider whole.
TEST_F(SpreadsheetExportTest, FileNamesWithConnectionStringCharactersExport) {
    DatabaseWindow* window = window_with({{{2, std::string("6901234567892")}}});
    // Braces, "=", ";" and double quotes in the file name must not change the meaning of the
    // workbook connection text.
    for (const char* name : {"报表{1.xls", "报表}1.xls", "a=b;c.xls", "a \"b\".xls"}) {
        SCOPED_TRACE(name);
        const auto file = scratch_ / name;
        export_to(*window, file.string());
        EXPECT_TRUE(dialogs_->boxes.empty()) << dialogs_->boxes.back().text;
        // Cleared so that each name is checked only against its own messages.
        dialogs_->boxes.clear();
        const ParsedWorkbook book = parse_excel(file);
        ASSERT_TRUE(book.parsed);
        ASSERT_NE(book.find("Sheet1!B2"), nullptr);
        EXPECT_EQ(book.find("Sheet1!B2")->value, "6901234567892");
    }
}

// A list of rows made up for the export, without a window.
class MadeList : public ExportList {
public:
    // Every cell comes from the given function. The record code used in messages is the text of
    // column 0 in that row.
    MadeList(int rows, int columns, std::string (*text)(int row, int column))
        : rows_(rows), columns_(columns), text_(text) {}
    int column_count() const override { return columns_; }
    std::string column_title(int column) const override {
        return "列" + std::to_string(column + 1);
    }
    int row_count() const override { return rows_; }
    std::string cell_text(int row, int column) const override { return text_(row, column); }
    std::string record_code(int row) const override { return text_(row, 0); }

private:
    int rows_, columns_;
    std::string (*text_)(int, int);
};

// Each cell is the row number, a marker for column 0 or column 1, then twelve copies of a
// seven-character text, which makes the 70000-row file large.
std::string long_cjk_text(int row, int column) {
    std::string text = std::to_string(row) + (column == 0 ? "号" : "名");
    for (int i = 0; i < 12; ++i)
        text += "中华人民共和国";
    return text;
}

TEST_F(SpreadsheetExportTest, SeventyThousandRowsContinueOnSheet2) {
    const MadeList list(70000, 2, long_cjk_text);
    ExcelApplicationComponent application;
    ExcelWorkbookComponent workbook;
    const auto file = scratch_ / "big.xls";
    // Called directly with fresh components, so the export runs without a window or dialogs.
    ASSERT_TRUE(export_list_view_to_excel(file.string(), application, workbook, list));
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_GT(std::filesystem::file_size(file), 7'000'000u);

    const ParsedWorkbook book = parse_excel(file);
    ASSERT_TRUE(book.parsed);
    ASSERT_GE(book.sheets.size(), 2u);
    // Sheet1 holds the title plus 65535 data rows, 65536 in all. The remaining 70000 − 65535 =
    // 4465 rows go to Sheet2 under its own title, giving 4466 rows.
    EXPECT_EQ(book.sheets[0], (std::pair<std::string, int>("Sheet1", 65536)));
    EXPECT_EQ(book.sheets[1], (std::pair<std::string, int>("Sheet2", 70000 - 65535 + 1)));
    for (const char* title : {"Sheet1!A1", "Sheet2!A1", "Sheet2!B1"}) {
        ASSERT_NE(book.find(title), nullptr) << title;
        EXPECT_EQ(book.find(title)->format, "@") << title;
    }
    EXPECT_EQ(book.find("Sheet2!B1")->value, "列2");
    EXPECT_EQ(book.find("Sheet1!A2")->value, long_cjk_text(0, 0));
    // Data row 65534 (0-based) is the last one on Sheet1, at row 65534 + 2 = 65536. Row 65535
    // starts Sheet2 at row 2, and row 69999 lands at row 69999 − 65535 + 2 = 4466.
    EXPECT_EQ(book.find("Sheet1!B65536")->value, long_cjk_text(65534, 1));
    EXPECT_EQ(book.find("Sheet2!A2")->value, long_cjk_text(65535, 0));
    EXPECT_EQ(book.find("Sheet2!B4466")->value, long_cjk_text(69999, 1));
    EXPECT_EQ(book.find("Sheet1!A2")->type, "Text");
}

// Column numbers are 1-based in base 26 with no zero digit. For example, 27 gives "AA", 53 gives
// "BA", and 256 = 9·26 + 22 gives "IV".
TEST(SpreadsheetExportLetters, ColumnLettersAsTheSheetNamesThem) {
    struct Case {
        int column;
        const char* letters;
    };
    const std::array<Case, 8> cases{{
        /* 0*/ {1, "A"},
        /* 1*/ {26, "Z"},
        /* 2*/ {27, "AA"},
        /* 3*/ {52, "AZ"},
        /* 4*/ {53, "BA"},
        /* 5*/ {60, "BH"},
        /* 6*/ {13, "M"},
        /* 7*/ {256, "IV"},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(get_column_letters(c.column), c.letters) << c.column;
}

} // namespace
} // namespace database::testing
