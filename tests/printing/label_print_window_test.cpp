/*
 * Drives the label print window through its controls and checks what each action leaves in the
 * layout, the status bar, the page tree and the preview. Most tests call open() or open_shown(),
 * reach the widgets through c(), and read results back from window_->layout(), status(), tree()
 * and the desktop and dialog recorders. Values put into print_records() before open() are what the
 * window starts from. The zoom_geometry calculation is also tested on its own with fixed sizes,
 * and the window zoom test checks the same scroll bar rule on live widgets.
 */
#include "label_print_fixture.h"

#include "printing/preview_zoom.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <array>

namespace printing {
namespace {

using LabelPrintWindowTest = LabelPrintTest;

// Runs once with the border on and once with it off. The two cut-mark boxes are enabled only when
// the border is off, and neither starts checked in either case.
TEST_F(LabelPrintWindowTest, OpensFromTheDefinitionWithTheTemplatesOutline) {
    struct Case {
        int border;
        bool marks_enabled;
    };
    for (const Case k : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE("border " + std::to_string(k.border));
        // Set before open() because the window takes its starting border from the page setup
        // records.
        print_records().g_page_setup.print_border = k.border;
        LabelPrintWindow& w = open();
        EXPECT_EQ(w.objectName(), "LabelPrintWindow");
        EXPECT_EQ(w.windowTitle(), "Zorvik 打印窗口");
        EXPECT_TRUE(w.isModal());
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(c().border_check->isChecked(), k.border == 1);
        EXPECT_EQ(c().cut_lines_check->isEnabled(), k.marks_enabled);
        EXPECT_EQ(c().cut_points_check->isEnabled(), k.marks_enabled);
        EXPECT_FALSE(c().cut_lines_check->isChecked());
        EXPECT_FALSE(c().cut_points_check->isChecked());
        // On A4 the label fits 3 columns by 9 rows, so a page holds 27 labels and the starting
        // count fits on one page.
        EXPECT_EQ(status(0), "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)");
        // The second status field holds the date line in the window's own format.
        EXPECT_EQ(status(1), "  2026年12月6日   星期日");
        EXPECT_EQ(w.layout().g_current_page, 1);
        EXPECT_EQ(c().paper_combo->currentText(), "A4");
        // The page tree opens with its first top node already expanded.
        EXPECT_TRUE(c().page_tree->isExpanded(c().page_tree->model()->index(0, 0)));
        // A non-null picture shows that the first page was drawn while the window opened.
        EXPECT_FALSE(c().page_canvas->picture().isNull());
    }
}

TEST_F(LabelPrintWindowTest, MenusCarryTheirShortcuts) {
    open();
    EXPECT_EQ(c().print_all_action->text(), "打印(&P)");
    EXPECT_EQ(c().print_all_action->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(c().help_action->text(), "获取帮助(&H)");
    EXPECT_EQ(c().help_action->shortcut(), QKeySequence("F1"));
    EXPECT_EQ(c().exit_action->text(), "退出(&Q)");
    // The right-click menu holds only the one action, which prints the current page.
    EXPECT_EQ(c().popup_menu->actions().size(), 1);
    EXPECT_EQ(c().popup_print_page_action->text(), "打印当前页");
}

TEST_F(LabelPrintWindowTest, HelpOpensTheProgramFoldersHelpFile) {
    open();
    // Help should give the desktop opener exactly one path: the .chm file in the program folder,
    // which here is the scratch directory.
    c().help_action->trigger();
    EXPECT_EQ(desktop_->opened,
              std::vector<std::string>{(scratch_.path() / "Zorvik.chm").string()});
}

// Count 30 makes a second page, so node 1 exists. The node is expanded first so the final check
// can show it is still expanded after all the toggles, meaning the tree was not rebuilt.
TEST_F(LabelPrintWindowTest, CutMarksExcludeEachOtherWithoutATreeRebuild) {
    open();
    c().count_edit->setText("30");
    c().page_tree->expand(c().page_tree->model()->index(1, 0));
    c().cut_points_check->click();
    // Checking lines after points clears points, and the layout flags follow the boxes as 1 and 0.
    c().cut_lines_check->click();
    EXPECT_TRUE(c().cut_lines_check->isChecked());
    EXPECT_FALSE(c().cut_points_check->isChecked());
    EXPECT_EQ(window_->layout().g_print_cut_lines, 1);
    EXPECT_EQ(window_->layout().g_print_cut_points, 0);
    c().cut_points_check->click();
    EXPECT_FALSE(c().cut_lines_check->isChecked());
    EXPECT_EQ(window_->layout().g_print_cut_points, 1);
    // Turning the border on clears and disables the cut points box and sets the layout's border
    // flag.
    c().border_check->click();
    EXPECT_FALSE(c().cut_points_check->isChecked());
    EXPECT_FALSE(c().cut_points_check->isEnabled());
    EXPECT_EQ(window_->layout().g_print_border, 1);
    EXPECT_TRUE(c().page_tree->isExpanded(c().page_tree->model()->index(1, 0)));
}

TEST_F(LabelPrintWindowTest, ChoosingAPaper) {
    open();
    const std::string status_before = status(0);
    // Index 5 is the 148 by 210 paper. Its size goes into the now read-only width and height
    // boxes, and the layout becomes 2 columns by 6 rows.
    choose(c().paper_combo, 5);
    EXPECT_EQ(c().paper_width_edit->text(), "148.00");
    EXPECT_EQ(c().paper_height_edit->text(), "210.00");
    EXPECT_FALSE(c().paper_width_edit->isEnabled());
    EXPECT_FALSE(c().paper_height_edit->isEnabled());
    EXPECT_EQ(window_->layout().g_columns, 2);
    EXPECT_EQ(window_->layout().g_rows, 6);
    const std::string a5_status = status(0);
    // Index 9 is the custom paper. The boxes become editable and keep the last size, so the layout
    // and status stay as they were for index 5 until something is typed.
    choose(c().paper_combo, 9);
    EXPECT_TRUE(c().paper_width_edit->isEnabled());
    EXPECT_TRUE(c().paper_height_edit->isEnabled());
    EXPECT_EQ(c().paper_width_edit->text(), "148.00");
    EXPECT_EQ(status(0), a5_status);
    // A custom size lays out once it is typed.
    c().paper_width_edit->setText("40");
    // A 40 wide paper is narrower than the label, so the status shows the size warning instead of
    // a page count.
    EXPECT_EQ(status(0), "警告： 纸张尺寸小于标签尺寸！");
    // Confirms that A4 and A5 gave different status texts, so the equality checked after choosing
    // index 9 means something.
    EXPECT_NE(status_before, a5_status);
}

// Every key typed into a number box reaches it, though each one lays the sheet out again.
TEST_F(LabelPrintWindowTest, TypedNumbersKeepEveryKey) {
    // Each case names a line edit by member pointer, the keys typed into it, a reader for the
    // matching layout field and the value expected there.
    struct Case {
        QLineEdit* LabelPrintControls::*box;
        const char* keys;
        double (*read)(const PrintLayout&);
        double expected;
    };
    // The layout keeps the paper width and height at ten times the typed value, so 150 reads back
    // as 1500. The other fields hold the typed number as it stands.
    const std::array<Case, 8> cases{{
        /* 0*/ {&LabelPrintControls::count_edit, "100",
                [](const PrintLayout& l) { return double(l.g_label_count); }, 100},
        /* 1*/
        {&LabelPrintControls::gap_horizontal_edit, "3.5",
         [](const PrintLayout& l) { return double(l.g_gap_horizontal); }, 3.5},
        /* 2*/
        {&LabelPrintControls::gap_vertical_edit, "2.25",
         [](const PrintLayout& l) { return double(l.g_gap_vertical); }, 2.25},
        /* 3*/
        {&LabelPrintControls::margin_top_edit, "10.5",
         [](const PrintLayout& l) { return double(l.g_margin_top); }, 10.5},
        /* 4*/
        {&LabelPrintControls::margin_left_edit, "7.5",
         [](const PrintLayout& l) { return double(l.g_margin_left); }, 7.5},
        /* 5*/
        {&LabelPrintControls::start_edit, "12",
         [](const PrintLayout& l) { return double(l.g_start_position); }, 12},
        /* 6*/
        {&LabelPrintControls::paper_width_edit, "150",
         [](const PrintLayout& l) { return double(l.g_paper_width); }, 1500},
        /* 7*/
        {&LabelPrintControls::paper_height_edit, "100",
         [](const PrintLayout& l) { return double(l.g_paper_height); }, 1000},
    }};
    // A shown window is needed because the focus checks below only hold for visible widgets.
    open_shown();
    choose(c().paper_combo, 9); // "自定义": the paper boxes take typing
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        QLineEdit* box = c().*k.box;
        // Keys go in one at a time and each one re-lays the sheet. The edit must still hold every
        // character and keep the focus afterwards.
        type_into(box, k.keys);
        EXPECT_EQ(box->text(), k.keys);
        EXPECT_TRUE(box->hasFocus());
        EXPECT_DOUBLE_EQ(k.read(window_->layout()), k.expected);
    }
}

// The zoom list and the page tree hand the focus to the page picture they show.
TEST_F(LabelPrintWindowTest, ZoomAndPageTreeFocusThePicture) {
    open_shown();
    type_into(c().count_edit, "60");
    // Picking a zoom moves the focus from the count box to the page picture holder.
    choose(c().zoom_combo, 1);
    EXPECT_TRUE(c().page_holder->hasFocus());
    type_into(c().count_edit, "61");
    // Panel index 1 shows the page tree. 61 labels at 27 a page make three pages, so node 2 is
    // page 3.
    c().panel->setCurrentIndex(1);
    select_tree_node(2);
    EXPECT_EQ(window_->layout().g_current_page, 3);
    EXPECT_TRUE(c().page_holder->hasFocus());
}

// Tile single sets the count to one page's capacity: 27 on A4, then 12 after switching to the
// 2-by-6 paper. Unchecking it drops the count back to 1.
TEST_F(LabelPrintWindowTest, TileSingleFillsOnePageOfTheCurrentPaper) {
    open();
    c().tile_single_check->click();
    EXPECT_EQ(c().count_edit->text(), "27");
    EXPECT_EQ(status(0), "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)");
    choose(c().paper_combo, 5);
    EXPECT_EQ(c().count_edit->text(), "12");
    EXPECT_EQ(window_->layout().g_label_count, 12);
    // A full page of 12 gives a tree of one page with twelve codes under it.
    EXPECT_EQ(tree().size(), 1u);
    EXPECT_EQ(tree()[0].codes.size(), 12u);
    c().tile_single_check->click();
    EXPECT_EQ(c().count_edit->text(), "1");
    EXPECT_EQ(window_->layout().g_label_count, 1);
}

// 60 labels at 27 a page make 3 pages (27, 27, 6). After the count drops to 10 only page 1 exists,
// so the current page falls back to it.
TEST_F(LabelPrintWindowTest, LoweringTheCountOnTheLastPageShowsPageOne) {
    open();
    c().count_edit->setText("60");
    select_tree_node(2);
    EXPECT_EQ(window_->layout().g_current_page, 3);
    c().count_edit->setText("10");
    EXPECT_EQ(window_->layout().g_current_page, 1);
}

TEST_F(LabelPrintWindowTest, QueuedCodesFixTheCountAndLeaveWithTheWindow) {
    // Three queued codes fix the count at 3 and disable tile single. The tree then lists exactly
    // those codes on one page.
    print_records().g_print_codes = numbered_codes(3);
    open();
    c().count_edit->setEnabled(true);
    EXPECT_EQ(c().count_edit->text(), "3");
    EXPECT_FALSE(c().tile_single_check->isEnabled());
    EXPECT_EQ(tree(), (std::vector<TreePage>{{"第 1 页", numbered_codes(3)}}));
    // Destroying the window empties the shared queue in the print records.
    window_.reset();
    EXPECT_TRUE(print_records().g_print_codes.empty());
}

// Each row opens a fresh window, sets a valid count of 3, then puts a bad value into one box. The
// problem shows only as status text: no message box appears, the box keeps the text as typed, and
// Start opens the print dialog only when the layout is still valid.
TEST_F(LabelPrintWindowTest, BadNumbersReportInTheStatusBarOnly) {
    struct Case {
        const char* box;
        const char* text;
        const char* status;
        std::size_t pages;   // in the tree
        std::size_t dialogs; // print dialogs shown by "打印"
    };
    // 3000000000 is above the largest int, 2147483647, so it is rejected like empty or non-numeric
    // text, and the tree keeps the one page from the count of 3. A left margin of 150 or a gap of
    // -50 gives the size warning, an empty tree and no print dialog. A start of -5 still lays out
    // and prints.
    const std::array<Case, 6> cases{{
        /* 0*/ {"count", "", "打印数量无效！", 1, 0},
        /* 1*/ {"count", "abc", "打印数量无效！", 1, 0},
        /* 2*/ {"count", "3000000000", "打印数量无效！", 1, 0},
        /* 3*/ {"left", "150", "警告： 纸张尺寸小于标签尺寸！", 0, 0},
        /* 4*/ {"gap", "-50", "警告： 纸张尺寸小于标签尺寸！", 0, 0},
        /* 5*/ {"start", "-5", "当前设置可以打印 1 页/每页 27 个( 3 列× 9 行)", 1, 1},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        const Case& k = cases[row];
        SCOPED_TRACE("row " + std::to_string(row));
        open();
        c().count_edit->setText("3");
        QLineEdit* box = std::string(k.box) == "count"  ? c().count_edit
                         : std::string(k.box) == "left" ? c().margin_left_edit
                         : std::string(k.box) == "gap"  ? c().gap_horizontal_edit
                                                        : c().start_edit;
        box->setText(k.text);
        EXPECT_EQ(status(0), k.status);
        EXPECT_EQ(box->text(), k.text);
        EXPECT_EQ(tree().size(), k.pages);
        EXPECT_TRUE(dialogs_->boxes.empty());
        c().start_button->click();
        EXPECT_EQ(dialogs_->print_presets.size(), k.dialogs);
        // Cleared so the next row counts dialogs from zero.
        dialogs_->print_presets.clear();
    }
}

// 100 labels at 27 a page. Start 1 gives 27, 27, 27, 19. Start 5 leaves four slots empty, so the
// first and last pages hold 23 each. Start 30 acts as slot 3 of a 27-slot page, giving 25 first
// and 21 last.
TEST_F(LabelPrintWindowTest, PageTreeListsEachPagesCodes) {
    struct Case {
        const char* start;
        std::vector<std::size_t> sizes;
        int first_label;
    };
    const std::array<Case, 3> cases{{
        /* 0*/ {"1", {27, 27, 27, 19}, 1},
        /* 1*/ {"5", {23, 27, 27, 23}, 1},
        /* 2*/ {"30", {25, 27, 27, 21}, 1},
    }};
    // Labels with no queued code left carry this code, so every code node in the tree has a known
    // text.
    print_records().g_label_elements[0].body.barcode.code = kOwnCode;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        open();
        c().count_edit->setText("100");
        c().start_edit->setText(cases[row].start);
        const std::vector<TreePage> pages = tree();
        std::vector<std::size_t> sizes;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            sizes.push_back(pages[p].codes.size());
            EXPECT_EQ(pages[p].text, "第 " + std::to_string(p + 1) + " 页");
        }
        EXPECT_EQ(sizes, cases[row].sizes);
    }
}

TEST_F(LabelPrintWindowTest, PageTreeShowsTheQueuedCodeOfEachLabelThenTheOwnCode) {
    // One queued code goes to the first label and the other four fall back to the template's own
    // code. Start 30 still leaves room for all five on one page.
    print_records().g_print_codes = {numbered_codes(1)};
    open();
    c().count_edit->setText("5");
    c().start_edit->setText("30");
    EXPECT_EQ(tree(),
              (std::vector<TreePage>{
                  {"第 1 页", {numbered_codes(1)[0], kOwnCode, kOwnCode, kOwnCode, kOwnCode}}}));
}

// However long the run, the tree's top holds at most ten nodes and no node more than a
// thousand: pages are gathered by thousands, those by ten, and every page is reached through
// the nodes above it.
TEST_F(LabelPrintWindowTest, PageTreeOfTheLongestRunStaysSmall) {
    // A 60 by 40 custom paper fits one label, so the largest int count gives 2147483647 pages.
    open_shown();
    choose(c().paper_combo, 9);
    type_into(c().paper_width_edit, "60");
    type_into(c().paper_height_edit, "40"); // one label a page
    type_into(c().count_edit, "2147483647");
    EXPECT_EQ(status(0), "当前设置可以打印 2147483647 页/每页 1 个( 1 列× 1 行)");
    const QAbstractItemModel* t = c().page_tree->model();
    // The first top node spans a billion pages, the largest group size used.
    EXPECT_EQ(t->index(0, 0).data().toString(), "第 1 - 1000000000 页");
    std::vector<int> rows;
    std::vector<std::string> last_nodes;
    QModelIndex node;
    // Walks down the last child at each level, recording each level's child count and the last
    // child's text, until it reaches a node with no children.
    while (t->rowCount(node) > 0) {
        rows.push_back(t->rowCount(node));
        node = t->index(rows.back() - 1, 0, node);
        last_nodes.push_back(node.data().toString().toStdString());
    }
    // 2147483647 pages in groups of 1e9 give 3 top nodes. The last one, 2000000001 to 2147483647,
    // splits by 1e8 into 2, then by 1e7 into 5, 1e6 into 8, 1e5 into 5, 1e4 into 9, and 1e3 into
    // 4. Below that come 647 single pages, and the last page holds its 1 code.
    EXPECT_EQ(rows, (std::vector<int>{3, 2, 5, 8, 5, 9, 4, 647, 1}));
    EXPECT_EQ(last_nodes, (std::vector<std::string>{
                              "第 2000000001 - 2147483647 页", "第 2100000001 - 2147483647 页",
                              "第 2140000001 - 2147483647 页", "第 2147000001 - 2147483647 页",
                              "第 2147400001 - 2147483647 页", "第 2147480001 - 2147483647 页",
                              "第 2147483001 - 2147483647 页", "第 2147483647 页", kOwnCode}));
    c().panel->setCurrentIndex(1);
    // node is the code leaf, so its parent is the last page node, and selecting that makes it the
    // current page.
    c().page_tree->setCurrentIndex(node.parent());
    EXPECT_EQ(window_->layout().g_current_page, 2147483647);
    // A thousand pages still list flat; one more gathers them.
    type_into(c().count_edit, "1000");
    EXPECT_EQ(t->rowCount(), 1000);
    EXPECT_EQ(t->index(999, 0).data().toString(), "第 1000 页");
    type_into(c().count_edit, "1001");
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->index(1, 0).data().toString(), "第 1001 页"); // a group of one page is that page
    EXPECT_EQ(t->rowCount(t->index(1, 0)), 1);
    // 10001 pages: the first top node gathers pages 1 to 10000 into ten thousand-page groups, and
    // page 10001 stands alone.
    type_into(c().count_edit, "10001");
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->index(0, 0).data().toString(), "第 1 - 10000 页");
    EXPECT_EQ(t->rowCount(t->index(0, 0)), 10);
}

