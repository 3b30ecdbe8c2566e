/*
 * Drives the background window and the setup wizard inside the test process, with message boxes
 * scripted and the two program-end handlers replaced. A fatal end throws `ProgramEnded` out of the
 * call under test, and a deferred end is only recorded in `ended_`. Each test starts the
 * background window on a package written to the scratch folder, clicks through pages by calling
 * the slots directly, then checks pages, buttons, files and the boxes shown. The tests that take
 * no fixture check the drawing helpers: the header title, banner placement, button schemes and
 * gradient pixels.
 */
#include "common/recording_target.h"
#include "installer/background_look.h"
#include "installer/background_window.h"
#include "installer/installer_fixture.h"
#include "installer/installer_state.h"
#include "installer/page_title.h"
#include "installer/wizard_window.h"
#include "platform/program_end.h"
#include "platform/scripted_dialog_host.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

using installer::state;
using test_support::TestPackage;
namespace fs = std::filesystem;

// Thrown by the immediate end handler, so a path that would end the program unwinds to
// `EXPECT_THROW` instead of ending the test run.
struct ProgramEnded {
    int code;
};

// Compared character for character with the box text, including the CR LF pairs.
const char* const kQuitQuestion =
    "您确定要退出吗？\r\n\r\n安装还没有完成，如果您现在关闭安装程序，本软件将不会被安装到您的计算机"
    "中。\r\n\r\n您也可以稍后运行安装程序来完成安装。\r\n\r\n要继续安装，请单击“否”按钮。\r\n要退"
    "出安装，请单击“是”按钮。";

// Closing windows defers removal, and the package is only deleted once that runs. The three passes
// also carry out deferred deletions that are posted while earlier ones are handled.
void run_deferred_deletes() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Wizard : public test_support::InstallerFixture {
protected:
    // Installer state is global, so it is reset here and again in the destructor. The replaced
    // handlers are kept so they can be put back.
    Wizard() {
        installer::reset_state();
        previous_end_ =
            platform::set_immediate_end_handler([](int code) { throw ProgramEnded{code}; });
        previous_deferred_end_ =
            platform::set_program_end_handler([this](int code) { ended_ = code; });
    }
    // The current folder is restored first because a finished installation leaves the product
    // folder current.
    ~Wizard() override {
        fs::current_path(start_folder_);
        platform::set_immediate_end_handler(std::move(previous_end_));
        platform::set_program_end_handler(std::move(previous_deferred_end_));
        installer::reset_state();
    }

    // The background window started on a package, as the program starts it.
    installer::BackgroundWindow& start(const TestPackage& package) {
        // The background window is made with `new` and the fixture never frees it. It goes away
        // through the wizard's own close and deferred deletion, or tests delete it by hand.
        write_package(package_path(), package);
        background_ = new installer::BackgroundWindow;
        background_->on_background_window_created({package_path().string()});
        return *background_;
    }
    fs::path package_path() const { return scratch_ / "包.dat"; }
    // Valid only after `start` and while the wizard still exists.
    installer::WizardWindow& wizard() { return *background_->wizard(); }

    // A snapshot of the page index and whether Back and Next are enabled, compared as a whole in
    // sequences.
    struct Buttons {
        int page;
        bool back;
        bool next;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() {
        return {wizard().current_page(), wizard().back_button()->isEnabled(),
                wizard().next_button()->isEnabled()};
    }

    platform::ScopedScriptedDialogs dialogs_;
    installer::BackgroundWindow* background_ = nullptr;
    // Set only by the deferred end handler; stays empty while the program has not asked to end.
    std::optional<int> ended_;

private:
    // The finished run makes the installation folder current.
    const fs::path start_folder_ = fs::current_path();
    std::function<void(int)> previous_end_;
    std::function<void(int)> previous_deferred_end_;
};

// With no licence and no readme, Next goes from welcome straight to the folder page and Back comes
// straight back. The header is shown only off the welcome page.
TEST_F(Wizard, EmptyLicenceAndReadmeAreSkippedBothWays) {
    start(TestPackage{});
    EXPECT_TRUE(wizard().header()->isHidden());
    wizard().on_wizard_next_clicked();
    EXPECT_EQ(wizard().current_page(), installer::kDirectoryPage);
    EXPECT_FALSE(wizard().header()->isHidden());
    wizard().on_wizard_back_clicked();
    EXPECT_EQ(wizard().current_page(), installer::kWelcomePage);
    EXPECT_TRUE(wizard().header()->isHidden());
}

// Trace: welcome with Back off; licence with Next off until Accept is checked; then three pages
// forward to index 4. Three Backs return to the licence, where Decline is checked again and Next
// is off again.
TEST_F(Wizard, ButtonsFollowEveryStepAndTheLicenceIsDeclinedOnEachVisit) {
    TestPackage p;
    p.licence_text = "协议";
    p.readme_text = "自述";
    start(p);
    std::vector<Buttons> seen{buttons()};
    const auto next = [&] { wizard().on_wizard_next_clicked(), seen.push_back(buttons()); };
    const auto back = [&] { wizard().on_wizard_back_clicked(), seen.push_back(buttons()); };
    next();
    wizard().accept_radio()->setChecked(true);
    seen.push_back(buttons());
    next();
    next();
    next();
    back();
    back();
    back();
    EXPECT_TRUE(wizard().decline_radio()->isChecked());
    EXPECT_EQ(seen, (std::vector<Buttons>{{0, false, true},
                                          {1, true, false},
                                          {1, true, true},
                                          {2, true, true},
                                          {3, true, true},
                                          {4, true, true},
                                          {3, true, true},
                                          {2, true, true},
                                          {1, true, false}}));
    EXPECT_TRUE(dialogs_->boxes.empty());
}

// Back on a licence that was not accepted asks the quit question. The first answer, "no", keeps
// the licence page; the second Back, answered "yes", destroys the wizard.
TEST_F(Wizard, BackFromAnUnacceptedLicenceAsksTheQuitQuestion) {
    TestPackage p;
    p.licence_text = "协议";
    start(p);
    wizard().on_wizard_next_clicked();
    dialogs_->box_answers = {platform::kNo, platform::kYes};
    wizard().on_wizard_back_clicked();
    EXPECT_EQ(wizard().current_page(), installer::kLicencePage);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, kQuitQuestion);
    EXPECT_EQ(dialogs_->boxes[0].caption, "询问");
    EXPECT_EQ(dialogs_->boxes[0].style, 292);
    wizard().on_wizard_back_clicked();
    EXPECT_TRUE(wizard().is_destroyed());
}

