/*
 * Drives the preview through its windows. The settings window's preview button has a hidden
 * ReportEngineWindow build the table; the engine opens a non-modal ReportPreview, then polls with
 * a 200 ms timer until the preview is gone and it can end. report_state() holds the shared
 * settings, preview and engine pointers. Refusals appear as message boxes recorded by the
 * fixture's dialogs_, and control returns to the settings window. The tests also cover the notice
 * painting during a slow build, the build time limit, and the scale question for columns wider
 * than the paper, printing the accepted case to a PDF whose text is checked.
 */
#include "pdf_text.h"
#include "printing/report_printing.h"
#include "report_window_fixture.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace printing {
namespace {

using ReportPreviewWindows = ReportWindowTest;

TEST_F(ReportPreviewWindows, OpensThePreviewAndEndsTheEngineWhenItCloses) {
    ReportSettingsWindow& settings = open("", "页眉", "2026-12-16", "");
    settings.controls().preview->click();
    flush();
    ReportPreview* preview = open_preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "打印预览");
    EXPECT_TRUE(preview->isWindow());
    EXPECT_FALSE(preview->isModal());
    // Opening the preview ends the settings window; the engine stays, hidden, with its timer
    // running.
    EXPECT_EQ(report_state().settings, nullptr);
    EXPECT_EQ(report_state().preview, preview);
    QPointer<ReportEngineWindow> engine = report_state().engine;
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->isVisible());
    EXPECT_TRUE(engine->timer().isActive());
    EXPECT_EQ(engine->timer().interval(), 200);
    // Row 4 is the first data row below the three header rows, and column 2 holds the first
    // product name.
    EXPECT_EQ(preview->grid().text(4, 2), "苹果");

    // A tick while the preview is still open must leave the engine alive.
    engine->on_report_engine_timer(); // the preview is still open
    flush();
    ASSERT_FALSE(engine.isNull());
    preview->close();
    flush();
    // Once the preview closes, at most two ticks, with events flushed after each, may pass before
    // the engine is destroyed and the QPointer reads null.
    for (int tick = 0; tick < 2 && !engine.isNull(); ++tick) {
        engine->on_report_engine_timer();
        flush();
    }
    EXPECT_TRUE(engine.isNull());
}

// A second preview rebuilds the engine's grid with the new title in row 1, column 1, while the
// preview already open keeps the grid it was given.
TEST_F(ReportPreviewWindows, AnOpenPreviewKeepsItsTable) {
    ReportSettingsWindow& first = open();
    first.controls().title->setText("第一次");
    first.controls().preview->click();
    flush();
    ReportPreview* preview = open_preview();
    ASSERT_NE(preview, nullptr);
    source_->show(); // the database window is the active one again, not the preview
    QApplication::setActiveWindow(source_.get());
    ReportSettingsWindow& second = open();
    second.controls().title->setText("第二次");
    second.controls().preview->click();
    flush();
    EXPECT_EQ(preview->grid().text(1, 1), "第一次");
    EXPECT_EQ(report_state().engine->grid()->text(1, 1), "第二次");
}

TEST_F(ReportPreviewWindows, RefusesAListThatIsNotAReport) {
    QListWidget plain(source_.get());
    ReportSettingsWindow& settings =
        *open_report_settings_for_list(source_.get(), &plain, "", "", "", "");
    QPointer<ReportSettingsWindow> watched = &settings;
    // Checking a print column gets past the column check, so the refusal comes from the list not
    // being a report.
    settings.controls().print_select_all->setChecked(false);
    settings.controls().print_columns->addItem("x");
    settings.controls().print_columns->item(0)->setCheckState(Qt::Checked);
    settings.controls().preview->click();
    flush();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"非报表型列表框，不能预览"});
    // Refusing this list also closes the settings window.
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(open_preview(), nullptr);
}

TEST_F(ReportPreviewWindows, AFontTooLargeForOneRowReturnsToTheSettings) {
    ReportSettingsWindow& settings = open();
    QPointer<ReportSettingsWindow> watched = &settings;
    ASSERT_TRUE(settings.isVisible());
    QLineEdit* font_size = settings.controls().font_size;
    font_size->setFocus();
    // Ctrl+A selects the current size so the typed text replaces it.
    QTest::keyClick(font_size, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(font_size, "99999");
    QTest::mouseClick(settings.controls().preview, Qt::LeftButton);
    flush();
    ASSERT_EQ(box_texts(),
              std::vector<std::string>{
                  "字体太大，一页纸连一行都打印不下，请减小字体大小或选择更大的纸张！"});
    EXPECT_EQ(dialogs_->boxes[0].style, 64);
    EXPECT_EQ(dialogs_->boxes[0].caption, "提示");
    ASSERT_FALSE(watched.isNull());
    // The refusal leaves the window open with the typed size, and opens no preview and shows no
    // engine.
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(font_size->text(), "99999");
    EXPECT_EQ(open_preview(), nullptr);
    EXPECT_FALSE(report_state().engine->isVisible());
}

// Counts the paint events of the report's notice.
class NoticePaints : public QObject {
public:
    // Installed on the application for the object's lifetime, so it sees every widget's events; a
    // paint counts when its widget's top-level window is a visible ReportEngineWindow.
    NoticePaints() { qApp->installEventFilter(this); }
    ~NoticePaints() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    // Returns false in every case so the paint still reaches its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget != nullptr && qobject_cast<ReportEngineWindow*>(widget->window()) &&
                widget->window()->isVisible())
                ++count;
        return false;
    }
};

