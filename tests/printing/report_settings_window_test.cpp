/*
 * Tests the report settings window. read_report_request checks the controls in a fixed order: it
 * either returns a ReportRequest, or shows a box, switches to the tab holding the bad value and
 * returns nothing. With saving checked, the window writes its values under kKey in the current
 * user's registry before the print-column check can refuse. A later opening restores them when the
 * stored ID is 1, with texts passed to open taking precedence. Other tests cover the single window
 * per source, the mutually exclusive colour options and their pickers, the totals modes, the
 * rebuilt statistics list, and how sizes and the title font are read.
 */
#include "platform/registry.h"
#include "report_window_fixture.h"

#include <array>

namespace printing {
namespace {

// This registry key holds every stored setting; the two helpers each read one named value from it.
constexpr std::string_view kKey = "software\\打印设置";

long long stored_number(std::string_view name) {
    return platform::registry_read_number(platform::RegistryHive::kCurrentUser, kKey, name);
}
std::string stored_text(std::string_view name) {
    return platform::registry_read_text(platform::RegistryHive::kCurrentUser, kKey, name);
}

using SettingsWindow = ReportWindowTest;

TEST_F(SettingsWindow, ChecksTheSettingsInOrder) {
    ReportSettingsWindow& window = open();
    ReportSettingsControls& c = window.controls();
    struct Case {
        const char* statistics;
        const char* formula;
        const char* header;
        const char* box; // "" passes
        int page;
    };
    // Statistics decimals are checked first (page 2), then formula decimals (page 1), then the
    // header's "|" count (page 0), so case 1 fails on -4 before the 9 is looked at. Both decimal
    // ranges are -3 to 3. Non-numeric text such as abc passes and reads as 0, and 2.9 passes and
    // reads as 2. Four "|" refuse the header, while three pass.
    static const std::array<Case, 8> kCases{{
        /* 0*/ {"3.5", "2", "", "统计行保留位数的设置范围为-3到3之间！", 2},
        /* 1*/ {"-4", "9", "", "统计行保留位数的设置范围为-3到3之间！", 2},
        /* 2*/ {"-3", "-4", "", "新增列保留位数的设置范围为-3到3之间！", 1},
        /* 3*/ {"3", "3.5", "", "新增列保留位数的设置范围为-3到3之间！", 1},
        /* 4*/ {"1", "1", "a|b|c|d|", "页眉中设置的“|”不能多于3个！", 0},
        /* 5*/ {"abc", "2.9", "a|b|c|d", "", 0},
        /* 6*/ {"-2.5", "-3", "|||", "", 0},
        /* 7*/ {"3.0000000001", "1", "", "", 0}, // within the tolerance
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& k = kCases[i];
        dialogs_->boxes.clear();
        // Starting each case on page 0 shows which page a refusal switched to; a passing read
        // stays there.
        c.tabs->setCurrentIndex(0);
        c.statistics_decimals->setText(k.statistics);
        c.formula_decimals->setText(k.formula);
        c.header->setText(k.header);
        const std::optional<ReportRequest> request = window.read_report_request();
        if (*k.box == '\0') {
            ASSERT_TRUE(request) << "case " << i;
            EXPECT_TRUE(dialogs_->boxes.empty()) << "case " << i;
        } else {
            EXPECT_FALSE(request) << "case " << i;
            ASSERT_EQ(box_texts(), std::vector<std::string>{k.box}) << "case " << i;
            EXPECT_EQ(dialogs_->boxes[0].caption, "提示");
            EXPECT_EQ(dialogs_->boxes[0].style, 64);
        }
        EXPECT_EQ(c.tabs->currentIndex(), k.page) << "case " << i;
    }
    c.statistics_decimals->setText("abc");
    c.formula_decimals->setText("2.9");
    c.header->setText("a|b|c|d");
    const ReportRequest request = *window.read_report_request();
    EXPECT_EQ(request.statistics_decimals, 0);
    EXPECT_EQ(request.formula_decimals, 2);
    EXPECT_EQ(request.header_parts, (std::vector<std::string>{"a", "b", "c", "d"}));
    c.statistics_decimals->setText("-2.5");
    // Decimals are cut toward zero, so -2.5 reads -2.
    EXPECT_EQ(window.read_report_request()->statistics_decimals, -2);

    // The footer has the same three-"|" limit as the header.
    c.footer->setText("||||");
    EXPECT_FALSE(window.read_report_request());
    EXPECT_EQ(box_texts().back(), "页脚中设置的“|”不能多于3个！");
}

TEST_F(SettingsWindow, SavesBeforeRefusingAMissingPrintColumn) {
    ReportSettingsWindow& window = open();
    ReportSettingsControls& c = window.controls();
    // With saving checked, the values are stored even though the request is then refused.
    c.save_settings->setChecked(true);
    c.title->setText("已保存");
    // Unchecks every print column.
    c.print_select_all->click();
    EXPECT_FALSE(window.read_report_request());
    EXPECT_EQ(box_texts(), std::vector<std::string>{"没有选择要进行打印的列！"});
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
    EXPECT_EQ(c.tabs->currentIndex(), 1);
    EXPECT_EQ(stored_number("ID"), 1);
    EXPECT_EQ(stored_text("标题"), "已保存");

    // After the print columns are checked again, choosing statistics with no statistics column
    // checked fails the next check, on page 2.
    c.print_select_all->click();
    c.statistics->click();
    dialogs_->boxes.clear();
    EXPECT_FALSE(window.read_report_request());
    EXPECT_EQ(box_texts(), std::vector<std::string>{"没有选择要进行统计的列！"});
    EXPECT_EQ(c.tabs->currentIndex(), 2);
}

TEST_F(SettingsWindow, StoresTwentyTwoValuesAndRestoresThem) {
    ReportSettingsWindow& first = open();
    {
        ReportSettingsControls& c = first.controls();
        c.save_settings->setChecked(true);
        c.title->setText("标题文字");
        c.header->setText("甲|乙");
        c.footer->setText("页脚");
        c.remark->setText("备注");
        c.page_number->setCurrentIndex(5);
        c.paper->setCurrentIndex(3);
        c.font_size->setText("");
        c.rows_per_page->setText("12");
        c.serial_column->setChecked(true);
        c.centred->setChecked(true);
        c.landscape->setChecked(true);
        // Choosing custom row colours enables the row pickers; the column pickers keep their
        // defaults, which are stored as 0xFFFFFF alongside the one odd-column colour set here.
        c.custom_row_colours->click();
        c.row_colours[0]->set_colour(0x102030);
        c.row_colours[1]->set_colour(0x405060);
        c.row_colours[2]->set_colour(0x708090);
        c.column_colours[1]->set_colour(0x0A0B0C);
        ASSERT_TRUE(first.read_report_request());
    }
    struct Stored {
        const char* name;
        const char* text; // nullptr: a number
        long long number;
    };
    // Check boxes are stored as the texts 真 and 假 and the landscape orientation as 1, while the
    // font size and rows per page are stored as text, the empty size included.
    static const std::array<Stored, 22> kStored{{
        {"ID", nullptr, 1},          {"标题", "标题文字", 0},     {"页眉", "甲|乙", 0},
        {"页脚", "页脚", 0},         {"备注", "备注", 0},         {"页号位置", nullptr, 5},
        {"纸张", nullptr, 3},        {"字体大小", "", 0},         {"每页行数", "12", 0},
        {"增加序号", "真", 0},       {"居中打印", "真", 0},       {"纸张方向", nullptr, 1},
        {"默认色", "假", 0},         {"自配色", "假", 0},         {"自定义行", "真", 0},
        {"自定义列", "假", 0},       {"行标", nullptr, 0x102030}, {"奇行", nullptr, 0x405060},
        {"偶行", nullptr, 0x708090}, {"列标", nullptr, 0xFFFFFF}, {"奇列", nullptr, 0x0A0B0C},
        {"偶列", nullptr, 0xFFFFFF},
    }};
    for (const Stored& value : kStored) {
        EXPECT_TRUE(
            platform::registry_has_value(platform::RegistryHive::kCurrentUser, kKey, value.name))
            << value.name;
        if (value.text != nullptr)
            EXPECT_EQ(stored_text(value.name), value.text) << value.name;
        else
            EXPECT_EQ(stored_number(value.name), value.number) << value.name;
    }
    first.close();
    flush();

    // Reopening with empty texts restores everything else from the registry, and the save box
    // starts unchecked again.
    ReportSettingsWindow& again = open("", "", "", "");
    ReportSettingsControls& c = again.controls();
    EXPECT_EQ(c.title->text(), ""); // the passed texts win
    EXPECT_EQ(c.page_number->currentIndex(), 5);
    EXPECT_EQ(c.paper->currentIndex(), 3);
    EXPECT_EQ(c.font_size->text(), "");
    EXPECT_EQ(c.rows_per_page->text(), "12");
    EXPECT_TRUE(c.serial_column->isChecked());
    EXPECT_TRUE(c.centred->isChecked());
    EXPECT_TRUE(c.landscape->isChecked());
    EXPECT_TRUE(c.custom_row_colours->isChecked());
    EXPECT_TRUE(c.row_colours[0]->isEnabled());
    EXPECT_FALSE(c.column_colours[0]->isEnabled());
    EXPECT_EQ(c.row_colours[2]->colour(), 0x708090u);
    EXPECT_EQ(c.column_colours[1]->colour(), 0x0A0B0Cu);
    EXPECT_FALSE(c.save_settings->isChecked());
    EXPECT_EQ(c.print_columns->count(), 4);
    EXPECT_EQ(c.print_columns->item(0)->text(), "条码号码"); // trimmed
}

TEST_F(SettingsWindow, PassedTextsWinAndSavingOffRestoresNothing) {
    // The old texts and paper 2 are stored with ID 1, so the stored paper is restored while the
    // four passed texts, empty ones included, replace the stored ones.
    for (const char* name : {"标题", "页眉", "页脚", "备注"})
        platform::registry_write_text(platform::RegistryHive::kCurrentUser, kKey, name, "旧");
    platform::registry_write_number(platform::RegistryHive::kCurrentUser, kKey, "ID", 1);
    platform::registry_write_number(platform::RegistryHive::kCurrentUser, kKey, "纸张", 2);
    ReportSettingsWindow& window = open("", "Tolvane科技有限公司", "2026-12-16", "");
    ReportSettingsControls& c = window.controls();
    EXPECT_EQ(c.title->text(), "");
    EXPECT_EQ(c.header->text(), "Tolvane科技有限公司");
    EXPECT_EQ(c.footer->text(), "2026-12-16");
    EXPECT_EQ(c.remark->text(), "");
    EXPECT_EQ(c.paper->currentIndex(), 2);
    ASSERT_TRUE(window.read_report_request()); // saving unchecked: "ID" 0
    EXPECT_EQ(stored_number("ID"), 0);
    window.close();
    flush();
    // With ID 0 nothing is restored, so the paper returns to index 0.
    EXPECT_EQ(open().controls().paper->currentIndex(), 0);
}

TEST_F(SettingsWindow, ASecondOpeningBringsTheOpenWindowForward) {
    ReportSettingsWindow& first = open("一");
    first.controls().title->setText("改过");
    // A second open for the same source returns the first window with its edits and ignores the
    // newly passed title.
    ReportSettingsWindow& second = open("二");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.controls().title->text(), "改过");
}

TEST_F(SettingsWindow, ClosingTheSourceWindowClosesTheSettings) {
    QPointer<ReportSettingsWindow> window = &open();
    // Destroying the source window must close and delete the settings window.
    source_.reset();
    flush();
    EXPECT_TRUE(window.isNull());
}

TEST_F(SettingsWindow, ColourOptionsExcludeEachOther) {
    ReportSettingsWindow& window = open();
    ReportSettingsControls& c = window.controls();
    std::array<QCheckBox*, 4> options{c.default_colours, c.builtin_colours, c.custom_row_colours,
                                      c.custom_column_colours};
    struct Case {
        int clicked; // index into options, clicked in turn
        std::array<bool, 4> checked;
        bool row_pickers, column_pickers;
        int scheme;
    };
    // Each click acts on the options as the previous case left them. Checking one option unchecks
    // the others. Clicking the checked option leaves none checked, which reads as scheme 0, the
    // same as the default option. Row pickers are enabled only under custom row colours, and
    // column pickers only under custom column colours.
    static const std::array<Case, 6> kCases{{
        /* 0*/ {2, {false, false, true, false}, true, false, 2},
        /* 1*/ {3, {false, false, false, true}, false, true, 3},
        /* 2*/ {3, {false, false, false, false}, false, false, 0}, // unchecked again
        /* 3*/ {1, {false, true, false, false}, false, false, 1},
        /* 4*/ {0, {true, false, false, false}, false, false, 0},
        /* 5*/ {2, {false, false, true, false}, true, false, 2},
    }};
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        const Case& k = kCases[i];
        options[k.clicked]->click();
        for (std::size_t o = 0; o < 4; ++o)
            EXPECT_EQ(options[o]->isChecked(), k.checked[o]) << "case " << i << " option " << o;
        EXPECT_EQ(c.row_colours[1]->isEnabled(), k.row_pickers) << "case " << i;
        EXPECT_EQ(c.column_colours[2]->isEnabled(), k.column_pickers) << "case " << i;
        EXPECT_EQ(window.read_report_request()->colours.scheme, k.scheme) << "case " << i;
    }
    // With no picker changed, the title colour reads 0xFFFFFF.
    EXPECT_EQ(window.read_report_request()->colours.title, 0xFFFFFFu);
}

TEST_F(SettingsWindow, TotalsModesEnableTheStatisticsControls) {
    ReportSettingsWindow& window = open();
    ReportSettingsControls& c = window.controls();
    struct Case {
        QRadioButton* button;
        bool enabled;
        TotalsMode mode;
    };
    // A checked statistics column lets the statistics mode pass its check.
    c.statistics_columns->item(0)->setCheckState(Qt::Checked);
    for (const Case& k : {Case{c.statistics, true, TotalsMode::kStatistics},
                          Case{c.totals, false, TotalsMode::kRecordCount},
                          Case{c.no_totals, false, TotalsMode::kNone}}) {
        k.button->click();
        EXPECT_EQ(c.statistics_columns->isEnabled(), k.enabled);
        EXPECT_EQ(c.statistics_select_all->isEnabled(), k.enabled);
        EXPECT_EQ(c.statistics_decimals->isEnabled(), k.enabled);
        // The thousands option stays enabled in all three modes.
        EXPECT_TRUE(c.statistics_thousands->isEnabled());
        EXPECT_EQ(window.read_report_request()->totals_mode, k.mode);
    }
}

TEST_F(SettingsWindow, ShowingPageTwoRebuildsTheStatisticsColumns) {
    ReportSettingsWindow& window = open();
    ReportSettingsControls& c = window.controls();
    // The statistics list holds only the checked print columns, so unchecking column 1 leaves
    // three items and moves 零售价格 to index 1.
    c.print_columns->item(1)->setCheckState(Qt::Unchecked);
    c.tabs->setCurrentIndex(2);
    ASSERT_EQ(c.statistics_columns->count(), 3);
    c.statistics_columns->item(1)->setCheckState(Qt::Checked);
    c.tabs->setCurrentIndex(0);
    // Page 0 leaves the list as it was; showing page 2 again rebuilds it and drops the check made
    // by hand.
    EXPECT_EQ(c.statistics_columns->item(1)->checkState(), Qt::Checked);
    c.tabs->setCurrentIndex(2);
    EXPECT_EQ(c.statistics_columns->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(c.statistics_columns->item(1)->text(), "零售价格");
    // Select-all is disabled outside the statistics mode, so the test enables it directly; its
    // checked state is applied again when page 2 rebuilds the list.
    c.statistics_select_all->setEnabled(true);
    c.statistics_select_all->click();
    c.tabs->setCurrentIndex(1);
    c.tabs->setCurrentIndex(2);
    for (int i = 0; i < c.statistics_columns->count(); ++i)
        EXPECT_EQ(c.statistics_columns->item(i)->checkState(), Qt::Checked);
}

TEST_F(SettingsWindow, ReadsSizesAndRowsAndTheTitleFont) {
    ReportSettingsWindow& window = open();
    ReportSettingsControls& c = window.controls();
    list_->setFont(QFont("宋体", 10));
    struct Case {
        const char* rows;
        const char* size;
        int rows_per_page, font_size;
    };
    static const std::array<Case, 5> kCases{{
        {"", "30", 0, 30},
        {"12.7", "", 12, 33}, // the list's 10 points x 3.3
        {"-5", "0", 0, 33},   // below 0 and below 1 count as empty
        {"abc", "45.9", 0, 45},
        {"3", "-2", 3, 33},
    }};
    // Rows per page is cut to an integer, and empty, negative or non-numeric text reads as 0. A
    // font size that is empty or below 1 falls back to the list's 10 points times 3.3, giving 33,
    // and 45.9 is cut to 45.
    for (const Case& k : kCases) {
        c.rows_per_page->setText(k.rows);
        c.font_size->setText(k.size);
        const ReportRequest request = *window.read_report_request();
        EXPECT_EQ(request.rows_per_page, k.rows_per_page) << k.rows;
        EXPECT_EQ(request.font_size, k.font_size) << k.size;
    }
    EXPECT_EQ(window.read_report_request()->title_font.size, 52);
    dialogs_->fonts.push_back(platform::FontChoice{"黑体", 20, true, 0x0000FF});
    c.title_font->click();
    // The font dialog starts from the list's face.
    EXPECT_EQ(dialogs_->font_requests.at(0).face, "宋体");
    const TitleFont font = window.read_report_request()->title_font;
    EXPECT_EQ(font.face, "黑体");
    // 20 points times the same 3.3 gives 66.
    EXPECT_EQ(font.size, 66);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.colour, 0x0000FFu);
}

} // namespace
} // namespace printing