// The default directory's drive part is dropped: "d:\产品" becomes "产品" under the scratch home.
TEST_F(Wizard, ProposalAndTextsComeFromTheHeader) {
    TestPackage p;
    p.package_title = "产品";
    p.default_directory = "d:\\产品";
    start(p);
    EXPECT_EQ(wizard().directory_edit()->text().toStdString(), home().string() + "/产品");
    EXPECT_EQ(wizard().welcome_label()->text().toStdString(), "欢迎使用“产品”！");
    EXPECT_EQ(wizard().windowTitle().toStdString(), "产品");
    EXPECT_EQ(wizard().size(), QSize(526, 381));
}

// A folder of only spaces counts as empty; the refusal box keeps the ready page.
TEST_F(Wizard, EmptyFolderIsRefusedOnTheReadyPage) {
    start(TestPackage{});
    for (int i = 0; i < 2; ++i)
        wizard().on_wizard_next_clicked();
    wizard().directory_edit()->setText("   ");
    wizard().on_wizard_next_clicked();
    EXPECT_EQ(wizard().current_page(), installer::kReadyPage);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].text, "所输入安装目录不能为空。");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
}

// On the finished page, Cancel is relabelled Finish and Back is hidden. With "run after exit"
// checked, the main file is started through the desktop. The package survives until deferred
// deletes run, and the program ends with code 0 through the deferred handler.
TEST_F(Wizard, FinishedRunStartsTheProgramAndDeletesThePackage) {
    TestPackage p;
    p.offer_run_after_exit = true;
    p.files = {{.kind = 2, .name = "main.exe", .content = "M"}};
    start(p);
    wizard().on_wizard_next_clicked();
    wizard().directory_edit()->setText(QString::fromStdString(product()));
    wizard().on_wizard_next_clicked();
    wizard().on_wizard_next_clicked();
    EXPECT_EQ(wizard().current_page(), installer::kFinishedPage);
    EXPECT_EQ(wizard().cancel_button()->text().toStdString(), "完成(&F)");
    EXPECT_TRUE(wizard().back_button()->isHidden());
    EXPECT_FALSE(wizard().run_after_exit()->isHidden());
    EXPECT_EQ(test_support::read_file(product() + "/main.exe"), "M");
    wizard().run_after_exit()->setChecked(true);
    wizard().on_wizard_cancel_clicked();
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_EQ(desktop_->started.back(), product() + "/main.exe");
    EXPECT_TRUE(fs::exists(package_path()));
    run_deferred_deletes();
    EXPECT_FALSE(fs::exists(package_path()));
    EXPECT_EQ(ended_, 0);
}

