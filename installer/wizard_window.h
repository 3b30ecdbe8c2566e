/*
 * Declares the installer's setup wizard as a Qt widget whose pages live in one tab widget, so the
 * page shown is simply the tab index and the WizardPage values name those indices. The next, back,
 * cancel and browse handlers and navigate_page move through the pages and refresh the buttons with
 * update_navigation_buttons, while draw_page_title and page_title_of supply the header text for
 * each page. Closing runs through closeEvent, the close-request handler and private teardown,
 * which is where destroying_ and the stored destroyed handler come in. The accessors return the
 * raw control pointers the window keeps as members, so other code can read or drive the controls
 * directly.
 */
#pragma once

#include "common/controls/clickable_label.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <string>

namespace installer {

// These values only match what current_page() reports if the tabs are added to pages_ in this same
// order.
enum WizardPage : int {
    kWelcomePage = 0,
    kLicencePage = 1,
    kReadmePage = 2,
    kDirectoryPage = 3,
    kReadyPage = 4,
    kCopyingPage = 5,
    kFinishedPage = 6,
};

// The setup wizard: welcome, licence, readme, directory, ready, copying and finished pages,
// the header with each page's title, and the quit question.
class WizardWindow : public QWidget {
    Q_OBJECT
public:
    explicit WizardWindow(QWidget* owner = nullptr);
    ~WizardWindow() override;

    void on_wizard_window_created();
    void update_navigation_buttons();
    void navigate_page(bool forward);
    void on_wizard_next_clicked();
    void on_wizard_back_clicked();
    void on_wizard_cancel_clicked();
    void on_wizard_browse_clicked();
    void on_wizard_directory_key_pressed(int key);
    void draw_page_title(const std::string& text);
    bool ask_continue_installation();
    bool on_wizard_window_close_requested();
    void on_wizard_window_destroyed();
    void run_installation();

    // Called once the wizard is destroyed.
    void set_destroyed_handler(std::function<void()> handler) { destroyed_ = std::move(handler); }
    // Only reads destroying_; it says nothing about whether the handler in destroyed_ has already
    // run.
    bool is_destroyed() const { return destroying_; }
    // Returns the tab widget's own index, so compare it with the WizardPage values.
    int current_page() const { return pages_->currentIndex(); }

    QTabWidget* pages() const { return pages_; }
    common::PictureBox* header() const { return header_; }
    QPushButton* back_button() const { return back_; }
    QPushButton* next_button() const { return next_; }
    QPushButton* cancel_button() const { return cancel_; }
    QRadioButton* accept_radio() const { return accept_; }
    QRadioButton* decline_radio() const { return decline_; }
    QLineEdit* directory_edit() const { return directory_; }
    QLabel* file_name_label() const { return file_name_; }
    QProgressBar* progress_bar() const { return progress_; }
    QCheckBox* run_after_exit() const { return run_after_exit_; }
    QLabel* welcome_label() const { return welcome_; }
    QLabel* install_dir_label() const { return install_dir_text_; }
    QLabel* ready_label() const { return ready_text_; }
    QLabel* finished_label() const { return finished_text_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Qt calls this for events of any object that installed the window as its event filter;
    // returning true stops the event from reaching that object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void destroy_wizard();
    void show_header_chrome(bool visible);
    void draw_current_title();
    void finish_installation(const std::string& install_dir, const std::string& main_program);

    QWidget* form_;
    QTabWidget* pages_;          // "选择夹1"
    common::PictureBox* side_;   // "图片框1"
    common::PictureBox* header_; // "画板1"
    QLabel* header_caption_;     // "标签1"
    QFrame* header_line_;        // "外形框1"
    QLabel* welcome_;            // "欢迎标签"
    QPlainTextEdit* licence_;    // "协议编辑框"
    QRadioButton* accept_;       // "接受单选框"
    QRadioButton* decline_;      // "不接受单选框"
    QPlainTextEdit* readme_;     // "自述文本编辑框"
    QLabel* install_dir_text_;   // "安装目录标签"
    QLineEdit* directory_;       // "目录编辑框"
    QPushButton* browse_;        // "浏览目录按钮"
    QLabel* ready_text_;         // "开始安装标签"
    QLabel* file_name_;          // "文件名标签"
    QProgressBar* progress_;     // "复制进度条"
    QLabel* finished_text_;      // "安装成功标签"
    QCheckBox* run_after_exit_;  // "退出启动选择框"
    QPushButton* back_;          // "上一步按钮"
    QPushButton* next_;          // "下一步按钮"
    QPushButton* cancel_;        // "取消按钮"
    // Empty until set_destroyed_handler is called.
    std::function<void()> destroyed_;
    bool destroying_ = false;
};

// The title drawn in the header for a page; empty for the welcome page.
std::string page_title_of(int page);

} // namespace installer
