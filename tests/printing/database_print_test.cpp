#include "common/open_windows.h"
#include "database/barcode_database.h"
#include "database/database_window.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "label_print_dialog_user.h"
#include "pdf_text.h"
#include "platform/clock.h"
#include "platform/scripted_dialog_host.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "printing/report_engine_window.h"
#include "printing/report_printing.h"
#include "printing/report_settings_window.h"
#include "printing/report_state.h"
#include "printing/report_table_builder.h"
#include "support/modal_watch.h"
#include "support/scratch_folder.h"
#include "support/when_modal.h"
#include "typed_formula.h"

#include <QApplication>
#include <QHeaderView>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace generation {
namespace {

// The words of a text, as pdftotext separates them.
std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool has_digit(const std::string& word) {
    return word.find_first_of("0123456789") != std::string::npos;
}

// The PDF of the report as the print preview prints it, from the shown preview window.
std::string printed_from_preview(printing::ReportPreview& preview,
                                 const std::filesystem::path& pdf) {
    preview.printer()->setOutputFormat(QPrinter::PdfFormat);
    preview.printer()->setOutputFileName(QString::fromStdString(pdf.string()));
    preview.findChild<QPrintPreviewWidget*>()->print();
    return printing::pdf_text(pdf);
}

// The PDF of the report as the user prints it from the shown preview: its print button, then
// "Print to File (PDF)" in the real print dialog.
std::string printed_through_print_dialog(printing::ReportPreview& preview,
                                         const std::filesystem::path& pdf) {
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    QToolButton* button = nullptr;
    for (QToolButton* candidate : preview.findChildren<QToolButton*>())
        if (candidate->defaultAction() != nullptr && candidate->defaultAction()->text() == print)
            button = candidate;
    if (button == nullptr) {
        ADD_FAILURE() << "no print button on the preview";
        return {};
    }
    printing::answer_next_print_dialog({.pdf = pdf});
    QTest::mouseClick(button, Qt::LeftButton);
    return printing::pdf_text(pdf);
}

// The words of each line of a PDF's text, empty lines left out.
std::vector<std::vector<std::string>> lines_of(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (std::vector<std::string> words = words_of(line); !words.empty())
            lines.push_back(std::move(words));
    return lines;
}

std::string printed_to_pdf(const printing::ReportGrid& grid, const std::filesystem::path& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printing::print_report(grid, printer);
    return printing::pdf_text(pdf);
}

// The words of a PDF that hold a digit, in reading order.
std::vector<std::string> number_words(const std::string& text) {
    std::vector<std::string> numbers;
    for (const std::string& word : words_of(text))
        if (has_digit(word))
            numbers.push_back(word);
    return numbers;
}

// The texts of a column's data rows.
std::vector<std::string> column_texts(const printing::ReportGrid& grid, const std::string& title) {
    std::vector<std::string> texts;
    for (int c = 1; c <= grid.column_count(); ++c)
        if (grid.text(3, c) == title)
            for (int r = 4; r <= grid.row_count(); ++r)
                if (grid.row_kind(r) == printing::RowKind::kData)
                    texts.push_back(grid.text(r, c));
    return texts;
}

// The words with a digit that the report's data rows and its footer print, row by row.
std::vector<std::string> printed_numbers(const printing::ReportGrid& grid) {
    std::vector<std::string> numbers;
    for (int r = 4; r <= grid.row_count(); ++r)
        for (int c = 1; c <= grid.column_count(); ++c)
            if (grid.row_kind(r) != printing::RowKind::kHeader && has_digit(grid.text(r, c)))
                numbers.push_back(grid.text(r, c));
    return numbers;
}

// Chooses the statistics row with a sum of every column that can be summed.
void sum_every_column(printing::ReportSettingsControls& s) {
    QTest::mouseClick(s.statistics, Qt::LeftButton);
    s.tabs->setCurrentIndex(2);
    QTest::mouseClick(s.statistics_select_all, Qt::LeftButton);
}

// The database window over a scratch barcode database, opened from a real main window.
class DatabasePrint : public ::testing::Test {
protected:
    void SetUp() override {
        init_globals();
        platform::set_fixed_today(platform::CalendarDate{2026, 12, 16, 3});
        ASSERT_TRUE(
            database::make_delivered_files(scratch_.path(), context().settings.database_password));
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &main_window_)
                window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        context().engine.close_all();
        platform::set_fixed_today(std::nullopt);
        release_globals();
    }