// A Cancel click while copying: "否" goes on without losing a record, "是" stops, removes what
// was staged, closes the wizard and so deletes the package.
TEST_F(Wizard, CancelWhileCopyingAsksAndAnswersAsChosen) {
    // Both answers run in one test; state is reset and a fresh background started each time.
    for (const int answer : {platform::kNo, platform::kYes}) {
        SCOPED_TRACE(answer);
        installer::reset_state();
        TestPackage p;
        p.files = {{.name = "1", .content = "a"}, {.name = "2", .content = "b"}};
        start(p);
        wizard().directory_edit()->setText(QString::fromStdString(product()));
        wizard().on_wizard_next_clicked();
        wizard().on_wizard_next_clicked();
        dialogs_->box_answers = {answer};
        // The zero-delay timer fires only when events are processed. So the Cancel click arrives
        // while the copy started by the next Next is running.
        QTimer::singleShot(0, &wizard(), [this] { wizard().on_wizard_cancel_clicked(); });
        wizard().on_wizard_next_clicked();
        if (answer == platform::kNo) {
            EXPECT_EQ(wizard().current_page(), installer::kFinishedPage);
            EXPECT_TRUE(fs::exists(product() + "/1"));
            EXPECT_TRUE(fs::exists(product() + "/2"));
        } else {
            EXPECT_TRUE(wizard().is_destroyed());
            EXPECT_FALSE(fs::exists(product()));
            run_deferred_deletes();
            EXPECT_FALSE(fs::exists(package_path()));
        }
        ASSERT_EQ(dialogs_->boxes.size(), 1u);
        EXPECT_EQ(dialogs_->boxes[0].style, 292);
        dialogs_->boxes.clear();
        // The "no" run leaves a finished wizard and a product folder behind. They are closed and
        // removed so the "yes" run can check that no product folder exists.
        if (answer == platform::kNo) {
            wizard().on_wizard_cancel_clicked();
            run_deferred_deletes();
            fs::remove_all(product());
        }
    }
}

// A file taken from the current folder that is missing is fatal. The end handler throws, the
// package stays, and the background is deleted by hand since nothing closed it.
TEST_F(Wizard, FatalFailureEndsAtOnceAndThePackageStays) {
    TestPackage p;
    p.files = {{.name = "missing.bin", .from_current_folder = true}};
    start(p);
    wizard().directory_edit()->setText(QString::fromStdString(product()));
    wizard().on_wizard_next_clicked();
    wizard().on_wizard_next_clicked();
    EXPECT_THROW(wizard().on_wizard_next_clicked(), ProgramEnded);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].caption, "错误");
    EXPECT_EQ(dialogs_->boxes[0].text.rfind("复制文件“", 0), 0u);
    run_deferred_deletes();
    EXPECT_TRUE(fs::exists(package_path()));
    delete background_;
}