TEST_F(ReportPreviewWindows, TheNoticePaintsBeforeAndWhileTheTableIsBuilt) {
    NoticePaints paints;
    open().controls().preview->click();
    flush();
    // The notice must be painted before a build that holds the event loop for its whole run.
    EXPECT_GT(paints.count, 0) << "before a build that holds the loop throughout";
    ASSERT_NE(open_preview(), nullptr);
    open_preview()->close();
    flush();

    // Every row takes half a second, so the build runs past its limit, shortened here.
    for (int i = 0; i < 20; ++i)
        add_row({"6901234567899", "桃", "1.00", "10"});
    ReportSettingsWindow& settings = open();
    // The formula spins for 500 ms per row, so the twenty added rows alone would take ten seconds.
    type_formula(settings, "慢",
                 "(function(){var t=Date.now(); while(Date.now()-t<500); return [数 量]})()");
    flush();
    ASSERT_EQ(settings.custom_columns().size(), 1u);
    // The limit is shortened to 2 s so the build stops within the test and the message quotes 2
    // seconds; it is set back to 60 s once the click returns.
    ReportEngineWindow::set_build_time_limit(std::chrono::seconds(2));
    int painted_early = -1;
    int painted_later = -1;
    // Both timers are bound to building, so any timer that has not fired is dropped when the test
    // ends.
    QObject building;
    // Both timers must fire during the build, which shows that events get through; the first also
    // asks the notice to repaint, so the count taken at 1400 ms must be higher.
    QTimer::singleShot(700, &building, [&] {
        painted_early = paints.count;
        report_state().engine->update();
    });
    QTimer::singleShot(1400, &building, [&] { painted_later = paints.count; });
    // Clears the boxes from the first preview so only the time-limit message remains.
    dialogs_->boxes.clear();
    QTest::mouseClick(settings.controls().preview, Qt::LeftButton);
    ReportEngineWindow::set_build_time_limit(std::chrono::seconds(60));
    EXPECT_GT(painted_early, 0);
    EXPECT_GT(painted_later, painted_early);
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{
                  "生成预览的时间超过了2秒，已停止生成！请减少打印的行或简化公式后再试。"});
    EXPECT_TRUE(settings.isVisible());
    EXPECT_FALSE(report_state().engine->isVisible());
    EXPECT_EQ(open_preview(), nullptr);
}

// Thirteen columns of 100 pixels print 250 tenths each, 3250 in all against the printable 1900, so
// the preview asks whether to scale.
class WideReport : public ReportWindowTest {
protected:
    WideReport() {
        QStringList titles;
        for (int c = 1; c <= 13; ++c)
            titles << QString("列%1").arg(c);
        list_->clear();
        list_->setHeaderLabels(titles);
        for (int c = 0; c < 13; ++c)
            list_->header()->resizeSection(c, 100); // 250 tenths each: 3250 on 1900
        std::vector<std::string> cells;
        for (int c = 1; c <= 13; ++c)
            cells.push_back("v" + std::to_string(c));
        add_row(cells);
    }
};

TEST_F(WideReport, CancellingTheScaleQuestionReturnsToTheSettings) {
    ReportSettingsWindow& settings = open();
    QPointer<ReportSettingsWindow> watched = &settings;
    settings.controls().tabs->setCurrentIndex(2);
    dialogs_->box_answers.push_back(platform::kCancel);
    settings.controls().preview->click();
    flush();
    ASSERT_EQ(box_texts(),
              std::vector<std::string>{
                  "列宽超过了设定纸张的宽度，确定将进行缩放打印，取消重新设置合适的纸张！"});
    EXPECT_EQ(dialogs_->boxes[0].style, 33);
    EXPECT_EQ(dialogs_->boxes[0].caption, "询问");
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(settings.isVisible());
    // Cancelling also moves the tabs back from page 2 to page 0.
    EXPECT_EQ(settings.controls().tabs->currentIndex(), 0);
    EXPECT_EQ(open_preview(), nullptr);
    EXPECT_FALSE(report_state().engine->isVisible());
}

TEST_F(WideReport, AcceptingTheScaleQuestionPrintsEveryColumn) {
    ReportSettingsWindow& settings = open();
    settings.controls().page_number->setCurrentIndex(2);
    dialogs_->box_answers.push_back(platform::kOk);
    settings.controls().preview->click();
    flush();
    ReportPreview* preview = open_preview();
    ASSERT_NE(preview, nullptr);
    // Accepting fits the table to the width, clears the chosen page-number position and uses a
    // left margin of 100.
    const ReportPrintSettings& s = preview->grid().print_settings();
    EXPECT_TRUE(s.fit_to_width);
    EXPECT_EQ(s.page_number_position, 0);
    EXPECT_EQ(s.left, 100);

    // Printing to a PDF in the scratch folder and extracting its text checks that each title and
    // each value is printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((scratch_ / "wide.pdf").string()));
    print_report(preview->grid(), printer);
    const std::string text = pdf_text(scratch_ / "wide.pdf");
    for (int c = 1; c <= 13; ++c) {
        EXPECT_NE(text.find("列" + std::to_string(c)), std::string::npos) << c << "\n" << text;
        EXPECT_NE(text.find("v" + std::to_string(c)), std::string::npos) << c << "\n" << text;
    }
}

} // namespace
} // namespace printing