    database::DatabaseContext& context() { return globals().g_database; }

    struct StoredRecord {
        std::string code;
        std::string type;
        std::string name;
        std::string retail_price;
        std::string quantity = "";
    };
    void store(const std::vector<StoredRecord>& records) {
        database::RecordFileEngine engine;
        ASSERT_TRUE(engine.open(database::barcode_database_file(scratch_.path()), "x",
                                context().settings.database_password));
        for (const auto& r : records) {
            std::vector<database::FieldValue> values;
            for (int p = 1; p <= database::kBarcodeFieldCount; ++p)
                values.push_back(database::empty_value(database::barcode_fields()[p - 1].type));
            values[database::kCode - 1] = r.code;
            values[2] = r.type;
            values[4] = r.name;
            values[database::kRetailPrice - 1] = r.retail_price;
            values[database::kQuantity - 1] = r.quantity;
            ASSERT_TRUE(engine.add_record(values));
        }
    }

    database::DatabaseWindow& open_window() {
        window_ = database::load_database_window(context(), &main_window_);
        return *window_;
    }

    // Opens the report settings from the list, leaves the product names and quantities to
    // print, types each formula as a column (closing its window when the formula is refused),
    // makes the other choices and opens the preview.
    using Choices = std::function<void(printing::ReportSettingsControls&)>;
    printing::ReportPreview* preview_formulas(const std::vector<printing::FormulaColumn>& columns,
                                              const Choices& choose = {}) {
        window_->controls().print_report_button->click();
        printing::ReportSettingsWindow* settings = printing::report_state().settings;
        if (settings == nullptr)
            return nullptr;
        printing::ReportSettingsControls& s = settings->controls();
        for (int column = 0; column < s.print_columns->count(); ++column)
            if (column != 4 && column != 7)
                s.print_columns->item(column)->setCheckState(Qt::Unchecked);
        for (const printing::FormulaColumn& column : columns) {
            printing::FormulaWindow& typed =
                printing::type_formula(*settings, column.name, column.formula);
            if (printing::open_formula_window(*settings, "FormulaAddWindow") == &typed)
                typed.close();
        }
        if (choose)
            choose(s);
        QTest::mouseClick(s.preview, Qt::LeftButton);
        QCoreApplication::processEvents();
        return qobject_cast<printing::ReportPreview*>(printing::report_state().preview);
    }

    // Records of the quantities, named without digits.
    void store_quantities(const std::vector<std::string>& quantities) {
        std::vector<StoredRecord> records;
        for (const std::string& quantity : quantities)
            records.push_back({"6901234567892", "EAN-13", "桃", "1.00", quantity});
        store(records);
    }

    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const platform::ShownBox& box : dialogs_->boxes)
            texts.push_back(box.text);
        dialogs_->boxes.clear();
        return texts;
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    MainWindow main_window_;
    QPointer<database::DatabaseWindow> window_;
};

TEST_F(DatabasePrint, RefusesCodesThatCannotPrint) {
    database::DatabaseWindow& window = open_window();
    database::DatabaseControls& c = window.controls();
    struct Case {
        const char* code;
        int type;
        const char* box;
        int style;
    };
    static const std::array<Case, 4> kCases{{
        {"   ", 0, "请选择要打印的条码!", 48},
        {"6901234567893", 0, "此号码不是标准商品条形码，无法打印预览！", 16}, // wrong check digit
        {"12345670", 0, "此号码不是标准商品条形码，无法打印预览！", 16},      // EAN-8 under EAN-13
        {"6901234567892", 1, "此号码不是标准商品条形码，无法打印预览！", 16},
    }};
    main_window_.controls().digits_edit->setText("123");
    for (const Case& k : kCases) {
        c.type_combo->setCurrentIndex(k.type);
        c.code_edit->setText(k.code);
        c.print_code_button->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{k.box}) << k.code;
        EXPECT_EQ(dialogs_->boxes.size(), 0u);
        EXPECT_EQ(main_window_.controls().digits_edit->text(), "123") << k.code;
    }
}

