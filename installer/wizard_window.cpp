/*
 * Drives the install wizard: its pages sit in a QTabWidget with the tab bar hidden, so pages
 * change only through Back and Next. These skip the licence and readme pages when the package has
 * no text for them. Texts, window flags, pictures and the proposed folder come from the package
 * header in the shared installer state, and Next on the ready page hands over to run_installation.
 * Closing, Cancel and a stopped installation end the wizard through destroy_wizard, so handlers
 * check destroying_ after any step that may end it.
 */
#include "installer/wizard_window.h"

#include "common/form_loader.h"
#include "common/painter_target.h"
#include "installer/install_folder.h"
#include "installer/installer_state.h"
#include "installer/package_picture.h"
#include "installer/page_title.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/setup_library.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTabBar>

#include <filesystem>

namespace installer {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

constexpr char kQuitQuestion[] =
    "您确定要退出吗？\r\n\r\n安装还没有完成，如果您现在关闭安装程序，本软件将不会被安装到您的计算机"
    "中。\r\n\r\n您也可以稍后运行安装程序来完成安装。\r\n\r\n要继续安装，请单击“否”按钮。\r\n要退"
    "出安装，请单击“是”按钮。";

} // namespace

std::string page_title_of(int page) {
    static const char* const titles[] = {"",         "许可协议",        "自述文本", "安装目录",
                                         "开始安装", "正在复制文件...", "安装成功!"};
    // An index outside 0 to kFinishedPage gives an empty title rather than reading past the table.
    return page >= 0 && page <= kFinishedPage ? titles[page] : "";
}

WizardWindow::WizardWindow(QWidget* owner)
    : QWidget(owner, Qt::Window), form_(common::load_form("wizard_window", this)),
      pages_(common::find_control<QTabWidget>(form_, "选择夹1")),
      side_(common::find_control<common::PictureBox>(form_, "图片框1")),
      header_(common::find_control<common::PictureBox>(form_, "画板1")),
      header_caption_(common::find_control<QLabel>(form_, "标签1")),
      header_line_(common::find_control<QFrame>(form_, "外形框1")),
      welcome_(common::find_control<QLabel>(form_, "欢迎标签")),
      licence_(common::find_control<QPlainTextEdit>(form_, "协议编辑框")),
      accept_(common::find_control<QRadioButton>(form_, "接受单选框")),
      decline_(common::find_control<QRadioButton>(form_, "不接受单选框")),
      readme_(common::find_control<QPlainTextEdit>(form_, "自述文本编辑框")),
      install_dir_text_(common::find_control<QLabel>(form_, "安装目录标签")),
      directory_(common::find_control<QLineEdit>(form_, "目录编辑框")),
      browse_(common::find_control<QPushButton>(form_, "浏览目录按钮")),
      ready_text_(common::find_control<QLabel>(form_, "开始安装标签")),
      file_name_(common::find_control<QLabel>(form_, "文件名标签")),
      progress_(common::find_control<QProgressBar>(form_, "复制进度条")),
      finished_text_(common::find_control<QLabel>(form_, "安装成功标签")),
      run_after_exit_(common::find_control<QCheckBox>(form_, "退出启动选择框")),
      back_(common::find_control<QPushButton>(form_, "上一步按钮")),
      next_(common::find_control<QPushButton>(form_, "下一步按钮")),
      cancel_(common::find_control<QPushButton>(form_, "取消按钮")) {
    setObjectName("WizardWindow");
    setFixedSize(526, 381);
    header_->raise();
    pages_->tabBar()->hide();
    connect(next_, &QPushButton::clicked, this, &WizardWindow::on_wizard_next_clicked);
    connect(back_, &QPushButton::clicked, this, &WizardWindow::on_wizard_back_clicked);
    connect(cancel_, &QPushButton::clicked, this, &WizardWindow::on_wizard_cancel_clicked);
    connect(browse_, &QPushButton::clicked, this, &WizardWindow::on_wizard_browse_clicked);
    connect(accept_, &QRadioButton::toggled, this, &WizardWindow::update_navigation_buttons);
    directory_->installEventFilter(this);
    on_wizard_window_created();
}