// Every refusal ends the program with one error box of style 16. A default directory holding CR LF
// and a section line is refused as a parse failure, like a file that is not a package at all.
TEST_F(Wizard, StartUpRefusalsShowTheirBoxAndKeepThePackage) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    test_support::write_file(scratch_ / "bad.dat", "not a package");
    TestPackage injecting;
    injecting.default_directory = "产品\r\n[uninstall]\r\n1=/home";
    write_package(scratch_ / "injecting.dat", injecting);
    const Case cases[] = {
        {{}, "命令行错误!"},
        {{"a", "b"}, "命令行错误!"},
        {{(scratch_ / "none.dat").string()}, "数据文件名不存在!"},
        {{(scratch_ / "bad.dat").string()}, "读取或解析数据文件失败!"},
        {{(scratch_ / "injecting.dat").string()}, "读取或解析数据文件失败!"},
    };
    for (const Case& c : cases) {
        // A fresh stack window per case, since each refusal ends it by throwing.
        installer::BackgroundWindow window;
        dialogs_->boxes.clear();
        EXPECT_THROW(window.on_background_window_created(c.arguments), ProgramEnded);
        ASSERT_EQ(dialogs_->boxes.size(), 1u);
        EXPECT_EQ(dialogs_->boxes[0].text, c.message);
        EXPECT_EQ(dialogs_->boxes[0].caption, "错误");
        EXPECT_EQ(dialogs_->boxes[0].style, 16);
    }
    EXPECT_TRUE(fs::exists(scratch_ / "bad.dat"));
}

// The package has no banner picture, so the stored position 4 is replaced by -1 and the banner
// label is hidden.
TEST_F(Wizard, BackgroundTakesCaptionAndHidesAnEmptyBanner) {
    TestPackage p;
    p.package_title = "产品";
    p.caption_with_title = true;
    p.banner_position = 4;
    start(p);
    EXPECT_EQ(background_->windowTitle().toStdString(), "产品 安装");
    EXPECT_EQ(state().g_package_header.banner_position, -1);
    EXPECT_TRUE(background_->banner()->isHidden());
    EXPECT_TRUE(background_->isVisible());
    delete background_;
}

// The wizard is the background's transient dialogue, so a click on the background never
// covers it.
TEST_F(Wizard, WizardStaysAboveTheBackground) {
    start(TestPackage{});
    ASSERT_TRUE(background_->isVisible());
    ASSERT_TRUE(wizard().isVisible());
    ASSERT_NE(background_->windowHandle(), nullptr);
    EXPECT_EQ(wizard().windowHandle()->transientParent(), background_->windowHandle());
    // Only a dialogue's transient parent reaches the window system (WM_TRANSIENT_FOR).
    EXPECT_EQ(wizard().windowHandle()->type(), Qt::Dialog);
    delete background_;
}

// The largest stored mode has no successor in 32 bits; it counts as the last mode.
TEST_F(Wizard, LargestGradientModeDrawsTheLastMode) {
    TestPackage p;
    p.gradient_background = true;
    p.gradient_mode = 2147483647;
    p.gradient_colour_1 = 0x000000;
    p.gradient_colour_2 = 0xFFFFFF;
    p.gradient_colour_3 = static_cast<std::int32_t>(0xFF000000);
    start(p);
    const QImage drawn = background_->background_label()->pixmap().toImage();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32),
              installer::draw_gradient(8, {0x000000, 0xFFFFFF, 0xFF000000}, background_->size()));
    delete background_;
}

// A wizard-only package keeps the background hidden and gives the lone wizard a minimise button.
// The wizard is deleted directly here for cleanup.
TEST_F(Wizard, WizardOnlyKeepsTheBackgroundHidden) {
    TestPackage p;
    p.wizard_only = true;
    start(p);
    EXPECT_FALSE(background_->isVisible());
    EXPECT_TRUE(wizard().isVisible());
    EXPECT_TRUE(wizard().windowFlags() & Qt::WindowMinimizeButtonHint);
    delete background_->wizard();
    run_deferred_deletes();
}

// For a header 493 wide, the grey shadow sits at (493 − width − 54, 36). The coloured bold text
// sits one pixel left of it and one pixel up.
TEST(PageTitle, ShadowAndTextSitAtTheRightOfTheHeader) {
    common::RecordingTarget target;
    installer::draw_title_text(target, "许可协议", 493, 1.0);
    const auto texts = target.texts_of("许可协议");
    ASSERT_EQ(texts.size(), 2u);
    const int width = target.measure_text("许可协议").width;
    EXPECT_EQ(std::pair(texts[0].x1, texts[0].y1), std::pair(493 - width - 54, 36));
    EXPECT_EQ(texts[0].state.text_colour, 0x606060u);
    EXPECT_EQ(std::pair(texts[1].x1, texts[1].y1), std::pair(493 - width - 55, 35));
    EXPECT_EQ(texts[1].state.text_colour, 0x2DFF2Du);
    EXPECT_TRUE(texts[1].state.font.bold);
    EXPECT_EQ(texts[1].state.font.face, "宋体");
}