// At the largest counts every node on the way to the first and the last page shows its whole
// text, the tree scrolls sideways to it, and no group holds a single page.
TEST_F(LabelPrintWindowTest, PageTreeNodesAreReadableAtTheLargestCounts) {
    struct Case {
        const char* paper_width;
        const char* paper_height;
        const char* count;
        const char* start;
        const char* status;
        std::vector<std::string> last_nodes;
    };
    // Row 0: 2147483647 labels at 36 a page need 59652324 pages, since 36 × 59652323 = 2147483628
    // leaves 19 over. Row 1: start 2 leaves 3 slots on page 1, and the remaining 1999999997 labels
    // at 4 a page take 500000000 more pages. That last page is alone and is listed as a page, not
    // a group.
    const std::array<Case, 2> cases{{
        /* 0*/ {"220",
                "297",
                "2147483647",
                "1",
                "当前设置可以打印 59652324 页/每页 36 个( 4 列× 9 行)",
                {"第 50000001 - 59652324 页", "第 59000001 - 59652324 页",
                 "第 59600001 - 59652324 页", "第 59650001 - 59652324 页",
                 "第 59652001 - 59652324 页", "第 59652324 页", kOwnCode}},
        /* 1*/
        {"120",
         "80",
         "2000000000",
         "2",
         "当前设置可以打印 500000001 页/每页 4 个( 2 列× 2 行)",
         {"第 500000001 页", kOwnCode}},
    }};
    // Captures both ends of a group's page range, so a group of a single page would show as two
    // equal numbers.
    static const QRegularExpression kGroupText("^第 (\\d+) - (\\d+) 页$");
    open_shown();
    choose(c().paper_combo, 9);
    QTreeView* view = c().page_tree;
    const QAbstractItemModel* t = view->model();
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        c().panel->setCurrentIndex(0);
        type_into(c().paper_width_edit, k.paper_width);
        type_into(c().paper_height_edit, k.paper_height);
        type_into(c().start_edit, k.start);
        type_into(c().count_edit, k.count);
        ASSERT_EQ(status(0), k.status);
        c().panel->setCurrentIndex(1);
        // Down the first and the last node of each level, opened with the keyboard.
        for (const bool last : {false, true}) {
            std::vector<std::string> texts;
            QModelIndex node;
            while (t->rowCount(node) > 0) {
                // At each level this picks the first or last child, makes it current and presses
                // Right to expand it. It then checks that the view gives the item at least the
                // delegate's preferred width, so the text is not cut off.
                node = t->index(last ? t->rowCount(node) - 1 : 0, 0, node);
                texts.push_back(node.data().toString().toStdString());
                view->setCurrentIndex(node);
                QTest::keyClick(view, Qt::Key_Right);
                QCoreApplication::processEvents();
                QStyleOptionViewItem option;
                option.initFrom(view);
                EXPECT_GE(view->visualRect(node).width(),
                          view->itemDelegate()->sizeHint(option, node).width())
                    << texts.back();
                const QRegularExpressionMatch group = kGroupText.match(node.data().toString());
                if (group.hasMatch()) {
                    EXPECT_NE(group.captured(1), group.captured(2)) << texts.back();
                }
            }
            if (last) {
                EXPECT_EQ(texts, k.last_nodes);
            }
        }
        // The deep node texts are wider than the view, so a horizontal scroll bar must appear to
        // reach them.
        EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
        EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    }
}