WizardWindow::~WizardWindow() {
    on_wizard_window_destroyed();
}

void WizardWindow::on_wizard_window_created() {
    const PackageHeader& h = state().g_package_header;
    const std::string& t = h.package_title;
    setWindowTitle(q(t));
    // Owned by the background, the wizard is its dialogue: the window system then keeps it
    // above the background (a plain window type carries no such hint to it).
    Qt::WindowFlags flags = (parentWidget() ? Qt::Dialog : Qt::Window) | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint;
    if (h.wizard_only)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    side_->setPixmap(QPixmap::fromImage(package_picture(h.side_picture)));
    header_->hide();
    welcome_->setText(q("欢迎使用“" + t + "”！"));
    licence_->setPlainText(q(h.licence_text));
    readme_->setPlainText(q(h.readme_text));
    install_dir_text_->setText(
        q("安装程序将安装“" + t +
          "”到下面的目录中。\r\n\r\n若想安装到不同的目录，请直接在编辑框中输入新的目录路径。"
          "\r\n\r\n您可以选择“取消”退出安装程序从而不安装“" +
          t + "”"));
    // Kept in the state as well as shown; run_installation later reads the box's text, not this
    // value.
    state().g_install_dir =
        propose_install_folder(h.default_directory, h.under_program_files, system_folder_mapping());
    directory_->setText(q(state().g_install_dir));
    ready_text_->setText(
        q("现在准备安装“" + t +
          "”。\r\n\r\n单击“下一步”按钮开始安装或单击“上一步”按钮重新输入安装信息。"));
    finished_text_->setText(q("“" + t + "”已经被成功安装。\r\n\r\n单击“完成”按钮退出安装程序。"));
    update_navigation_buttons();
}

void WizardWindow::update_navigation_buttons() {
    const int p = current_page();
    // Back works from the licence page through the ready page; Next is off while copying, and on
    // the licence page until the licence is accepted.
    const bool back_enabled = p >= kLicencePage && p <= kReadyPage;
    const bool next_enabled = !(p == kCopyingPage || (p == kLicencePage && !accept_->isChecked()));
    if (back_->isEnabled() != back_enabled)
        back_->setEnabled(back_enabled);
    if (next_->isEnabled() != next_enabled)
        next_->setEnabled(next_enabled);
}

void WizardWindow::navigate_page(bool forward) {
    const PackageHeader& h = state().g_package_header;
    const int a = current_page();
    int n = a;
    // Example: going forward from the welcome page with no licence text skips to the readme page;
    // with no readme text either, it skips on to the directory page.
    do
        n += forward ? 1 : -1;
    while ((n == kLicencePage && h.licence_text.empty()) ||
           (n == kReadmePage && h.readme_text.empty()));
    // Back on the welcome page gives -1, clamped to 0, which equals the current page, so nothing
    // changes.
    n = std::clamp(n, 0, static_cast<int>(kCopyingPage));
    if (n == a)
        return;
    // Leaving the licence page without acceptance asks whether to quit; whatever the answer, the
    // page stays.
    if (a == kLicencePage && !accept_->isChecked()) {
        if (!ask_continue_installation())
            destroy_wizard();
        return;
    }
    // Arriving at the licence page resets the choice to decline, so the licence must be accepted
    // each time.
    if (n == kLicencePage) {
        accept_->setChecked(false);
        decline_->setChecked(true);
    }
    pages_->setCurrentIndex(n);
}

void WizardWindow::on_wizard_next_clicked() {
    if (current_page() <= kDirectoryPage)
        navigate_page(true);
    else if (current_page() == kReadyPage)
        run_installation();
    // navigate_page and run_installation may have ended the wizard; nothing more is done to a
    // window that is going.
    if (destroying_)
        return;
    header_->show();
    draw_current_title();
    show_header_chrome(true);
    update_navigation_buttons();
}

