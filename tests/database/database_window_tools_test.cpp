/*
 * Exercises the database window's clear-all, reload, sort, backup, restore and progress-window
 * actions against the three-record barcode database that SetUp stores. Each test scripts the
 * dialogs_ answers, folders and open paths before it calls a window handler. It then checks the
 * boxes shown, the listed rows, the stored record order and the picture folder. listed_codes reads
 * the list control while stored_codes walks the engine in file order, so a test can tell a change
 * on screen from a change in the file. ProgressPaintWatch hooks the application's event filter to
 * watch the progress window while an archive is packed or unpacked.
 */
#include "barcode_records.h"
#include "common/open_windows.h"
#include "database/backup_archive.h"
#include "database/record_texts.h"
#include "window_fixture.h"
#include "zip_fixtures.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// Text of the box shown when clearing cannot write the record file; the second test expects it as
// the second box, after the confirmation.
constexpr const char* kWriteFailure = "条码库文件写入失败，资料没有保存！";

// Three records whose names (GBK 安 < 北 < 中) and codes sort differently.
class DatabaseToolsTest : public WindowFixture {
protected:
    // Only code 6900000000011 gets a picture, so each picture check has exactly one file to look
    // for; if the window does not open, every test stops here.
    void SetUp() override {
        WindowFixture::SetUp();
        store({{{kCode, std::string("6900000000011")}, {kProductName, std::string("中")}},
               {{kCode, std::string("6900000000028")}, {kProductName, std::string("安")}},
               {{kCode, std::string("6900000000035")}, {kProductName, std::string("北")}}});
        write_file(pictures() / "6900000000011.jpg", "picture");
        ASSERT_NE(open_window(), nullptr);
    }

    fs::path pictures() const { return picture_folder(scratch_.path()); }
    // Column kCode - 1 holds the code because list columns count from zero and field positions
    // from one.
    std::vector<std::string> listed_codes() {
        std::vector<std::string> codes;
        for (int row = 0; row < window_->controls().list->row_count(); ++row)
            codes.push_back(cell(*window_, row, kCode - 1));
        return codes;
    }
    // Fails the test unless exactly one box was shown, and returns an empty static box when none
    // was, so the text and style checks that follow fail instead of reading an empty vector; with
    // several boxes the last one is returned.
    const platform::ShownBox& only_box() {
        EXPECT_EQ(dialogs_->boxes.size(), 1u);
        static const platform::ShownBox none{};
        return dialogs_->boxes.empty() ? none : dialogs_->boxes.back();
    }
    // Makes the barcode alias current first, because a search or restore may leave another
    // database current; the walk stops when skip fails or the position passes the last record.
    std::vector<std::string> stored_codes() {
        std::vector<std::string> codes;
        RecordFileEngine& engine = context_.engine;
        engine.set_current_database(kBarcodeAlias);
        for (bool on = engine.go_to_first(); on && engine.record_number() <= engine.record_count();
             on = engine.skip())
            codes.push_back(std::get<std::string>(*engine.read_field(kCode)));
        return codes;
    }

    // Codes in the order SetUp stored them, which matches neither the name order nor a descending
    // code order.
    const std::vector<std::string> file_order_{"6900000000011", "6900000000028", "6900000000035"};
};

// A No answer leaves every row and the picture; a Yes removes the records and empties the picture
// folder but keeps it, and leaves no progress window open.
TEST_F(DatabaseToolsTest, ClearingAsksAndRemovesRecordsAndPicturesOnYesOnly) {
    dialogs_->box_answers = {platform::kNo};
    window_->on_database_clear_all_selected();
    EXPECT_EQ(only_box().text, "你真的要删除所有的资料吗？");
    EXPECT_EQ(only_box().style, 36);
    EXPECT_EQ(listed_codes(), file_order_);
    EXPECT_TRUE(fs::exists(pictures() / "6900000000011.jpg"));

    for (int run = 0; run < 2; ++run) { // the second run clears an empty database
        // Cleared so that only_box sees only this run's confirmation.
        dialogs_->boxes.clear();
        dialogs_->box_answers = {platform::kYes};
        window_->on_database_clear_all_selected();
        EXPECT_EQ(only_box().text, "你真的要删除所有的资料吗？");
        EXPECT_EQ(window_->controls().list->row_count(), 0);
        EXPECT_EQ(context_.engine.record_count(), 0);
        EXPECT_EQ(status_of(*window_), count_with_notice_status(0));
        EXPECT_TRUE(fs::is_directory(pictures()));
        EXPECT_TRUE(fs::is_empty(pictures()));
        EXPECT_EQ(common::find_open_window("ProgressWindow"), nullptr);
    }
}

