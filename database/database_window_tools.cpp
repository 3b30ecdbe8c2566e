/*
 * Handles the window's maintenance commands: clearing all barcode records and the picture folder,
 * reloading the list, opening one shared sort window, and backing up or restoring the data folder
 * as a zip archive. Backup and restore close the barcode database before the zip facility runs and
 * reopen it afterwards. Progress comes through callbacks set in connect_tool_handlers, which show
 * one progress window that is dropped when the operation ends.
 */
#include "database/database_window.h"

#include "database/backup_archive.h"
#include "database/barcode_database.h"
#include "database/record_texts.h"
#include "database/restore_archive.h"
#include "database/writable_probe.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/program_folder.h"

#include <cstdio>
#include <system_error>

namespace database {
namespace {

constexpr const char* kCaption = "Zorvik:";

void tell(const std::string& text, int style) {
    platform::dialogs().message_box(text, kCaption, style);
}

// Bytes in GB (of 2^30 bytes), one decimal.
std::string gigabytes(std::uint64_t bytes) {
    char text[32];
    // 1 << 30 is 1073741824, so 1610612736 bytes print as "1.5".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1 << 30));
    return text;
}

// A backup that its restore would refuse is never written: the user learns why.
std::string refused_backup_text(const EntryRefusal& refusal) {
    // Any reason other than too large gives the text that names the refused entry.
    if (refusal.reason == EntryRefusal::Reason::kTooLarge)
        return "备份失败！原因：数据文件夹中的文件共 " + gigabytes(refusal.total) +
               " GB，超过了恢复时所能接受的 " + gigabytes(kLargestRestoredData) +
               " GB，这样的备份无法恢复！";
    return "备份失败！原因：数据文件夹中的“" + refusal.name +
           "”在恢复时不能接受，这样的备份无法恢复！";
}

// The pictures go only when their folder can be written; otherwise they all stay.
void empty_picture_folder() {
    const auto folder = picture_folder(platform::program_folder());
    if (!is_folder_writable(folder))
        return;
    std::error_code ignored;
    // Errors are ignored, and the caller is told nothing either way; on success the folder exists
    // again, empty.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
}

} // namespace

void DatabaseWindow::connect_tool_handlers() {
    connect(c_.clear_action, &QAction::triggered, this,
            &DatabaseWindow::on_database_clear_all_selected);
    connect(c_.reload_action, &QAction::triggered, this,
            &DatabaseWindow::on_database_reload_selected);
    connect(c_.sort_button, &QPushButton::clicked, this, &DatabaseWindow::on_database_sort_clicked);
    connect(c_.backup_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_backup_clicked);
    connect(c_.restore_button, &QPushButton::clicked, this,
            &DatabaseWindow::on_database_restore_clicked);
    // show_zip_progress sets the bar's maximum to 100, so these positions act as percentages.
    zip_.set_pack_progress([this](int position) { on_database_zip_compress_progress(position); });
    zip_.set_unpack_progress([this](int position) { on_database_zip_extract_progress(position); });
}

void DatabaseWindow::on_database_clear_all_selected() {
    // Anything but Yes, including closing the box, cancels.
    if (platform::dialogs().message_box("你真的要删除所有的资料吗？", kCaption,
                                        platform::kYesNoQuestion) != platform::kYes)
        return;
    RecordFileEngine& engine = context_.engine;
    engine.set_current_database(kBarcodeAlias);
    engine.go_to_first();
    // The count is read before the clear, so the bar's maximum is the number of records being
    // removed.
    const int count = engine.record_count();
    auto progress_window = std::make_unique<ProgressWindow>("正在删除所有的条码资料...");
    progress_window->bar()->setMaximum(count);
    progress_window->show();
    // The bar only shows that the operation runs.
    progress_window->bar()->setValue(count);
    const bool cleared = engine.clear();
    if (cleared) {
        c_.list->clear_rows();
        set_status(count_with_notice_status(engine.record_count()));
    }
    progress_window.reset();
    if (!cleared) {
        tell(kWriteFailedText, platform::kError);
        return;
    }
    // Indexes and the flush run only after a successful clear, and the pictures are emptied last,
    // so a failed clear keeps them.
    engine.update_indexes();
    engine.flush();
    empty_picture_folder();
}

void DatabaseWindow::on_database_reload_selected() {
    context_.engine.set_current_database(kBarcodeAlias);
    load_database_list(ListLoad::kReload);
}

void DatabaseWindow::on_database_sort_clicked() {
    // One sort window is created on first use and reused afterwards, shown and raised each time.
    if (!sort_window_) {
        sort_window_ = new SortWindow(context_, *this);
        sort_window_->on_sort_window_created();
    }
    sort_window_->show();
    sort_window_->raise();
}

bool DatabaseWindow::reopen_barcode_database() {
    if (open_barcode_database(context_))
        return true;
    tell(open_failure_text(platform::program_folder(), kDatabaseOpenFailedText), platform::kError);
    return false;
}

void DatabaseWindow::on_database_backup_clicked() {
    const auto folder = platform::dialogs().browse_folder(
        "请选择保存备份数据库文件的目录，文件名会自动命名为当天日期的缩写：");
    if (!folder || folder->empty())
        return;
    const std::string archive = backup_archive_path(*folder, platform::today());
    context_.engine.set_current_database(kBarcodeAlias);
    // The barcode database is closed before the folder is packed; reopen_barcode_database follows
    // whatever the result.
    context_.engine.close(kBarcodeAlias);
    EntryRefusal refusal;
    const int result = write_backup(zip_, platform::program_folder(), archive, &refusal);
    zip_progress_.reset();
    if (result == ZipFacility::kDone)
        tell("备份成功！全路径：" + archive, platform::kInformation);
    else if (result == ZipFacility::kRefused)
        tell(refused_backup_text(refusal), platform::kError);
    else
        tell("备份失败！原因：某个文件处于打开状态，清先关闭！", platform::kError);
    reopen_barcode_database();
}

void DatabaseWindow::on_database_restore_clicked() {
    const auto archive = platform::dialogs().open_file({"", "条码库文件(*.Ebak)|*.Ebak", ""});
    if (!archive || archive->empty())
        return;
    context_.engine.set_current_database(kBarcodeAlias);
    context_.engine.close(kBarcodeAlias);
    const int result =
        restore_backup(zip_, platform::program_folder(), *archive, context_.settings);
    zip_progress_.reset();
    if (result == ZipFacility::kDone)
        tell("数据库恢复成功！", platform::kInformation);
    else
        tell("数据库恢复失败！", platform::kError);
    // The list is refilled only when the database reopens; a failed reopen has already shown its
    // error.
    if (reopen_barcode_database())
        load_database_list(ListLoad::kRestoreRefill);
}

void DatabaseWindow::on_database_zip_compress_progress(int position) {
    show_zip_progress("正在备份数据库，请梢后…", position);
}

void DatabaseWindow::on_database_zip_extract_progress(int position) {
    show_zip_progress("正在恢复数据库，请梢后…", position);
}

void DatabaseWindow::show_zip_progress(const char* label, int position) {
    if (!zip_progress_)
        zip_progress_ = std::make_unique<ProgressWindow>(QString());
    zip_progress_->label()->setText(QString::fromUtf8(label));
    zip_progress_->bar()->setMaximum(100);
    zip_progress_->bar()->setValue(position);
    zip_progress_->show();
    zip_progress_->raise();
    zip_events_();
}

} // namespace database