void WizardWindow::on_wizard_back_clicked() {
    if (current_page() <= kReadyPage)
        navigate_page(false);
    if (destroying_)
        return;
    if (current_page() == kWelcomePage) {
        header_->hide();
        show_header_chrome(false);
    } else {
        draw_current_title();
    }
    update_navigation_buttons();
}

void WizardWindow::show_header_chrome(bool visible) {
    header_caption_->setVisible(visible);
    header_line_->setVisible(visible);
}

void WizardWindow::draw_current_title() {
    draw_page_title(page_title_of(current_page()));
}

void WizardWindow::on_wizard_cancel_clicked() {
    InstallerState& s = state();
    // While copying, Cancel only clears the flag; the stop callback asks the question at its next
    // poll.
    if (s.g_copying) {
        s.g_copying = false;
        return;
    }
    // Before installation, choosing to go on keeps the wizard. After it, ask_continue_installation
    // returns false without asking, so Cancel, now labelled Finish, closes the wizard.
    if (ask_continue_installation()) {
        update_navigation_buttons();
        return;
    }
    if (s.g_installed) {
        // The installation folder becomes the current one unless g_directory_set shows this was
        // done already; then the main program starts if chosen.
        if (!s.g_directory_set) {
            std::error_code ignored;
            std::filesystem::current_path(s.g_install_dir, ignored);
            s.g_directory_set = true;
        }
        if (run_after_exit_->isChecked() && !s.g_main_program_path.empty())
            platform::desktop().start_program(s.g_main_program_path, {});
    }
    destroy_wizard();
}

void WizardWindow::on_wizard_browse_clicked() {
    const std::string folder = platform::setup_library().view_dir("请输入欲安装到的目录:");
    if (!folder.empty())
        directory_->setText(q(folder));
    directory_->setFocus();
    update_navigation_buttons();
}

void WizardWindow::on_wizard_directory_key_pressed(int key) {
    // 13 is the carriage-return code that eventFilter passes for both Return and Enter.
    if (key == 13)
        on_wizard_next_clicked();
}

bool WizardWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == directory_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            on_wizard_directory_key_pressed(13);
    }
    return QWidget::eventFilter(watched, event);
}

void WizardWindow::draw_page_title(const std::string& text) {
    const qreal ratio = devicePixelRatioF();
    // The image has the header's size in device pixels, so the picture and title stay sharp on
    // high-density screens.
    QImage image(header_->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    const QImage picture = package_picture(state().g_package_header.header_picture);
    {
        // Scoped so the painter is finished before ImageTarget draws on the same image.
        QPainter painter(&image);
        if (!picture.isNull())
            painter.drawImage(QRect(QPoint(0, 0), header_->size()), picture);
    }
    const double dpi = image.logicalDpiX();
    {
        common::ImageTarget target(image);
        draw_title_text(target, text, header_->width(), common::pixels_to_hundredths(1.0, dpi));
    }
    header_->setPixmap(QPixmap::fromImage(image));
}

bool WizardWindow::ask_continue_installation() {
    if (state().g_installed)
        return false;
    // True only when the user answers No to quitting, that is, chooses to go on.
    return platform::dialogs().message_box(kQuitQuestion, "询问",
                                           platform::kYesNoQuestionNoDefault) == platform::kNo;
}

bool WizardWindow::on_wizard_window_close_requested() {
    return !ask_continue_installation();
}

void WizardWindow::closeEvent(QCloseEvent* event) {
    // A close already begun by destroy_wizard is accepted without asking.
    if (destroying_ || on_wizard_window_close_requested()) {
        event->accept();
        if (!destroying_)
            destroy_wizard();
    } else {
        event->ignore();
    }
}

void WizardWindow::destroy_wizard() {
    if (destroying_)
        return;
    // Set before hide and deleteLater so that later handlers and close events see it. deleteLater
    // deletes the window only once control returns to the event loop.
    destroying_ = true;
    state().g_copying = false;
    hide();
    deleteLater();
}

void WizardWindow::on_wizard_window_destroyed() {
    if (destroyed_)
        destroyed_();
}

} // namespace installer