// First the probe is blocked so the records go but the picture stays; then the record file is
// closed so nothing at all can be removed.
TEST_F(DatabaseToolsTest, PicturesStayWhenTheirFolderCannotBeWrittenOrTheClearFailed) {
    // The probe file cannot be written where a folder of its name stands.
    fs::create_directories(pictures() / "movaee.movae");
    dialogs_->box_answers = {platform::kYes};
    window_->on_database_clear_all_selected();
    EXPECT_EQ(context_.engine.record_count(), 0);
    EXPECT_TRUE(fs::exists(pictures() / "6900000000011.jpg"));
    // The blocker is removed so that only the closed file stops the second clear.
    fs::remove(pictures() / "movaee.movae");

    // With "data" closed (a reopen that failed) nothing can be removed.
    context_.engine.set_current_database(kBarcodeAlias);
    ASSERT_TRUE(context_.engine.add_record(barcode_record({{kCode, std::string("69000042")}})));
    // The reload lists the one added record, and the list must still show it after the failed
    // clear.
    window_->on_database_reload_selected();
    context_.engine.close(kBarcodeAlias);
    dialogs_->boxes.clear();
    dialogs_->box_answers = {platform::kYes};
    window_->on_database_clear_all_selected();
    // The confirmation comes first and the write failure second.
    ASSERT_EQ(dialogs_->boxes.size(), 2u);
    EXPECT_EQ(dialogs_->boxes[1].text, kWriteFailure);
    EXPECT_EQ(dialogs_->boxes[1].style, 16);
    EXPECT_TRUE(fs::exists(pictures() / "6900000000011.jpg"));
    EXPECT_EQ(window_->controls().list->row_count(), 1);
}

TEST_F(DatabaseToolsTest, ReloadSelectsTheDatabaseAndBringsBackEveryRow) {
    // A search leaves its result database current and lists only the found rows.
    RecordFileEngine& engine = context_.engine;
    engine.go_to_first();
    // Copies only record 6900000000028 into the query result file, which is then opened under the
    // alias "temp".
    ASSERT_TRUE(engine.copy_records(query_result_file(scratch_.path()), [](const Record& r) {
        return std::get<std::string>(*r.field(kCode)) == "6900000000028";
    }));
    ASSERT_TRUE(engine.open(query_result_file(scratch_.path()), "temp",
                            context_.settings.database_password));
    window_->load_database_list(ListLoad::kSearchResults);
    ASSERT_EQ(listed_codes(), std::vector<std::string>{"6900000000028"});

    // Reload has to switch back from "temp" to the barcode database to list all three rows again.
    window_->on_database_reload_selected();
    EXPECT_EQ(listed_codes(), file_order_);
    EXPECT_EQ(status_of(*window_), count_with_notice_status(3));
}

TEST_F(DatabaseToolsTest, SortWindowListsTheFieldsAndSortsTheList) {
    window_->on_database_sort_clicked();
    SortWindow* sort = window_->sort_window();
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(sort->isVisible());
    EXPECT_EQ(sort->windowTitle(), "Zorvik 排序设置");
    EXPECT_EQ(sort->size(), QSize(336, 159));
    ASSERT_EQ(sort->field_combo()->count(), kBarcodeFieldCount);
    EXPECT_EQ(sort->field_combo()->itemText(0), "产品编号");
    EXPECT_EQ(sort->field_combo()->itemText(13), "币种");
    // No field is chosen at first, and ascending is the default direction.
    EXPECT_EQ(sort->field_combo()->currentIndex(), -1);
    EXPECT_TRUE(sort->ascending_radio()->isChecked());
    EXPECT_EQ(sort->ok_button()->text(), "确认(&E)");
    EXPECT_EQ(sort->cancel_button()->text(), "取消(&Q)");

    // Combo items count from zero, so the name field sits at kProductName - 1.
    sort->field_combo()->setCurrentIndex(kProductName - 1);
    sort->descending_radio()->setChecked(true);
    sort->ok_button()->click();
    // Lets the sort window delete itself after OK, so that sort_window then returns null.
    process_deferred_deletes();
    EXPECT_EQ(window_->sort_window(), nullptr);
    // Descending by GBK name: 中 (…011), then 北 (…035), then 安 (…028).
    const std::vector<std::string> by_name_descending{"6900000000011", "6900000000035",
                                                      "6900000000028"};
    EXPECT_EQ(listed_codes(), by_name_descending);
    // The sort rewrote the file itself, not only the list.
    EXPECT_EQ(stored_codes(), by_name_descending);
    EXPECT_TRUE(dialogs_->boxes.empty());
    // The code index still finds a record in the sorted file.
    EXPECT_TRUE(context_.engine.find_by_index("6900000000035"));
}