TEST_F(LabelPrintWindowTest, SelectingPageNodesShowsTheirPages) {
    open();
    // A custom paper of one label a page.
    choose(c().paper_combo, 9);
    // A 60 by 40 custom paper holds one label a page, so a count of 3 gives three page nodes.
    c().paper_width_edit->setText("60");
    c().paper_height_edit->setText("40");
    c().count_edit->setText("3");
    ASSERT_EQ(tree().size(), 3u);
    select_tree_node(2);
    EXPECT_EQ(window_->layout().g_current_page, 3);
    const QImage page3 = c().page_canvas->picture().copy();
    // Selecting node (0, 0) leaves the current page at 3 and the picture identical, pixel for
    // pixel.
    select_tree_node(0, 0);
    EXPECT_EQ(window_->layout().g_current_page, 3);
    EXPECT_EQ(c().page_canvas->picture(), page3);
    select_tree_node(1);
    EXPECT_EQ(window_->layout().g_current_page, 2);
}

// The cut points show at the four corners of each label in the preview, at every zoom and on
// papers shown reduced as well.
TEST_F(LabelPrintWindowTest, CutPointsShowAtEveryZoom) {
    open_shown();
    c().cut_points_check->click();
    const LabelFormat& format = print_records().g_label_format;
    for (const int paper : {4, 3}) { // A4, A3
        choose(c().paper_combo, paper);
        // Label origins are in hundredths of a millimetre, which is why width_mm × 100 is added to
        // reach the opposite corner.
        const LabelSlot first = labels_on_page(window_->layout(), format, 1).front();
        for (int zoom = 0; zoom < 4; ++zoom) {
            SCOPED_TRACE("paper " + std::to_string(paper) + " zoom " + std::to_string(zoom));
            choose(c().zoom_combo, zoom);
            const QImage shown = c().page_holder->pixmap().toImage();
            // The holder pixmap width over the canvas picture width gives the zoom scale, which is
            // then applied to the canvas pixel position of each corner.
            const double scale =
                static_cast<double>(shown.width()) / c().page_canvas->picture().width();
            for (const double x : {first.origin_x, first.origin_x + format.width_mm * 100})
                for (const double y : {first.origin_y, first.origin_y + format.height_mm * 100}) {
                    const QPoint at(static_cast<int>(c().page_canvas->to_pixels_x(x) * scale),
                                    static_cast<int>(c().page_canvas->to_pixels_y(y) * scale));
                    // Takes the darkest gray in the 3×3 square around the corner, so a mark one
                    // pixel off after rounding still counts.
                    int darkest = 255;
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            darkest = std::min(darkest, qGray(shown.pixel(at + QPoint(dx, dy))));
                    EXPECT_LT(darkest, 100) << "corner " << x << ", " << y;
                }
        }
    }
}

