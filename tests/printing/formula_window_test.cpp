/*
 * Drives the formula window from the report settings window, through a fixture that opens the
 * settings window when each test starts. The tests cover adding a column only after its name,
 * formula and entry check pass, refusing names already in use, editing the selected column, and
 * deleting it from every list that shows it. One long test enters formulas that loop, take memory,
 * throw or run slowly, first alone at entry and then behind a condition in a report. It checks
 * that the window keeps painting, that a slow report can be stopped, that failing cells stay
 * empty, and that neither this program's nor the evaluator's peak memory passes its bound.
 */
#include "printing/formula_window.h"
#include "report_window_fixture.h"

#include <QTest>
#include <QTimer>

#include <sys/resource.h>

namespace printing {
namespace {

class FormulaWindows : public ReportWindowTest {
protected:
    FormulaWindow* open_formula_window(const char* object_name) {
        return printing::open_formula_window(*settings_, object_name);
    }
    // Clicking the add button opens the add window, which is then found by its object name.
    FormulaWindow& add_window() {
        settings_->controls().add_formula->click();
        return *open_formula_window("FormulaAddWindow");
    }
    // Returns true when the add window has closed, which is how an accepted column shows; a
    // refused one leaves the window open with a message box.
    bool add(const char* name, const char* formula) {
        FormulaWindow& window = add_window();
        window.name_edit()->setText(name);
        window.formula_edit()->setText(formula);
        window.ok_button()->click();
        flush();
        return open_formula_window("FormulaAddWindow") == nullptr;
    }
    void select_row(int row) {
        QTreeWidget* list = settings_->controls().custom_columns;
        list->setCurrentItem(list->topLevelItem(row));
    }
    // Initialised from open() when the fixture is built, so every test starts with the settings
    // window shown.
    ReportSettingsWindow* settings_ = &open();
};

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

// The address sanitizer keeps freed memory in its quarantine, up to 256 MiB, where it counts
// in the peak; draining it before each case leaves in the peak what the cases keep and take.
void drain_sanitizer_quarantine() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
}

// ru_maxrss is the peak resident size in kilobytes on Linux. For RUSAGE_CHILDREN it is the largest
// peak of any child that has been waited for, and either value only grows.
long peak_kilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Formulas that call a built-in that runs on without end, take memory without end, throw (also
// while their value is turned into a text) or take 0.9 s a cell. Alone, each is checked when it is
// entered; behind a condition that the check's 5 does not meet, each runs in the report's rows
// where "数 量" is 10.
TEST_F(FormulaWindows, NoFormulaHoldsTheProgramTakesItsMemoryOrPrintsAThrow) {
    // Busy-waits 900 ms and then returns 2, so each row it runs in costs about a second.
    constexpr const char* kSlow =
        "(function(){var t=Date.now(); while(Date.now()-t<900); return 2})()";
    struct Case {
        const char* formula;
        bool accepted;   // alone, at entry
        bool long_check; // the check runs until the evaluation is stopped or ends
        bool stopped;    // the report is stopped with the notice's stop button
    };
    // Cases 0 to 2 run until the evaluator stops them, case 3 fails at once, and cases 4 to 12
    // throw, with 11 and 12 throwing only while the value is turned into a text. Only case 13
    // passes the check.
    static const std::array<Case, 14> kCases{{
        /* 0*/ {"new Array(1e9).fill(0).length", false, true, false},
        /* 1*/ {"JSON.stringify(new Array(1e8).fill(1)).length", false, true, false},
        /* 2*/ {"new Array(3e7).fill(1).sort().join().length", false, true, false},
        /* 3*/ {"'x'.repeat(1e9).length", false, false, false},
        /* 4*/ {"(function(){throw 7})()", false, false, false},
        /* 5*/ {"(function(){throw 'x'})()", false, false, false},
        /* 6*/ {"(function(){throw {}})()", false, false, false},
        /* 7*/ {"(function(){throw undefined})()", false, false, false},
        /* 8*/ {"(function(){throw null})()", false, false, false},
        /* 9*/ {"(function(){throw new Error('e')})()", false, false, false},
        /*10*/ {"(()=>{throw 7})()", false, false, false},
        /*11*/ {"({toString: function(){throw 7}})", false, false, false},
        /*12*/ {"Object.create(null)", false, false, false},
        /*13*/ {kSlow, true, true, true},
    }};
    // 140 rows where the quantity is 10, so the formula behind its condition runs in each of them.
    for (int i = 0; i < 140; ++i)
        add_row({"6901234567899", "桃", "1.00", "10"});
    // Taken after the rows exist and the quarantine is drained, so the baseline holds the report
    // data but no freed memory.
    drain_sanitizer_quarantine();
    const long own_peak = peak_kilobytes(RUSAGE_SELF);
    for (std::size_t i = 0; i < kCases.size(); ++i) {
        drain_sanitizer_quarantine();
        const Case& k = kCases[i];
        ReportSettingsWindow& settings = open();
        bool painted_meanwhile = false;
        QObject waiting;
        // The timer can only fire if the event loop runs while the entry check is under way. For
        // the long checks it must have fired, which shows the check does not block painting.
        QTimer::singleShot(300, &waiting, [&] { painted_meanwhile = true; });
        dialogs_->boxes.clear();
        type_formula(settings, "cost", k.formula);
        EXPECT_EQ(box_texts(), k.accepted ? std::vector<std::string>{}
                                          : std::vector<std::string>{"公式设置有误！"})
            << "case " << i;
        if (k.long_check) {
            EXPECT_TRUE(painted_meanwhile) << "case " << i;
        }
        flush();
        // The slow formula passed its check and became a column, so it is removed to be entered
        // again behind its condition. A refused formula leaves its add window open instead, and
        // that window is closed.
        if (k.accepted) { // the slow formula goes in behind its condition
            settings.controls().custom_columns->clear();
            settings.custom_columns().clear();
        } else {
            printing::open_formula_window(settings, "FormulaAddWindow")->close();
        }
        flush();

        // The entry check puts 5 in for the quantity, so "5 > 5" takes the else branch and the
        // check passes; in the report, rows with 10 take the formula.
        type_formula(settings, "cost", std::string("[数 量] > 5 ? ") + k.formula + " : 1");
        flush();
        ASSERT_EQ(settings.custom_columns().size(), 1u) << "case " << i;
        QObject building;
        // 140 rows at 0.9 s each would take minutes, so the engine's stop button is clicked 1.5 s
        // after the report starts.
        if (k.stopped)
            QTimer::singleShot(1500, &building, [] {
                if (ReportEngineWindow* engine = report_state().engine)
                    QTest::mouseClick(engine->stop_button(), Qt::LeftButton);
            });
        QTest::mouseClick(settings.controls().preview, Qt::LeftButton);
        flush();
        ReportPreview* preview = open_preview();
        // A stopped run opens no preview, keeps the settings window and hides the engine window.
        if (k.stopped) {
            EXPECT_EQ(preview, nullptr) << "case " << i;
            EXPECT_TRUE(settings.isVisible()) << "case " << i;
            EXPECT_FALSE(report_state().engine->isVisible()) << "case " << i;
            settings.close();
            flush();
            continue;
        }
        ASSERT_NE(preview, nullptr) << "case " << i;
        EXPECT_EQ(preview->grid().text(3, 5), "cost");
        // Row 4 takes the else branch and shows 1 as "1.00". Every later row up to 145 runs the
        // failing formula and must stay empty rather than show an error text.
        EXPECT_EQ(preview->grid().text(4, 5), "1.00") << "case " << i;
        for (int row = 5; row <= 145; ++row)
            ASSERT_EQ(preview->grid().text(row, 5), "") << "case " << i << " row " << row;
        preview->close();
        flush();
    }
    // Nothing the formulas took stayed in the program, nor went past the evaluator's limit.
    EXPECT_LT(peak_kilobytes(RUSAGE_SELF) - own_peak, 64 * 1024);
    // Only a positive limit is compared. The limit is in bytes and the children's peak in
    // kilobytes, hence the division.
    if (FormulaEvaluator::kAddressSpaceLimit > 0) {
        EXPECT_LE(peak_kilobytes(RUSAGE_CHILDREN),
                  static_cast<long>(FormulaEvaluator::kAddressSpaceLimit / 1024));
    }
}

TEST_F(FormulaWindows, AddsAColumnAfterItsChecks) {
    FormulaWindow& window = add_window();
    EXPECT_EQ(window.windowTitle(), "公式设置");
    EXPECT_TRUE(window.isModal());
    // The list offers four columns. Activating entries 2 and 3 appends their bracketed names to
    // the formula, with the typed "*" between them.
    ASSERT_EQ(window.column_list()->count(), 4);
    window.column_list()->activated(2);
    window.formula_edit()->setText(window.formula_edit()->text() + "*");
    window.column_list()->activated(3);
    EXPECT_EQ(window.formula_edit()->text(), "[零售价格]*[数 量]");

    struct Case {
        const char* name;
        const char* formula;
        const char* box;
    };
    // An empty name or formula gets one message, and a formula that fails the entry check gets
    // another; each time the window stays open and nothing is added.
    const std::array<Case, 4> refused{{
        {"", "1+1", "自定义列标题或者公式填写错误！"},
        {"金额", "", "自定义列标题或者公式填写错误！"},
        {"金额", "[第一列]*12(52+13)/(14-3)-[第三列]", "公式设置有误！"},
        {"金额", "[零售价格", "公式设置有误！"},
    }};
    for (const Case& k : refused) {
        dialogs_->boxes.clear();
        window.name_edit()->setText(k.name);
        window.formula_edit()->setText(k.formula);
        window.ok_button()->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{k.box}) << k.formula;
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(settings_->custom_columns().empty());
    }
    // "产品名称" is already a column of the report, so the name is refused even with a valid formula.
    window.name_edit()->setText("产品名称");
    window.formula_edit()->setText("1+1");
    dialogs_->boxes.clear();
    window.ok_button()->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"存在同名列！"});

    window.name_edit()->setText("金额");
    window.formula_edit()->setText("[零售价格]*[数 量]");
    window.ok_button()->click();
    flush();
    EXPECT_EQ(settings_->custom_columns(),
              (std::vector<FormulaColumn>{{"金额", "[零售价格]*[数 量]"}}));
    QTreeWidget* list = settings_->controls().custom_columns;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "[零售价格]*[数 量]");
    EXPECT_FALSE(add("金额", "1+1")); // a formula column's name is taken too
}