TEST_F(DatabaseToolsTest, SortWithoutAFieldChangesNothingAndReloads) {
    window_->on_database_sort_clicked();
    // Emptying the list first shows that OK with no field chosen still refills the list from the
    // file.
    window_->controls().list->clear_rows();
    window_->sort_window()->ok_button()->click();
    EXPECT_EQ(listed_codes(), file_order_);
    EXPECT_EQ(stored_codes(), file_order_);
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(DatabaseToolsTest, SortWindowClosesWithTheDatabaseWindow) {
    window_->on_database_sort_clicked();
    QPointer<SortWindow> sort = window_->sort_window();
    window_->on_database_sort_clicked();
    // A second click reuses the open sort window instead of making another.
    EXPECT_EQ(window_->sort_window(), sort.data()) << "one sort window at a time";
    window_->close();
    process_deferred_deletes();
    EXPECT_TRUE(sort.isNull());
    // Closing the database window deletes its sort window and closes the barcode alias.
    EXPECT_FALSE(context_.engine.is_open(kBarcodeAlias));
}

TEST_F(DatabaseToolsTest, BackupWritesTheDaysArchiveAndReopensTheDatabase) {
    const fs::path folder = scratch_ / "backups";
    fs::create_directories(folder);
    // With no folder scripted the chooser returns nothing, so no box is shown and no file is
    // written.
    window_->on_database_backup_clicked(); // no folder chosen
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(fs::is_empty(folder));

    dialogs_->folders = {folder.string()};
    window_->on_database_backup_clicked();
    const std::string archive = (folder / "20261213.Ebak").string();
    EXPECT_EQ(only_box().text, "备份成功！全路径：" + archive);
    EXPECT_EQ(only_box().style, 64);
    // An exit status of 0 from unzip -t means the archive reads back as a valid zip.
    EXPECT_EQ(command_status("unzip -t " + shell_quoted(archive)), 0);
    EXPECT_TRUE(context_.engine.is_open(kBarcodeAlias));
    EXPECT_EQ(window_->zip_progress_window(), nullptr);

    dialogs_->boxes.clear();
    // A folder that does not exist gives the failure box, and the stored records keep their order.
    dialogs_->folders = {(scratch_ / "missing").string()};
    window_->on_database_backup_clicked();
    EXPECT_EQ(only_box().text, "备份失败！原因：某个文件处于打开状态，清先关闭！");
    EXPECT_EQ(only_box().style, 16);
    EXPECT_EQ(stored_codes(), file_order_);
}

// A data folder whose archive its own restore would refuse, over the bound on what a restore
// unpacks, is refused before anything is written: an earlier archive of the day stays.
TEST_F(DatabaseToolsTest, ABackupThatItsRestoreWouldRefuseIsRefusedBeforeItWrites) {
    const fs::path folder = scratch_ / "backups";
    const fs::path archive = folder / "20261213.Ebak";
    fs::create_directories(folder);
    write_file(archive, "the day's earlier archive");
    // 9 GiB that take no room on the disk.
    write_file(pictures() / "6900000000028.bmp", "");
    // resize_file makes a sparse file of 9 << 30 bytes, 9 GiB, which is 1 GiB over the 8.0 GB
    // bound named in the message.
    fs::resize_file(pictures() / "6900000000028.bmp", std::uintmax_t{9} << 30);
    dialogs_->folders = {folder.string()};
    // Clicking the button, instead of calling the handler, also checks that the button is wired to
    // the backup.
    QTest::mouseClick(window_->controls().backup_button, Qt::LeftButton);
    EXPECT_EQ(only_box().text,
              "备份失败！原因：数据文件夹中的文件共 9.0 GB，超过了恢复时所能接受的 "
              "8.0 GB，这样的备份无法恢复！");
    EXPECT_EQ(only_box().style, 16);
    EXPECT_TRUE(read_file(archive) == "the day's earlier archive") << "the archive was replaced";
    // Only the earlier archive is in the folder, so no partial or temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(context_.engine.is_open(kBarcodeAlias));
    EXPECT_EQ(window_->zip_progress_window(), nullptr);
}

// The first progress call creates the window; a later call in the other direction reuses it and
// only changes the label and value.
TEST_F(DatabaseToolsTest, ProgressWindowShowsTheArchivesLabels) {
    window_->on_database_zip_compress_progress(40);
    ProgressWindow* progress = window_->zip_progress_window();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->label()->text(), "正在备份数据库，请梢后…");
    EXPECT_EQ(progress->bar()->value(), 40);
    window_->on_database_zip_extract_progress(70);
    EXPECT_EQ(window_->zip_progress_window(), progress);
    EXPECT_EQ(progress->label()->text(), "正在恢复数据库，请梢后…");
    EXPECT_EQ(progress->bar()->value(), 70);
}