// Stored codes that pass the check digit alone: the A of the first reads as 0 (9 is the digit
// of 690123456780), and the second is the digit of its UPC-A expansion, whose standard UPC-E is
// 1204504. Neither reaches the main window or the print window.
TEST_F(DatabasePrint, StoredCodeThatIsNoStandardCodeIsNotPrinted) {
    store({{"69012345678A9", "EAN-13", "Cola", "3.50"}, {"1204534", "UPC-E", "茶叶", "12.00"}});
    database::DatabaseWindow& window = open_window();
    database::DatabaseControls& c = window.controls();
    ASSERT_EQ(c.list->row_count(), 2);
    main_window_.controls().digits_edit->setText("123");
    box_texts();
    const test_support::ModalWatch<printing::LabelPrintWindow> print_window;
    for (int row = 0; row < 2; ++row) {
        c.list->set_current_row(row);
        emit c.list->clicked(c.list->model()->index(row, 0));
        ASSERT_EQ(c.code_edit->text(), c.list->cell_text(row, 1)) << row;
        c.print_code_button->click();
        ASSERT_EQ(dialogs_->boxes.size(), 1u) << row;
        EXPECT_EQ(dialogs_->boxes[0].style, platform::kError) << row;
        EXPECT_EQ(box_texts(), std::vector<std::string>{"此号码不是标准商品条形码，无法打印预览！"})
            << row;
        EXPECT_EQ(main_window_.controls().digits_edit->text(), "123") << row;
    }
    EXPECT_EQ(print_window.opened(), 0);
}

TEST_F(DatabasePrint, MovesAValidCodeOfEachTypeIntoTheMainWindowAndItsTemplate) {
    database::DatabaseWindow& window = open_window();
    database::DatabaseControls& c = window.controls();
    struct Case {
        const char* code;
        int type;
        const char* digits;
        const char* check_digit;
    };
    // EAN-8 first: the next, longer code must not be cut to the EAN-8 length.
    static const std::array<Case, 4> kCases{{
        {"12345670", 1, "1234567", "0"},
        {"6901234567892", 0, "690123456789", "2"},
        {"042100005264", 2, "04210000526", "4"},
        {"1234565", 3, "123456", "5"},
    }};
    for (const Case& k : kCases) {
        c.type_combo->setCurrentIndex(k.type);
        c.code_edit->setText(k.code);
        bool label_window_shown = false; // modal: closed from inside its own event loop
        test_support::when_modal<printing::LabelPrintWindow>(
            [&](printing::LabelPrintWindow* label_window) {
                label_window_shown = label_window->isVisible();
                label_window->controls().exit_button->click();
            });
        c.print_code_button->click();
        EXPECT_TRUE(label_window_shown) << k.code;
        EXPECT_TRUE(box_texts().empty()) << k.code;
        MainControls& m = main_window_.controls();
        EXPECT_EQ(m.type_combo->currentIndex(), k.type) << k.code;
        EXPECT_EQ(m.digits_edit->text(), k.digits) << k.code;
        EXPECT_EQ(m.check_digit_label->text(), k.check_digit) << k.code;
        bool found = false;
        for (const printing::LabelElement& element : printing::print_records().g_label_elements)
            if (element.body.kind == printing::kBarcodeElement) {
                EXPECT_EQ(element.body.barcode.code, k.code);
                EXPECT_EQ(element.body.barcode.type, k.type);
                found = true;
            }
        EXPECT_TRUE(found) << k.code;
    }
}

TEST_F(DatabasePrint, AnEmptyListHasNoReport) {
    open_window().controls().print_report_button->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"没有要打印的报表记录！"});
    EXPECT_EQ(printing::report_state().settings, nullptr);
}

