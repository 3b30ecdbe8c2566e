/*
 * Tests the generator's start-up by building a MainWindow inside the test process and calling
 * on_main_window_created, with the splash closed by a queued click. The fixture fixes the calendar
 * day and swaps the program-end handler for one that records exit codes in end_codes_. It also
 * scripts dialogs so that message boxes land in dialogs_ instead of being shown, and TearDown
 * undoes both before releasing the globals. The cases cover the stored font, finishing an
 * interrupted restore, the status bar, the splash timer, the frame buttons through a recording
 * desktop host, and the single-instance check.
 */
#include "common/form_loader.h"
#include "database/barcode_database.h"
#include "database/database_settings.h"
#include "database/record_file_engine.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "generation/single_instance.h"
#include "generation/splash_window.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/named_mutex.h"
#include "platform/program_end.h"
#include "platform/scripted_dialog_host.h"
#include "resources/stored_files.h"
#include "splash_click.h"
#include "support/program_copy.h"
#include "support/scratch_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTimer>
#include <gtest/gtest.h>

namespace generation {
namespace {

using test_support::read_file;

class StartUp : public ::testing::Test {
protected:
    // The globals are set up before the end handler is replaced, and the fixed day is the one each
    // start sees unless a case sets another.
    void SetUp() override {
        init_globals();
        // Recording the code instead of ending lets a test assert every exit the code under test
        // asked for. The old handler is kept so that TearDown can put it back.
        previous_end_ =
            platform::set_program_end_handler([this](int code) { end_codes_.push_back(code); });
        platform::set_fixed_today(platform::CalendarDate{2026, 12, 13, 0});
    }
    // Undoes SetUp in reverse order, so the globals are released only after the real date and end
    // handler are back.
    void TearDown() override {
        platform::set_fixed_today(std::nullopt);
        platform::set_program_end_handler(previous_end_);
        release_globals();
    }

    // The click is queued before on_main_window_created so that it fires inside the splash's modal
    // loop. Without it, each start would wait out the splash timer of 4000 ms.
    void start(MainWindow& window) {
        click_splash_when_shown();
        window.on_main_window_created();
    }