TEST_F(FormulaWindows, EditsTheSelectedColumn) {
    ASSERT_TRUE(add("金额", "[零售价格]*2"));
    ASSERT_TRUE(add("税", "[零售价格]*0.1"));
    settings_->on_report_settings_modify_formula_selected();
    EXPECT_EQ(open_formula_window("FormulaEditWindow"), nullptr); // no row: nothing visible
    EXPECT_TRUE(dialogs_->boxes.empty());

    select_row(0);
    settings_->on_report_settings_modify_formula_selected();
    FormulaWindow* window = open_formula_window("FormulaEditWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "修改公式设置");
    EXPECT_EQ(window->name_edit()->text(), "金额");
    // Renaming to the other column's name is refused, while keeping the column's own name is
    // accepted, so the duplicate check skips the column being edited.
    window->name_edit()->setText("税");
    window->ok_button()->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"存在同名列！"});
    window->name_edit()->setText("金额"); // its own name passes
    window->formula_edit()->setText("[零售价格]*3");
    window->ok_button()->click();
    flush();
    // The edit replaces the column in place, keeping it before 税.
    EXPECT_EQ(settings_->custom_columns(),
              (std::vector<FormulaColumn>{{"金额", "[零售价格]*3"}, {"税", "[零售价格]*0.1"}}));
    EXPECT_EQ(settings_->controls().custom_columns->topLevelItem(0)->text(1), "[零售价格]*3");
}