// Positions 0 to 8 fill a three-by-three grid row by row. With 801×600 and a 300×100 banner, the
// centre is ((801−300)/2, (600−100)/2) = (250, 250), and the right column starts at 801−300 = 501.
TEST(BackgroundLook, BannerSitsInItsCellAndPositionsAboveEightCountAsEight) {
    const QSize client(801, 600), banner(300, 100);
    EXPECT_EQ(installer::banner_place(4, client, banner), QPoint(250, 250));
    EXPECT_EQ(installer::banner_place(0, client, banner), QPoint(0, 0));
    EXPECT_EQ(installer::banner_place(5, client, banner), QPoint(501, 250));
    EXPECT_EQ(installer::banner_place(7, client, banner), QPoint(250, 500));
    EXPECT_EQ(installer::banner_place(9, client, banner),
              installer::banner_place(8, client, banner));
    EXPECT_EQ(installer::banner_place(8, client, banner), QPoint(501, 500));
}

// Each scheme draws a disabled button unlike an enabled one.
TEST(BackgroundLook, EverySchemeShowsDisabledButtonsAsDisabled) {
    // The style is applied globally, so scheme 0 is restored afterwards for the tests that follow.
    for (const int scheme : {1, 2, 3}) {
        SCOPED_TRACE(scheme);
        installer::apply_control_style(scheme);
        const auto drawn = [](bool enabled) {
            QPushButton button("下一步>>(&N)");
            button.resize(96, 24);
            button.setEnabled(enabled);
            return button.grab().toImage();
        };
        EXPECT_NE(drawn(true), drawn(false));
    }
    installer::apply_control_style(0);
}

// Mode 1 runs top to bottom: row y of height 11 gets 255·y/11, truncated, so row 10 is 231. Mode 6
// has black at the right edge. Mode 0, or only one real colour before the 0xFF000000 entries,
// yields a null image.
TEST(BackgroundLook, GradientPixelsFollowModeAndSegments) {
    const installer::GradientColours black_white{0x000000, 0xFFFFFF, 0xFF000000};
    const QImage down = installer::draw_gradient(1, black_white, QSize(4, 11));
    EXPECT_EQ(down.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(down.pixel(3, 5), qRgb(115, 115, 115)); // 255 * 5 / 11, truncated
    EXPECT_EQ(down.pixel(0, 10), qRgb(231, 231, 231));
    const QImage left = installer::draw_gradient(6, black_white, QSize(11, 2));
    EXPECT_EQ(left.pixel(10, 0), qRgb(0, 0, 0));
    // Diagonal: L = 2 * min(w, h) = 10; from the corner the sum of both distances.
    const QImage diagonal = installer::draw_gradient(3, black_white, QSize(5, 8));
    EXPECT_EQ(diagonal.pixel(2, 3), qRgb(127, 127, 127));
    EXPECT_EQ(diagonal.pixel(4, 7), qRgb(255, 255, 255)); // past the last segment
    // Three colours: two segments of 5 over a height of 11 (integer division).
    const installer::GradientColours three{0x0000FF, 0x00FF00, 0xFF0000};
    const QImage red_green_blue = installer::draw_gradient(1, three, QSize(1, 11));
    EXPECT_EQ(red_green_blue.pixel(0, 5), qRgb(0, 255, 0));
    EXPECT_EQ(red_green_blue.pixel(0, 10), qRgb(0, 0, 255));
    EXPECT_TRUE(installer::draw_gradient(0, three, QSize(5, 5)).isNull());
    EXPECT_TRUE(installer::draw_gradient(1, {0x00FF, 0xFF000000, 0xFF000000}, {5, 5}).isNull());
    EXPECT_EQ(installer::draw_gradient(12, black_white, {3, 3}).pixel(0, 2), qRgb(0, 0, 0));
}

} // namespace