// Notes the label of the archive's progress window each time the window is painted, and
// tries to close the database window meanwhile.
class ProgressPaintWatch : public QObject {
public:
    explicit ProgressPaintWatch(DatabaseWindow& window) : window_(window) {
        // An application-wide filter sees events for every object, including the progress window's
        // children.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ProgressPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::vector<std::string> painted_labels;
    bool closed_meanwhile = false;

protected:
    // The progress window is fetched on every event because it appears and goes away during the
    // action. Only paint events of widgets inside it count. Once one close attempt succeeds,
    // closed_meanwhile stays true. Returning false lets every event go on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        ProgressWindow* progress = window_.zip_progress_window();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && progress && widget && widget->window() == progress) {
            painted_labels.push_back(progress->label()->text().toStdString());
            closed_meanwhile = closed_meanwhile || window_.close();
        }
        return false;
    }

private:
    DatabaseWindow& window_;
};

TEST_F(DatabaseToolsTest, ProgressIsPaintedWhileTheDataFolderIsPackedOrUnpacked) {
    // Enough bytes that cannot be packed small for the packing to take a while.
    std::string noise(16 << 20, '\0');
    std::uint32_t state = 1;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        // The top byte of each state is used, because the low bits of such a generator repeat with
        // a short period.
        byte = static_cast<char>(state >> 24);
    }
    write_file(pictures() / "6900000000028.jpg", noise);
    const fs::path folder = scratch_ / "backups";
    fs::create_directories(folder);
    const std::string archive = (folder / "20261213.Ebak").string();
    struct Case {
        std::function<void()> action;
        std::string label;
    };
    const std::vector<Case> cases{
        {[&] {
             dialogs_->folders = {folder.string()};
             window_->on_database_backup_clicked();
         },
         "正在备份数据库，请梢后…"},
        {[&] {
             dialogs_->open_paths = {archive};
             window_->on_database_restore_clicked();
         },
         "正在恢复数据库，请梢后…"},
    };
    // Backup runs first so that restore has the day's archive to open, and each case gets a fresh
    // watch so labels do not carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgressPaintWatch watch(*window_);
        c.action();
        ASSERT_FALSE(watch.painted_labels.empty());
        EXPECT_EQ(watch.painted_labels.back(), c.label);
        // Closing the database window must not succeed while the archive is being worked on.
        EXPECT_FALSE(watch.closed_meanwhile);
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(only_box().style, 64);
        EXPECT_EQ(stored_codes(), file_order_);
        dialogs_->boxes.clear();
    }
}

TEST_F(DatabaseToolsTest, RestoreRefillsTheListFromTheArchive) {
    const fs::path archive = scratch_ / "20261213.Ebak";
    // The archive is made from the fixture's data before everything is cleared, so a restore must
    // bring the three records and the picture back.
    ASSERT_EQ(write_backup(ZipFacility(), scratch_.path(), archive), ZipFacility::kDone);
    dialogs_->box_answers = {platform::kYes};
    window_->on_database_clear_all_selected();
    dialogs_->boxes.clear();

    // With no open path scripted, the file request returns nothing and no box is shown; the one
    // recorded request still shows the filter that was asked for.
    window_->on_database_restore_clicked(); // cancelled
    EXPECT_TRUE(dialogs_->boxes.empty());
    ASSERT_EQ(dialogs_->file_requests.size(), 1u);
    EXPECT_EQ(dialogs_->file_requests[0].filter, "条码库文件(*.Ebak)|*.Ebak");

    dialogs_->open_paths = {archive.string()};
    window_->on_database_restore_clicked();
    EXPECT_EQ(only_box().text, "数据库恢复成功！");
    EXPECT_EQ(only_box().style, 64);
    EXPECT_EQ(listed_codes(), file_order_);
    EXPECT_EQ(status_of(*window_), count_with_notice_status(3));
    EXPECT_TRUE(fs::exists(pictures() / "6900000000011.jpg"));
    EXPECT_TRUE(window_->isEnabled());
}

TEST_F(DatabaseToolsTest, AFailedRestoreIsReportedAndTheListShowsTheUnchangedData) {
    const fs::path archive = scratch_ / "hostile.Ebak";
    write_zip_fixture(archive, {{"../escaped", "x"}});
    dialogs_->open_paths = {archive.string()};
    // Emptying the list first shows that even a failed restore refills it from the unchanged file.
    window_->controls().list->clear_rows();
    window_->on_database_restore_clicked();
    EXPECT_EQ(only_box().text, "数据库恢复失败！");
    EXPECT_EQ(only_box().style, 16);
    EXPECT_EQ(listed_codes(), file_order_);
    // The entry "../escaped" must not be written above the scratch folder.
    EXPECT_FALSE(fs::exists(scratch_.path().parent_path() / "escaped"));
    EXPECT_EQ(stored_codes(), file_order_);
}

} // namespace
} // namespace database::testing