// Each case gives a zoom mode, the picture size, the preview area size and both scroll bar sizes.
// It expects the holder rectangle, the shown size, whether scrolling is on, and each bar's
// maximum.
TEST(PreviewZoom, OffsetsSizesAndBarMaxima) {
    struct Case {
        ZoomInput in;
        QRect holder;
        QSize shown;
        bool scroll;
        int hmax, vmax;
    };
    // A bar's maximum is the shown extent minus the bar's length plus its 16 thickness, and zero
    // when that extent fits. Row 0 vertical: 560 - 380 + 16 = 196; its width of 400 is under 480,
    // so the horizontal maximum is 0.
    const QSize hbar(480, 16), vbar(16, 380);
    // Row 0 centres a 400 wide picture in 500, so x is 50. Row 3 fits 1000 × 1400 into 500 × 400
    // at a scale of 400/1400, giving 285 by 400. Row 4 is smaller than the area and is not
    // enlarged. Row 5 has an empty picture, so nothing is shown and there is no scrolling.
    const std::array<Case, 6> cases{{
        /* 0*/ {{kActualSize, {400, 560}, {500, 400}, hbar, vbar},
                {50, 0, 400, 560},
                {400, 560},
                true,
                0,
                560 - 380 + 16},
        /* 1*/
        {{kDouble, {400, 300}, {1000, 800}, hbar, vbar},
         {100, 100, 800, 600},
         {800, 600},
         true,
         800 - 480 + 16,
         600 - 380 + 16},
        /* 2*/
        {{kOneAndHalf, {400, 300}, {500, 400}, hbar, vbar},
         {0, 0, 600, 450},
         {600, 450},
         true,
         600 - 480 + 16,
         450 - 380 + 16},
        /* 3*/
        {{kFitCentred, {1000, 1400}, {500, 400}, hbar, vbar},
         {0, 0, 500, 400},
         {285, 400},
         false,
         0,
         0},
        /* 4*/
        {{kFitCentred, {200, 100}, {500, 400}, hbar, vbar},
         {0, 0, 500, 400},
         {200, 100},
         false,
         0,
         0},
        /* 5*/ {{kActualSize, {0, 0}, {500, 400}, hbar, vbar}, {0, 0, 500, 400}, {}, false, 0, 0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const ZoomGeometry g = zoom_geometry(cases[row].in);
        EXPECT_EQ(g.holder, cases[row].holder);
        EXPECT_EQ(g.shown, cases[row].shown);
        EXPECT_EQ(g.scroll, cases[row].scroll);
        EXPECT_EQ(g.hscroll_maximum, cases[row].hmax);
        EXPECT_EQ(g.vscroll_maximum, cases[row].vmax);
    }
}

TEST_F(LabelPrintWindowTest, ZoomAndScrollMoveThePagePicture) {
    open();
    window_->resize(1000, 800);
    const QSize picture = c().page_canvas->picture().size();
    choose(c().zoom_combo, 3); // 200%
    EXPECT_EQ(c().page_holder->size(), picture * 2);
    EXPECT_TRUE(c().vscroll->isEnabled());
    // The same maximum rule as zoom_geometry, clamped at zero.
    EXPECT_EQ(c().vscroll->maximum(),
              std::max(0, picture.height() * 2 - c().vscroll->height() + c().vscroll->width()));
    c().vscroll->setValue(30);
    // Scrolling by 30 moves the holder up 30 from the layout's preview offset.
    EXPECT_EQ(c().page_holder->y(), window_->layout().g_preview_offset_y - 30);
    choose(c().zoom_combo, 0);
    // Zoom index 0 makes the holder fill the preview area and disables the vertical bar.
    EXPECT_EQ(c().page_holder->geometry(), QRect(QPoint(0, 0), c().preview_area->size()));
    EXPECT_FALSE(c().vscroll->isEnabled());
}

TEST_F(LabelPrintWindowTest, ResizeFitsThePanelsToTheWindow) {
    open();
    // Leaves the maximized state the window opens in, so the 1000 by 700 size applies.
    window_->showNormal();
    window_->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(c().button_line->width(), 1000);
    // The panel runs from its top down to the status bar. The page tree and the background label
    // fill it less fixed margins of 8, 6 and 4.
    EXPECT_EQ(c().panel->height(), 700 - c().panel->y() - c().status_bar->height());
    EXPECT_EQ(c().page_tree->height(), c().panel->height() - c().page_tree->y() - 8);
    EXPECT_EQ(c().background_label->width(), 1000 - c().background_label->x() - 6);
    EXPECT_EQ(c().background_label->height(), c().panel->height() - 4);
    // The preview area leaves room for two bar thicknesses on each axis, and each bar sits against
    // the area's right or bottom edge at the same length.
    EXPECT_EQ(c().preview_area->width(), c().background_label->width() - 2 * c().vscroll->width());
    EXPECT_EQ(c().preview_area->height(),
              c().background_label->height() - 2 * c().hscroll->height() - 4);
    EXPECT_EQ(c().vscroll->x(), c().preview_area->x() + c().preview_area->width());
    EXPECT_EQ(c().vscroll->height(), c().preview_area->height());
    EXPECT_EQ(c().hscroll->y(), c().preview_area->y() + c().preview_area->height());
    EXPECT_EQ(c().hscroll->width(), c().preview_area->width());
    // The window records its new width in the layout.
    EXPECT_EQ(window_->layout().g_print_window_width, 1000);
    window_->hide();
}

} // namespace
} // namespace printing