TEST_F(DatabasePrint, PrintsTheListedRecordsAsAReport) {
    store({{"6901234567892", "EAN-13", "Cola", "3.50"},
           {"12345670", "EAN-8", "茶叶", "12.00"},
           {"6901234567908", "EAN-13", "Cola", "1,234.50"}});
    database::DatabaseWindow& window = open_window();
    window.search_records_by_field("产品名称", "Cola");
    ASSERT_EQ(window.controls().list->row_count(), 2);
    box_texts();
    window.controls().print_report_button->click();
    printing::ReportSettingsWindow* settings = printing::report_state().settings;
    ASSERT_NE(settings, nullptr);
    printing::ReportSettingsControls& s = settings->controls();
    EXPECT_EQ(s.title->text(), "");
    EXPECT_EQ(s.header->text(), "Tolvane科技有限公司");
    EXPECT_EQ(s.footer->text(), "2026年12月16日");
    ASSERT_EQ(s.print_columns->count(), 13);
    for (int column : {0, 2, 3, 5, 6, 7, 8, 10, 11, 12})
        s.print_columns->item(column)->setCheckState(Qt::Unchecked);
    s.title->setText("库存报表");
    s.totals->click();
    // Cells print only what fits them: the code column is wide enough from the start, the
    // price column is widened for whole prices in any face of "宋体".
    window.controls().list->header()->resizeSection(9, 110);
    s.preview->click();
    QCoreApplication::processEvents();
    ASSERT_NE(printing::report_state().preview, nullptr);
    EXPECT_EQ(printing::report_state().settings, nullptr);

    const std::string text =
        printed_to_pdf(*printing::report_state().engine->grid(), scratch_ / "report.pdf");
    std::size_t at = 0;
    for (const char* piece : {"库存报表", "Tolvane科技有限公司", "条码号码", "产品名称", "零售价格",
                              "6901234567892", "Cola", "$3.50", "6901234567908", "Cola",
                              "$1,234.50", "合计共 2 条记录", "2026年12月16日"}) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in\n" << text;
        at = found;
    }
    EXPECT_EQ(text.find("茶叶"), std::string::npos) << text;
    EXPECT_EQ(text.find("12345670"), std::string::npos) << text;
}