TEST_F(FormulaWindows, DeletesTheSelectedColumnEverywhere) {
    ASSERT_TRUE(add("金额", "[零售价格]*2"));
    ASSERT_TRUE(add("税", "[零售价格]*0.1"));
    ReportSettingsControls& c = settings_->controls();
    // The third tab lists columns for statistics: six before the deletion, and five after it with
    // 税 at index 4.
    c.tabs->setCurrentIndex(2);
    ASSERT_EQ(c.statistics_columns->count(), 6);
    // Without a selected row, deletion only shows a message.
    settings_->on_report_settings_delete_column_selected();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"没有选择任何要删除的列名！"});
    select_row(0);
    settings_->on_report_settings_delete_column_selected();
    EXPECT_EQ(settings_->custom_columns(), (std::vector<FormulaColumn>{{"税", "[零售价格]*0.1"}}));
    ASSERT_EQ(c.custom_columns->topLevelItemCount(), 1);
    EXPECT_EQ(c.custom_columns->topLevelItem(0)->text(0), "税");
    // Deleting removes the column from the stored list, the tree and the statistics list alike.
    ASSERT_EQ(c.statistics_columns->count(), 5);
    EXPECT_EQ(c.statistics_columns->item(4)->text(), "税");
}

} // namespace
} // namespace printing