    test_support::ScratchFolder scratch_;
    platform::ScopedScriptedDialogs dialogs_;
    std::vector<int> end_codes_;
    std::function<void(int)> previous_end_;
};

TEST_F(StartUp, WritesRegistersAndSelectsTheStoredFont) {
    // The family must be absent beforehand, so that any registration seen afterwards comes from
    // this start.
    ASSERT_FALSE(QFontDatabase::families().contains("OCR-B 10 BT"));
    MainWindow window;
    start(window);

    const QByteArray stored = resources::ocr_font_bytes();
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(read_file(scratch_ / "Ocrb10n.ttf"), stored.toStdString());
    EXPECT_TRUE(QFontDatabase::families().contains("OCR-B 10 BT"));
    EXPECT_EQ(window.controls().digit_font_combo->currentText(), "OCR-B 10 BT");
    // Both font lists must hold the same families, the stored one included.
    EXPECT_EQ(window.controls().digit_font_combo->count(),
              window.controls().text_font_combo->count());
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(end_codes_.empty());
}

// A file of that name in the user's fonts folder counts as installed. The copy in the program
// folder is still written, but the family is neither registered nor selected.
TEST_F(StartUp, FontInTheFontsFolderIsNotRegisteredAgain) {
    const auto fonts = scratch_ / "userdata" / "fonts";
    std::filesystem::create_directories(fonts);
    test_support::write_file(fonts / "Ocrb10n.ttf", "installed");
    MainWindow window;
    start(window);

    EXPECT_TRUE(std::filesystem::exists(scratch_ / "Ocrb10n.ttf"));
    EXPECT_FALSE(QFontDatabase::families().contains("OCR-B 10 BT"));
    EXPECT_NE(window.controls().digit_font_combo->currentText(), "OCR-B 10 BT");
}

TEST_F(StartUp, ExistingFontFileIsLeftAsItIs) {
    // A file already at that place, even one that is not a font, is not overwritten.
    test_support::write_file(scratch_ / "Ocrb10n.ttf", "kept");
    MainWindow window;
    start(window);
    EXPECT_EQ(read_file(scratch_ / "Ocrb10n.ttf"), "kept");
}

// A restore killed after it moved the old data folder aside, before the new one, checked
// whole, took its name.
TEST_F(StartUp, PutsInTheDataFolderOfARestoreCutOffMidway) {
    // Builds two complete data folders with the delivered files and the default password, each
    // holding one record. One is parked as data.checked with code "new", the other as
    // data.replaced with code "old". Start-up must put the checked one in place and remove both
    // leftovers.
    const std::string password = database::DatabaseSettings{}.database_password;
    for (const auto& [folder, code] :
         {std::pair{"data.checked", "new"}, {"data.replaced", "old"}}) {
        const auto made = scratch_ / "made";
        ASSERT_TRUE(database::make_delivered_files(made, password));
        database::RecordFileEngine engine;
        ASSERT_TRUE(engine.open(database::barcode_database_file(made), "data", password));
        ASSERT_TRUE(engine.add_record({std::string(), std::string(code)}));
        engine.close_all();
        // The folder moves out of made, so the next pass starts without a data folder there.
        std::filesystem::rename(made / "data", scratch_ / folder);
    }
    MainWindow window;
    start(window);
    database::RecordFileEngine engine;
    // The data now under the program folder must be the checked copy, so its first record reads
    // "new".
    ASSERT_TRUE(engine.open(database::barcode_database_file(scratch_.path()), "data", password));
    ASSERT_TRUE(engine.go_to_first());
    EXPECT_EQ(engine.read_field(database::kCode), database::FieldValue(std::string("new")));
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "data.checked"));
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "data.replaced"));
}

TEST_F(StartUp, StatusBarShowsPrinterAndDate) {
    struct DateCase {
        platform::CalendarDate date;
        const char* expected;
    };
    // The cases show month and day written without leading zeros, and the weekday name following
    // the fourth date field.
    const DateCase cases[] = {
        /* 0*/ {{2026, 12, 13, 0}, "  2026年12月13日   星期日    祝您工作开心！"},
        /* 1*/ {{2027, 1, 6, 3}, "  2027年1月6日   星期三    祝您工作开心！"},
        /* 2*/ {{2026, 10, 3, 6}, "  2026年10月3日   星期六    祝您工作开心！"},
    };
    for (const DateCase& c : cases) {
        platform::set_fixed_today(c.date);
        MainWindow window;
        start(window);
        EXPECT_EQ(window.controls().status_bar->part_text(3).toStdString(), c.expected);
        // No printer on a test machine: the part holds the single space.
        EXPECT_TRUE(window.controls().status_bar->part_text(1).startsWith(' '));
        // Each start takes the single-instance lock. Without releasing it, the next window in the
        // loop would find another instance and warn instead of starting.
        close_instance_mutex();
    }
}