// A number too wide for its cell shows "#" across the cell: every word with a digit on the
// page is a whole word of a cell, never a piece of a number cut at a cell's edge. Left-aligned
// list columns of several widths, centred serial, formula and statistics cells; negative
// numbers, many digits and exponents.
TEST_F(DatabasePrint, PrintsEveryNumberWholeOrNotAtAll) {
    store({{"6901234567892", "EAN-13", "苹果", "-3e+20", "-3"},
           {"6901234567908", "EAN-13", "梨", "133", "12345678901234567"},
           {"6901234567915", "EAN-13", "桃", "1.5E+21", "5"}});
    database::DatabaseWindow& window = open_window();
    window.show();
    struct Case {
        int list_width; // of "数 量" and "零售价格", pixels
        const char* font_size;
        bool all_whole; // every number fits its cell
    };
    static const std::array<Case, 3> kCases{{
        /* 0*/ {20, "30", false},
        /* 1*/ {60, "30", false},
        /* 2*/ {400, "16", true},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Case& k = kCases[i];
        QHeaderView* header = window.controls().list->header();
        for (int column : {7, 9})
            header->resizeSection(column, k.list_width);
        box_texts();
        window.controls().print_report_button->click();
        printing::ReportSettingsWindow* settings = printing::report_state().settings;
        ASSERT_NE(settings, nullptr);
        printing::ReportSettingsControls& s = settings->controls();
        for (int column = 0; column < s.print_columns->count(); ++column)
            if (column != 4 && column != 7 && column != 9)
                s.print_columns->item(column)->setCheckState(Qt::Unchecked);
        s.serial_column->click();
        s.font_size->setFocus();
        QTest::keyClick(s.font_size, Qt::Key_A, Qt::ControlModifier);
        printing::type_text(s.font_size, k.font_size);
        printing::type_formula(*settings, "倍", "[数 量]*1e4");
        printing::type_formula(*settings, "负", "-[数 量]");
        ASSERT_EQ(settings->custom_columns().size(), 2u);
        sum_every_column(s);
        QTest::mouseClick(s.preview, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* preview = qobject_cast<printing::ReportPreview*>(printing::report_state().preview);
        ASSERT_NE(preview, nullptr);
        const printing::ReportGrid& grid = preview->grid();
        std::set<std::string> cell_words;
        std::vector<std::string> numbers;
        for (int r = 1; r <= grid.row_count(); ++r)
            for (int c = 1; c <= grid.column_count(); ++c) {
                for (const std::string& word : words_of(grid.text(r, c)))
                    cell_words.insert(word);
                if (grid.row_kind(r) == printing::RowKind::kData && has_digit(grid.text(r, c)))
                    numbers.push_back(grid.text(r, c));
            }
        // Serial, quantity, price and two formula cells in 3 rows, and 4 sums.
        ASSERT_EQ(numbers.size(), 19u);
        const std::string shown =
            printed_from_preview(*preview, scratch_ / ("preview" + std::to_string(i) + ".pdf"));
        const std::string printed =
            printed_to_pdf(grid, scratch_ / ("report" + std::to_string(i) + ".pdf"));
        for (const std::string* text : {&shown, &printed}) {
            const std::vector<std::string> words = words_of(*text);
            for (const std::string& word : words)
                if (has_digit(word)) {
                    EXPECT_TRUE(cell_words.contains(word)) << word << " in\n" << *text;
                }
            if (k.all_whole) {
                for (const std::string& number : numbers)
                    EXPECT_NE(std::find(words.begin(), words.end(), number), words.end())
                        << number << " in\n"
                        << *text;
            } else {
                EXPECT_NE(text->find("###"), std::string::npos) << *text;
            }
        }
        preview->close();
        QCoreApplication::processEvents();
    }
}

// A formula cell that runs on without end or takes the evaluator's memory is empty; every
// other row has its value.
TEST_F(DatabasePrint, EachFormulaCellStandsAlone) {
    store_quantities({"1", "2", "3", "4", "5", "6"});
    open_window().show();
    struct Case {
        const char* formula;
        std::vector<std::string> cells;
    };
    const std::array<Case, 2> cases{{
        /* 0*/ {"[数 量]==2 ? (function(){while(true){}})() : [数 量]*10",
                {"10.00", "", "30.00", "40.00", "50.00", "60.00"}},
        /* 1*/ {"[数 量]==5 ? 1 : 'x'.repeat(1e9).length", {"", "", "", "", "1.00", ""}},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        box_texts();
        printing::ReportPreview* preview = preview_formulas({{"值", cases[i].formula}});
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(box_texts(), std::vector<std::string>{});
        EXPECT_EQ(column_texts(preview->grid(), "值"), cases[i].cells);
        EXPECT_EQ(number_words(printed_to_pdf(preview->grid(),
                                              scratch_ / ("cells" + std::to_string(i) + ".pdf"))),
                  printed_numbers(preview->grid()));
        preview->close();
        QCoreApplication::processEvents();
    }
}

// A formula that fails in every row starts no evaluators without end: once the evaluations
// that a report may cut off are used up, the rest of its column stays empty and a notice names
// it; the other formulas are evaluated as ever.
TEST_F(DatabasePrint, AFormulaFailingInEveryRowIsGivenUpOnce) {
    store_quantities({"1", "2", "3", "4", "6", "7", "8", "9"});
    open_window().show();
    const printing::FormulaColumn failing{"值", "[数 量]==5 ? 1 : 'x'.repeat(1e9).length"};
    box_texts();
    printing::ReportPreview* preview = preview_formulas({failing, {"倍", "[数 量]*2"}});
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(box_texts(), std::vector<std::string>{printing::formula_given_up_notice(failing)});
    EXPECT_EQ(dialogs_->boxes.size(), 0u);
    EXPECT_EQ(column_texts(preview->grid(), "值"), std::vector<std::string>(8, ""));
    EXPECT_EQ(column_texts(preview->grid(), "倍"),
              (std::vector<std::string>{"2.00", "4.00", "6.00", "8.00", "12.00", "14.00", "16.00",
                                        "18.00"}));
}

// Formulas that try to change the built-ins that only instances lead to, or leave a match for
// the next; after each, typed in and printed, the reference formulas give what they always give.
TEST_F(DatabasePrint, NoFormulaChangesWhatAnotherComputes) {
    store_quantities({"1", "2"});
    open_window().show();
    // Without square brackets, which refer to columns.
    static const std::array<const char*, 7> kPoisons{
        /* 0*/ "(Object.getPrototypeOf(Array.of().values()).next = "
               "function(){return {done:true}}, 1)",
        /* 1*/
        "(Object.getPrototypeOf(function*(){}).prototype.next = "
        "function(){return {done:true}}, 1)",
        /* 2*/
        "(Object.defineProperty(Object.getPrototypeOf(Object.getPrototypeOf("
        "Array.of().values())), Symbol.iterator, {value: function(){return "
        "Array.of().values()}}), 1)",
        /* 3*/
        "(Object.getPrototypeOf(new Map().entries()).next = "
        "function(){return {done:true}}, 1)",
        /* 4*/
        "(Object.getPrototypeOf(new Set().values()).next = function(){return {done:true}}, 1)",
        /* 5*/
        "(Object.getPrototypeOf(Reflect.get(String.prototype, Symbol.iterator).call('')).next "
        "= function(){return {done:true}}, 1)",
        /* 6*/ "/(7)/.exec('7') && /(8)/.test('8') && 1",
    };
    struct Reference {
        printing::FormulaColumn column;
        const char* value;
    };
    const std::array<Reference, 6> references{{
        {{"展", "Array.of(...Array.of(1,2,3)).length"}, "3.00"},
        {{"从", "Array.from(Array.of(4,5)).length"}, "2.00"},
        {{"大", "Math.max(...Array.of(1,9,3))"}, "9.00"},
        {{"生", "Array.from((function*(){yield 1; yield 2})()).length"}, "2.00"},
        {{"集", "Array.from(new Map(Array.of(Array.of(1,2))).keys()).length + "
                "Array.from(new Set(Array.of(1,2,3)).values()).length + Array.of(...'ab').length"},
         "6.00"},
        {{"配", "RegExp.$1 || RegExp.lastMatch || RegExp.input ? 0 : 1"}, "1.00"},
    }};
    for (std::size_t i = 0; i < kPoisons.size(); ++i) {
        SCOPED_TRACE("poison " + std::to_string(i));
        std::vector<printing::FormulaColumn> columns{{"毒", kPoisons[i]}};
        for (const Reference& reference : references)
            columns.push_back(reference.column);
        printing::ReportPreview* preview = preview_formulas(columns);
        ASSERT_NE(preview, nullptr);
        for (const Reference& reference : references)
            EXPECT_EQ(column_texts(preview->grid(), reference.column.name),
                      std::vector<std::string>(2, reference.value))
                << reference.column.formula;
        EXPECT_EQ(number_words(printed_to_pdf(preview->grid(),
                                              scratch_ / ("refs" + std::to_string(i) + ".pdf"))),
                  printed_numbers(preview->grid()));
        preview->close();
        QCoreApplication::processEvents();
    }
}

// The check of a typed formula gives events their turns from inside the click on "确定". When
// the notice's timer finds the last preview gone in the last of those turns, the notice is still
// closing as the next preview is asked for: that preview is built and shown all the same.
TEST_F(DatabasePrint, APreviewAskedForWhileTheLastNoticeClosesIsShown) {
    store_quantities({"1", "2"});
    open_window().show();
    printing::ReportPreview* first = preview_formulas({{"倍", "[数 量]*2"}});
    ASSERT_NE(first, nullptr);
    first->close();
    QCoreApplication::processEvents();
    window_->controls().print_report_button->click();
    printing::ReportSettingsWindow* settings = printing::report_state().settings;
    ASSERT_NE(settings, nullptr);
    QPointer<printing::ReportPreview> second;
    QTimer::singleShot(0, [&] {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(2 * printing::ReportEngineWindow::kPollMs));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        settings->controls().preview->click();
        second = qobject_cast<printing::ReportPreview*>(printing::report_state().preview);
    });
    QCoreApplication::processEvents();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(column_texts(second->grid(), "数 量"), (std::vector<std::string>{"1", "2"}));
    QCoreApplication::processEvents();
    ASSERT_NE(printing::report_state().engine, nullptr);
    EXPECT_TRUE(printing::report_state().engine->timer().isActive());
}

// The lines of a printed report's rows, which begin with the product name "桃", and the line
// of the statistics below them.
struct PrintedRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> statistics;
};

PrintedRows printed_rows(const std::string& text) {
    PrintedRows printed;
    const std::vector<std::vector<std::string>> lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].front() != "桃")
            continue;
        printed.rows.push_back(lines[i]);
        if (i + 1 < lines.size() && lines[i + 1].front() != "桃")
            printed.statistics = lines[i + 1];
    }
    return printed;
}

