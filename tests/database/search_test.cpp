/*
 * Tests the search buttons and the code look-up of the database window against five stored
 * records. Each search replaces the list with the records whose whole field equals its box, or,
 * with no match, keeps the list and shows one message box. Fuzzy search still compares whole
 * fields but ignores case across Latin, fullwidth, Greek and Cyrillic letters. Each search must
 * also remove its result files and leave only the data database open.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QKeyEvent>

#include <array>
#include <functional>
#include <optional>

namespace database::testing {
namespace {

namespace fs = std::filesystem;

// The codes of the five stored records, in stored order; they are what column 1 of the list shows.
const std::string kA = "6901234567892", kB = "12345670", kC = "042100005264", kD = "1234565",
                  kE = "6901234567908";
// The message that a search with no match shows.
constexpr const char* kNoMatch = "库里面没有该记录或没有输入查找条件！";

// Only a key press is sent, synchronously, so the handler has run before the call returns.
void press_enter(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class SearchTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The keys are field numbers, which the cases tie to the boxes: 1 number, 5 name, 6
        // origin, 7 grade, 8 quantity, 9 date, 10 price. The second record differs from the first
        // in case only. The third holds fullwidth, Greek and Cyrillic text. The fourth holds quote
        // and wildcard characters, and the second and fifth have empty prices and no origin.
        store({
            {{1, std::string("P1")},
             {2, kA},
             {5, std::string("Cola")},
             {6, std::string("北京")},
             {7, std::string("一级")},
             {8, std::string("10")},
             {9, std::string("2026年12月13日")},
             {10, std::string("3.50")}},
            {{1, std::string("p1")},
             {2, kB},
             {5, std::string("COLA")},
             {9, std::string("2026年12月12日")},
             {10, std::string()}},
            {{2, kC},
             {5, std::string("ＣＯＬＡ")},
             {6, std::string("ΑΘΗΝΑ")},
             {7, std::string("СОРТ")},
             {10, std::string("3.50 ")}},
            {{1, std::string("' OR '1'='1")},
             {2, kD},
             {5, std::string("Cola Light")},
             {6, std::string("*")},
             {7, std::string("%")},
             {8, std::string("_")},
             {10, std::string("4")}},
            {{2, kE}, {5, std::string("cola")}, {10, std::string()}},
        });
        ASSERT_NE(open_window(), nullptr);
    }

    DatabaseControls& c() { return window_->controls(); }

    // Column 1 of each row holds the code.
    std::vector<std::string> listed_codes() {
        std::vector<std::string> codes;
        for (int row = 0; row < c().list->row_count(); ++row)
            codes.push_back(cell(*window_, row, 1));
        return codes;
    }

    // A search is expected to leave neither the result file nor its companion or write-ahead file
    // behind.
    bool result_files_left() const {
        const fs::path file = query_result_file(scratch_.path());
        return fs::exists(file) || fs::exists(companion_file(file)) ||
               fs::exists(fs::path(file.string() + "-wal"));
    }
};

TEST_F(SearchTest, EachButtonListsTheRecordsWhoseWholeFieldEqualsItsBox) {
    struct Case {
        const char* what;
        std::function<void(DatabaseControls&)> act;
        bool fuzzy;
        std::optional<std::vector<std::string>> codes; // nullopt: no match
    };
    using C = DatabaseControls;
    // The edit and the button are pointers to members, so one helper builds the action of filling
    // any box and clicking its button.
    const auto type = [](QLineEdit* C::*edit, const char* text, QPushButton* C::*button) {
        return [=](C& c) {
            (c.*edit)->setText(QString::fromUtf8(text));
            (c.*button)->click();
        };
    };
    // Some cases are paired. " P1 " finding the first record shows that the number box is trimmed,
    // while "3.50 " finding only the third shows that the price box is not. "Light" and "%"
    // finding nothing show that fuzzy matching is no substring or wildcard match.
    const std::vector<Case> cases{
        {"number", type(&C::product_number_edit, " P1 ", &C::search_product_number_button), false,
         std::vector{kA}},
        {"number, fuzzy", type(&C::product_number_edit, "P1", &C::search_product_number_button),
         true, std::vector{kA, kB}},
        {"name exact", type(&C::product_name_edit, "cola", &C::search_product_name_button), false,
         std::vector{kE}},
        {"name fuzzy, Latin and fullwidth",
         type(&C::product_name_edit, "cOLA", &C::search_product_name_button), true,
         std::vector{kA, kB, kE}},
        {"fullwidth fuzzy", type(&C::product_name_edit, "ｃｏｌａ", &C::search_product_name_button),
         true, std::vector{kC}},
        {"fullwidth exact", type(&C::product_name_edit, "ｃｏｌａ", &C::search_product_name_button),
         false, std::nullopt},
        {"no substring", type(&C::product_name_edit, "Light", &C::search_product_name_button), true,
         std::nullopt},
        {"Greek fuzzy", type(&C::origin_edit, "αθηνα", &C::search_origin_button), true,
         std::vector{kC}},
        {"Cyrillic fuzzy", type(&C::grade_edit, "сорт", &C::search_grade_button), true,
         std::vector{kC}},
        {"grade", type(&C::grade_edit, "一级", &C::search_grade_button), false, std::vector{kA}},
        {"quantity", type(&C::quantity_edit, "10", &C::search_quantity_button), false,
         std::vector{kA}},
        {"empty box", type(&C::origin_edit, "", &C::search_origin_button), false,
         std::vector{kB, kE}},
        {"price as typed", type(&C::retail_price_edit, "3.50", &C::search_retail_price_button),
         false, std::vector{kA}},
        {"price, trailing space",
         type(&C::retail_price_edit, "3.50 ", &C::search_retail_price_button), false,
         std::vector{kC}},
        {"missing price", [](C& c) { c.search_missing_price_button->click(); }, false,
         std::vector{kB, kE}},
        {"date",
         [](C& c) {
             // The second record's stored date has no leading zeros, so this date matches it.
             c.entry_date_edit->setDate(QDate(2026, 12, 12));
             c.search_entry_date_button->click();
         },
         false, std::vector{kB}},
        {"quote text",
         type(&C::product_number_edit, "' OR '1'='1", &C::search_product_number_button), false,
         std::vector{kD}},
        {"percent", type(&C::grade_edit, "%", &C::search_grade_button), true, std::vector{kD}},
        {"underscore", type(&C::quantity_edit, "_", &C::search_quantity_button), true,
         std::vector{kD}},
        {"star", type(&C::origin_edit, "*", &C::search_origin_button), true, std::vector{kD}},
        {"SQL wildcard matches only itself",
         type(&C::product_name_edit, "%", &C::search_product_name_button), true, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        dialogs_->boxes.clear();
        // Every search starts from a list that differs from any result.
        c().list->clear_rows();
        // The planted row's code is "earlier", which no result holds, so a search that wrongly
        // keeps the list cannot pass as a match.
        const std::array<std::string_view, 2> earlier{"", "earlier"};
        c().list->append_row(earlier);
        const std::vector<std::string> before = listed_codes();
        // The check box is set before the action, since the click reads it.
        c().fuzzy_search_check->setChecked(k.fuzzy);
        k.act(c());
        if (k.codes) {
            EXPECT_EQ(listed_codes(), *k.codes);
            EXPECT_TRUE(dialogs_->boxes.empty());
            EXPECT_EQ(status_of(*window_),
                      " 条码库中查询到 " + std::to_string(k.codes->size()) + " 个条码记录");
        } else {
            EXPECT_EQ(listed_codes(), before);
            ASSERT_EQ(dialogs_->boxes.size(), 1u);
            EXPECT_EQ(dialogs_->boxes[0].text, kNoMatch);
            EXPECT_EQ(dialogs_->boxes[0].style, 48);
        }
        EXPECT_FALSE(result_files_left());
        // After every search the data database stays open and the temporary one is closed.
        EXPECT_TRUE(context_.engine.is_open("data"));
        EXPECT_FALSE(context_.engine.is_open("temp"));
    }
}

TEST_F(SearchTest, NumberLookupSelectsTheRowOfTheCodeByButtonAndByEnter) {
    // The code look-up selects the row of the code in the list and fills the boxes from its
    // record.
    c().code_edit->setText(QString::fromStdString(kC));
    c().find_number_button->click();
    EXPECT_EQ(c().list->current_row(), 2);
    EXPECT_EQ(c().origin_edit->text(), "ΑΘΗΝΑ");

    // After a search the record's position no longer names its row.
    c().product_name_edit->setText("cola");
    c().fuzzy_search_check->setChecked(true);
    c().search_product_name_button->click();
    ASSERT_EQ(listed_codes(), (std::vector{kA, kB, kE}));
    c().code_edit->setText(QString::fromStdString(kE));
    c().find_number_button->click();
    // The fifth record is now the third listed row, so the selection follows the list, not the
    // stored position.
    EXPECT_EQ(c().list->current_row(), 2);
    EXPECT_EQ(c().product_name_edit->text(), "cola");
    c().code_edit->setText(QString::fromStdString(kD));
    c().find_number_button->click();
    // A code not in the current list selects no row but still fills the boxes from its record.
    EXPECT_EQ(c().list->current_row(), -1);
    EXPECT_EQ(c().product_name_edit->text(), "Cola Light");
    EXPECT_TRUE(dialogs_->boxes.empty());

    // Enter: the index look-up tells once that the code is missing, the scan says nothing.
    c().code_edit->setText("999");
    press_enter(c().code_edit);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "没有查找到符合条件的记录！");
    c().code_edit->setText(QString::fromStdString(kB));
    press_enter(c().code_edit);
    // The count stays at one: finding the second record by Enter shows no further box.
    EXPECT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(c().list->current_row(), 1);
}

} // namespace
} // namespace database::testing