TEST_F(StartUp, SplashSetsTheTitleAndVersionAndClosesOnItsTimer) {
    SplashWindow splash;
    // The constructor alone sets the message title and starts the timer, before any exec.
    EXPECT_EQ(globals().g_message_title, "Zorvik:");
    EXPECT_TRUE(splash.timer().isActive());
    EXPECT_EQ(splash.timer().interval(), 4000);
    EXPECT_TRUE(splash.timer().isSingleShot());
    EXPECT_EQ(splash.timer().timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(common::find_control<QLabel>(&splash, "版权文字")->text().endsWith("版本: 6.0"));

    // The interval is cut to 1 ms from inside the loop, so exec returns at once through the timer
    // rather than after four seconds.
    QTimer::singleShot(0, &splash, [&] { splash.timer().setInterval(1); });
    splash.exec(); // returns only when the timer has closed the window
    EXPECT_FALSE(splash.isVisible());
    EXPECT_FALSE(splash.timer().isActive());
}

// Without input the splash stays its whole 4 seconds, never a little less.
TEST_F(StartUp, SplashClosesNotBeforeFourSeconds) {
    // The time is measured from after construction, so it can only come out shorter than the
    // timer's real span. With the precise timer type, it must still reach 4000 ms.
    SplashWindow splash; // its timer runs from here
    QElapsedTimer shown;
    shown.start();
    splash.exec();
    EXPECT_GE(shown.elapsed(), 4000);
}

TEST_F(StartUp, FrameButtons) {
    auto desktop = std::make_unique<platform::RecordingDesktopHost>();
    auto* recorded = desktop.get();
    // Registering a program for .chm makes help open the compiled help file in the program folder.
    recorded->extensions_with_program = {".chm"};
    auto previous = platform::set_desktop_host(std::move(desktop));
    MainWindow window;
    window.controls().help_button->click();
    window.on_main_about_label_clicked();
    window.controls().close_button->click();
    // Putting the old host back hands the recording host back too. Keeping it in recording keeps
    // recorded valid for the checks below.
    const auto recording = platform::set_desktop_host(std::move(previous));

    ASSERT_EQ(recorded->opened.size(), 2u);
    EXPECT_EQ(recorded->opened[0], (scratch_ / "Zorvik.chm").string());
    EXPECT_EQ(recorded->opened[1], window.controls().web_link->address().toStdString());
    // The close button ends the program with code 0, recorded by the fixture instead of exiting.
    EXPECT_EQ(end_codes_, std::vector<int>{0});
}

// Without a viewer for the compiled help the same pages open in the browser; the build puts
// them into the program folder.
TEST_F(StartUp, HelpWithoutAViewerOpensTheHtmlPages) {
    auto desktop = std::make_unique<platform::RecordingDesktopHost>();
    auto* recorded = desktop.get();
    // With no extension registered, help falls back to help/index.html in the program folder.
    auto previous = platform::set_desktop_host(std::move(desktop));
    MainWindow window;
    window.controls().help_button->click();
    const auto recording = platform::set_desktop_host(std::move(previous));

    EXPECT_EQ(recorded->opened,
              std::vector<std::string>{(scratch_ / "help" / "index.html").string()});
    // The built copy of the pages must match the source pages byte for byte.
    const std::filesystem::path built = test_support::built_program_folder() / "help";
    EXPECT_EQ(read_file(built / "index.html"),
              read_file(std::filesystem::path(TEST_SOURCE_DIR) / ".." / "resources" / "help" /
                        "index.html"));
}

// A second instance shows its warning with no empty main window behind it.
TEST_F(StartUp, MainWindowShowsOnlyWhenNoOtherInstanceRuns) {
    {
        // Holding the named lock in this scope plays the part of a running instance, and it is
        // released at the closing brace.
        auto other_instance = platform::NamedMutex::create("Kestrune");
        ASSERT_TRUE(other_instance);
        MainWindow second;
        start(second);
        EXPECT_FALSE(second.isVisible());
        ASSERT_EQ(dialogs_->boxes.size(), 1u);
        EXPECT_EQ(dialogs_->boxes[0].text, "请不要重复运行本程序！");
        EXPECT_EQ(end_codes_, std::vector<int>{0});
    }
    // A window is not shown by its constructor, only by a start that finds no other instance.
    MainWindow first;
    EXPECT_FALSE(first.isVisible());
    start(first);
    EXPECT_TRUE(first.isVisible());
    // The first start after the lock is freed adds no new box.
    EXPECT_EQ(dialogs_->boxes.size(), 1u);
}

// The main window keeps its size, so its frame offers no maximise button.
TEST_F(StartUp, MainWindowOffersNoMaximiseButton) {
    MainWindow window;
    // Equal minimum and maximum sizes fix the window at 800 by 600.
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    EXPECT_EQ(window.maximumSize(), QSize(800, 600));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

} // namespace
} // namespace generation