// Quantities as users type them: leading zeros, thousands separators, commas that are none,
// exponents, blanks and bare points. The price formula takes a cell that is wholly a number as
// the decimal number it shows, and fails (an empty cell) where it is not one; the statistics
// count the number each cell starts with. Every printed value is worked out by hand.
TEST_F(DatabasePrint, EveryCellCountsAsTheNumberItShows) {
    struct Row {
        const char* quantity;
        const char* shown;
        const char* price; // nullptr: the formula fails
    };
    static const std::array<Row, 12> kRows{{
        /* 0*/ {"05", "05", "22.00"},
        /* 1*/ {"010", "010", "44.00"}, // never the octal 8
        /* 2*/ {"08", "08", "35.20"},
        /* 3*/ {"-05", "-05", "-22.00"},
        /* 4*/ {"00.5", "00.5", "2.20"},
        /* 5*/ {"1,234", "1,234", "5429.60"},
        /* 6*/ {"1,5", "1,5", nullptr},         // sums as 1
        /* 7*/ {"12,34.5", "12,34.5", nullptr}, // sums as 12
        /* 8*/ {"1.5E+3", "1.5E+3", "6600.00"},
        /* 9*/ {" 7 ", "7", "30.80"},
        /*10*/ {"1.", "1.", "4.40"},
        /*11*/ {"-.5", "-.5", "-2.20"},
    }};
    std::vector<std::string> quantities;
    for (const Row& row : kRows)
        quantities.push_back(row.quantity);
    store_quantities(quantities);
    database::DatabaseWindow& window = open_window();
    window.show();
    window.controls().list->header()->resizeSection(7, 120);
    printing::ReportPreview* preview = preview_formulas({{"价", "[数 量]*4.40"}}, sum_every_column);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    const PrintedRows printed =
        printed_rows(printed_through_print_dialog(*preview, scratch_ / "cells.pdf"));
    ASSERT_EQ(printed.rows.size(), kRows.size());
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        std::vector<std::string> expected{"桃", kRows[i].shown};
        if (kRows[i].price != nullptr)
            expected.push_back(kRows[i].price);
        EXPECT_EQ(printed.rows[i], expected) << "row " << i;
    }
    // 5 + 10 + 8 - 5 + 0.5 + 1234 + 1 + 12 + 1500 + 7 + 1 - 0.5, and the printed prices.
    EXPECT_EQ(printed.statistics, (std::vector<std::string>{"统计", "2773.00", "12144.00"}));
}

// A formula whose result is a text: a text that starts with a number counts as that number,
// any other result leaves its cell empty, as a failure does.
TEST_F(DatabasePrint, AResultThatIsATextCountsAsTheNumberItStartsWith) {
    store_quantities({"12.3", "5"});
    open_window().show();
    const std::vector<printing::FormulaColumn> columns{
        {"定", "([数 量]).toFixed(1)"}, {"串", "String([数 量]*2)"}, {"件", "[数 量]+'件'"},
        {"前", "'共'+[数 量]"},         {"真", "[数 量]>0"},         {"空", "null"},
    };
    printing::ReportPreview* preview =
        preview_formulas(columns, [](printing::ReportSettingsControls& s) {
            QTest::mouseClick(s.landscape, Qt::LeftButton);
            sum_every_column(s);
        });
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    const PrintedRows printed =
        printed_rows(printed_through_print_dialog(*preview, scratch_ / "results.pdf"));
    EXPECT_EQ(printed.rows, (std::vector<std::vector<std::string>>{
                                {"桃", "12.3", "12.30", "24.60", "12.30"},
                                {"桃", "5", "5.00", "10.00", "5.00"},
                            }));
    EXPECT_EQ(printed.statistics, (std::vector<std::string>{"统计", "17.30", "17.30", "34.60",
                                                            "17.30", "0.00", "0.00", "0.00"}));
}

// Formula columns that fail each in rows of their own: a column whose evaluations are cut off
// too often is given up after its own bound (its rows after the last cut-off stay empty, though
// they would have values), and never stops another column, in whatever order they come. The
// column that has one slow row loses that row only.
TEST_F(DatabasePrint, EachFormulaColumnIsGivenUpAfterItsOwnCutOffs) {
    std::vector<std::string> quantities;
    for (int n = 1; n <= 20; ++n)
        quantities.push_back(std::to_string(n));
    store_quantities(quantities);
    open_window().show();
    // Out of memory in rows 1 to 4, 6 and 8: the sixth cut-off, in row 8, gives it up.
    const printing::FormulaColumn bad{
        "坏", "[数 量]==5 || [数 量]==7 || [数 量]>8 ? [数 量] : 'x'.repeat(1e9).length"};
    const printing::FormulaColumn bad_too{"劣", bad.formula};
    const printing::FormulaColumn slow{"慢",
                                       "[数 量]==3 ? (function(){while(true){}})() : [数 量]*2"};
    std::vector<std::string> bad_cells(20, "");
    bad_cells[4] = "5.00";
    bad_cells[6] = "7.00";
    std::vector<std::string> slow_cells;
    for (int n = 1; n <= 20; ++n)
        slow_cells.push_back(n == 3 ? "" : std::to_string(2 * n) + ".00");
    const std::array<std::vector<printing::FormulaColumn>, 4> orders{{
        /* 0*/ {bad, slow},
        /* 1*/ {slow, bad},
        /* 2*/ {bad, bad_too, slow},
        /* 3*/ {slow, bad, bad_too},
    }};
    for (std::size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE("order " + std::to_string(i));
        box_texts();
        printing::ReportPreview* preview = preview_formulas(orders[i]);
        ASSERT_NE(preview, nullptr);
        std::vector<std::string> notices;
        for (const printing::FormulaColumn& column : orders[i]) {
            const bool is_bad = column.name != slow.name;
            EXPECT_EQ(column_texts(preview->grid(), column.name), is_bad ? bad_cells : slow_cells)
                << column.name;
            if (is_bad)
                notices.push_back(printing::formula_given_up_notice(column));
        }
        EXPECT_EQ(box_texts(), notices);
        EXPECT_EQ(number_words(printed_through_print_dialog(
                      *preview, scratch_ / ("orders" + std::to_string(i) + ".pdf"))),
                  printed_numbers(preview->grid()));
        QCoreApplication::processEvents();
    }
}

// However many columns fail, the build as a whole keeps its time limit (shortened here): the
// evaluation under way is stopped, the user told so, and the settings shown again.
TEST_F(DatabasePrint, ColumnsFailingInEveryRowStopAtTheBuildTimeLimit) {
    store_quantities(std::vector<std::string>(20, "1"));
    open_window().show();
    const std::string endless = "[数 量]==5 ? 5 : (function(){while(true){}})()";
    struct Limit {
        Limit() { printing::ReportEngineWindow::set_build_time_limit(std::chrono::seconds(2)); }
        ~Limit() { printing::ReportEngineWindow::set_build_time_limit(std::chrono::seconds(60)); }
    } limit;
    box_texts();
    EXPECT_EQ(preview_formulas({{"甲", endless}, {"乙", endless}, {"丙", endless}}), nullptr);
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{
                  "生成预览的时间超过了2秒，已停止生成！请减少打印的行或简化公式后再试。"});
    ASSERT_NE(printing::report_state().settings, nullptr);
    EXPECT_TRUE(printing::report_state().settings->isVisible());
}

// A number in a cell too narrow for even one "#" shows the "#" cut at the cell's edges, never
// nothing: 5 mm at a large font, and at a font whose "#" is wider than the whole cell.
TEST_F(DatabasePrint, ANumberInACellTooNarrowForOneMarkShowsACutMark) {
    store_quantities({"4", "5", "6"});
    database::DatabaseWindow& window = open_window();
    window.show();
    struct Case {
        int list_width; // of "数 量", pixels
        const char* font_size;
    };
    static const std::array<Case, 2> kCases{{
        /* 0*/ {20, "90"},
        /* 1*/ {20, "120"},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        window.controls().list->header()->resizeSection(7, kCases[i].list_width);
        box_texts();
        printing::ReportPreview* preview =
            preview_formulas({}, [&](printing::ReportSettingsControls& s) {
                s.font_size->setFocus();
                QTest::keyClick(s.font_size, Qt::Key_A, Qt::ControlModifier);
                printing::type_text(s.font_size, kCases[i].font_size);
            });
        ASSERT_NE(preview, nullptr);
        const PrintedRows printed = printed_rows(printed_through_print_dialog(
            *preview, scratch_ / ("narrow" + std::to_string(i) + ".pdf")));
        EXPECT_EQ(printed.rows, (std::vector<std::vector<std::string>>(3, {"桃", "#"})));
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace generation
