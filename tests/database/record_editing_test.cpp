/*
 * Tests of the database window's record editing: adding, modifying and deleting records and
 * choosing a picture for one. Each test checks the message boxes shown, the stored records, the
 * list rows and the picture folder. The fixture stores two records, kA as an EAN-13 and kB as an
 * EAN-8 with an empty field 13, and then opens the window. Helpers either drive the form as a user
 * would, with mouse and key clicks, or set the controls directly and call the window's handlers.
 * Scripted dialogs take queued answers, and take_box_texts returns each box as its text and a
 * number after '|'.
 */
#include "box_texts.h"
#include "database/product_picture.h"
#include "refused_writes.h"
#include "support/stored_records.h"
#include "window_fixture.h"

#include <QTest>

#include <array>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

const std::string kA = "6901234567892", kB = "12345670";

class RecordEditingTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Records are given as field number and value pairs, with field 2 the code and field 3 the
        // type text.
        store({{{2, kA}, {3, std::string("EAN-13")}, {5, std::string("可乐")}},
               {{2, kB}, {3, std::string("EAN-8")}, {13, std::string()}}});
        ASSERT_NE(open_window(), nullptr);
    }

    DatabaseControls& c() { return window_->controls(); }
    fs::path pictures() const { return picture_folder(scratch_.path()); }

    std::vector<std::string> stored_codes() {
        return test_support::stored_codes(context_, scratch_.path());
    }

    // Field 13 of every record.
    std::vector<std::string> stored_pictures() {
        std::vector<std::string> names;
        for (const auto& record : test_support::stored_records(context_, scratch_.path()))
            names.push_back(std::get<std::string>(record[kPictureName - 1]));
        return names;
    }

    std::vector<std::string> listed_codes() {
        std::vector<std::string> codes;
        for (int row = 0; row < c().list->row_count(); ++row)
            codes.push_back(cell(*window_, row, 1));
        return codes;
    }

    std::vector<std::string> box_texts() { return take_box_texts(*dialogs_, true); }

    // A click on the row, as the user selects it.
    void click_row(int row) {
        common::RowListView* list = c().list;
        // The click lands on the centre of the row's code cell, so the view's own click handling
        // selects the row. select_row instead sets the row and calls the handler directly.
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The code typed over what the number box holds.
    void type_code(const std::string& code) {
        // Selecting everything first makes the typed keys replace the old code instead of being
        // appended to it.
        c().code_edit->selectAll();
        QTest::keyClicks(c().code_edit, QString::fromStdString(code));
    }

    void select_row(int row) {
        c().list->set_current_row(row);
        window_->on_database_list_clicked();
    }

    void refuse(const char* event, const std::string& condition) {
        ASSERT_TRUE(context_.engine.set_current_database("data"));
        refuse_writes(context_.engine, event, condition);
    }
};

// The question shown before adding a code that is not taken as a standard barcode; kOk and kCancel
// are the queued answers to it.
constexpr const char* kAskAdd = "此号码不是标准商品条形码，您确认要添加吗？！|33";
constexpr int kOk = platform::kOk, kCancel = platform::kCancel;

TEST_F(RecordEditingTest, AddRefusesEmptyAndStoredCodesAndAsksForNonStandardOnes) {
    struct Case {
        const char* code;
        int type;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        std::vector<std::string> stored;
    };
    // The cases run in order, and each one sees the records stored by the cases before it. Case 0
    // is refused as blank. Case 1 is asked about and cancelled. Case 2 is stored with its leading
    // space. Cases 3 and 4 are asked about first and then refused as already stored, case 4 after
    // trimming " 12345670 " to kB. Case 6, a UPC-A, is stored without any box.
    const std::array<Case, 7> cases{{
        /* 0*/ {"   ", 0, {}, {"条码号码不得为空！|48"}, {kA, kB}},
        /* 1*/ {" 6901234567908", 0, {kCancel}, {kAskAdd}, {kA, kB}},
        // Looked up without the space, stored with it.
        /* 2*/ {" 6901234567908", 0, {kOk}, {kAskAdd}, {kA, kB, " 6901234567908"}},
        // Stored already, under another type.
        /* 3*/
        {"6901234567892",
         1,
         {kOk},
         {kAskAdd, "6901234567892条码已经存在，便于管理不要重复添加！|48"},
         {kA, kB, " 6901234567908"}},
        /* 4*/
        {" 12345670 ",
         1,
         {kOk},
         {kAskAdd, "12345670条码已经存在，便于管理不要重复添加！|48"},
         {kA, kB, " 6901234567908"}},
        // The check digit of its UPC-A expansion, which is the number of the UPC-E 1204504.
        /* 5*/ {"1204534", 3, {kCancel}, {kAskAdd}, {kA, kB, " 6901234567908"}},
        /* 6*/ {"042100005264", 2, {}, {}, {kA, kB, " 6901234567908", "042100005264"}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        c().type_combo->setCurrentIndex(k.type);
        // The wider limit keeps codes with surrounding spaces from being cut short by the edit
        // itself.
        c().code_edit->setMaxLength(20);
        c().code_edit->setText(k.code);
        c().product_name_edit->setText("名称");
        dialogs_->box_answers.assign(k.answers.begin(), k.answers.end());
        c().add_button->click();
        EXPECT_EQ(box_texts(), k.boxes);
        EXPECT_EQ(stored_codes(), k.stored);
        EXPECT_EQ(listed_codes(), k.stored);
    }
    // After an add only the code and the picture are cleared; the new row is selected.
    EXPECT_EQ(c().code_edit->text(), "");
    EXPECT_EQ(c().product_name_edit->text(), "名称");
    EXPECT_EQ(c().no_picture_label->text(), "没有图片");
    EXPECT_EQ(c().list->current_row(), 3);
    EXPECT_EQ(cell(*window_, 3, 2), "UPC-A");
    EXPECT_EQ(cell(*window_, 3, 4), "名称");
    EXPECT_EQ(status_of(*window_), " 条码库中有 4 个条码记录");
}

TEST_F(RecordEditingTest, ModifyRewritesTheSelectedRecordWithoutUniquenessCheck) {
    // Modify needs a selected row and a code that is not blank. It then rewrites the record even
    // though another record already has that code, and reports the change in the status bar
    // instead of a box.
    c().modify_button->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"请选择要修改的项目资料！|48"});

    select_row(1);
    c().code_edit->setText("  ");
    c().modify_button->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{"条码不能修改为空号码？！|48"});

    // Record 2 takes the code of record 1: both exist.
    c().type_combo->setCurrentIndex(0);
    c().code_edit->setText(QString::fromStdString(kA));
    c().origin_edit->setText("上海");
    c().modify_button->click();
    EXPECT_EQ(stored_codes(), (std::vector{kA, kA}));
    EXPECT_EQ(cell(*window_, 1, 1), kA);
    EXPECT_EQ(cell(*window_, 1, 5), "上海");
    EXPECT_EQ(status_of(*window_), "★条码 " + kA + " 对应的资料修改成功！！");
    EXPECT_TRUE(dialogs_->boxes.empty());
}

TEST_F(RecordEditingTest, ModifyWithoutPictureNameRemovesTheFormerCodesPicture) {
    // With g_picture_name cleared, modifying kB's record removes the picture named after its
    // former code. When select_row has loaded kA's picture name, that file stays under kA.
    write_file(pictures() / (kB + ".png"), "picture");
    select_row(1);
    context_.state.g_picture_name.clear();
    c().code_edit->setText("12345687");
    c().modify_button->click();
    EXPECT_FALSE(fs::exists(pictures() / (kB + ".png")));

    // With the name kept, the file stays under the former code.
    write_file(pictures() / (kA + ".png"), "picture");
    select_row(0);
    ASSERT_EQ(context_.state.g_picture_name, kA + ".png");
    c().code_edit->setText("6901234567908");
    c().modify_button->click();
    EXPECT_TRUE(fs::exists(pictures() / (kA + ".png")));
}

TEST_F(RecordEditingTest, DeleteRemovesOnlyTheRecordsOwnPictureThatNoOtherRecordNames) {
    // The new record of each case is deleted, and its picture is removed only when field 13 is a
    // plain name inside the picture folder that starts with the code and that no other record
    // names: rows 6 and 8. secret.jpg, kept.jpg and named.jpg must survive every case. "C1." is
    // created as a folder so that paths through it can resolve on disk.
    write_file(scratch_ / "data" / "secret.jpg", "outside");
    for (const char* name : {"kept.jpg", "named.jpg", "C6.jpg", "C7.jpg", "C8."})
        write_file(pictures() / name, "inside");
    fs::create_directories(pictures() / "C1.");
    struct Case {
        const char* code;
        const char* field_13;
        const char* field_13_of_b; // what the other record kB names meanwhile
        bool removes;
    };
    const std::array<Case, 9> cases{{
        /* 0*/ {"C0", "", "", false},
        // Named after the code, yet leading out of the picture folder.
        /* 1*/ {"C1", "C1./../../secret.jpg", "", false},
        /* 2*/ {".", "..", "", false},
        /* 3*/ {"C1", "C1./../pic/../../secret.jpg", "", false},
        /* 4*/ {"C4", "C4.\\..\\..\\secret.jpg", "", false},
        /* 5*/ {"C5", "named.jpg", "", false}, // another product's picture
        /* 6*/ {"C6", "C6.jpg", "", true},
        /* 7*/ {"C7", "C7.jpg", "C7.jpg", false}, // another record names it as well
        /* 8*/ {"C8", "C8.", "", true},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        RecordFileEngine& engine = context_.engine;
        engine.set_current_database("data");
        // Record 2 is kB. Its field 13 is set to the case's value before the new record is added,
        // and that value decides whether the file is still named by another record.
        ASSERT_TRUE(engine.go_to_record(2));
        ASSERT_TRUE(engine.modify({{kPictureName, std::string(k.field_13_of_b)}}));
        ASSERT_TRUE(engine.add_record({std::string(), std::string(k.code), std::string("EAN-13"),
                                       std::string(), std::string(), std::string(), std::string(),
                                       std::string(), std::string(), std::string(), std::string(),
                                       std::string(), std::string(k.field_13)}));
        // The row is appended and filled by the window's own method, so the new record is listed
        // as the window itself lists records.
        const int list_row = c().list->row_count();
        c().list->append_row({});
        window_->fill_database_list_row(list_row);
        select_row(list_row);
        dialogs_->box_answers = {kOk};
        c().delete_button->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{"您确认要删除该记录吗？！|33"});
        EXPECT_EQ(stored_codes(), (std::vector{kA, kB}));
        EXPECT_TRUE(fs::exists(scratch_ / "data" / "secret.jpg"));
        EXPECT_TRUE(fs::exists(pictures() / "kept.jpg"));
        EXPECT_TRUE(fs::exists(pictures() / "named.jpg"));
        // Only a plain file name can be checked inside the folder; path-like names are covered by
        // the survival checks above.
        if (is_plain_file_name(k.field_13)) {
            EXPECT_EQ(fs::exists(pictures() / k.field_13), !k.removes);
        }
        // After a confirmed delete the form and the remembered picture name are cleared.
        EXPECT_EQ(context_.state.g_picture_name, "");
        EXPECT_EQ(c().code_edit->text(), "");
        EXPECT_EQ(c().product_name_edit->text(), "");
    }
    // Cancel deletes nothing.
    select_row(0);
    dialogs_->box_answers = {kCancel};
    c().delete_button->click();
    EXPECT_EQ(stored_codes(), (std::vector{kA, kB}));
    EXPECT_EQ(listed_codes(), (std::vector{kA, kB}));
}

// A picture that the form shows belongs to the record shown; a record added afterwards, in
// the same window or in one opened with a code from the generator, takes none of it, and
// deleting the new record leaves the other product's picture.
TEST_F(RecordEditingTest, AddedRecordTakesNoPictureOfARecordShownBefore) {
    // In both ways, showing kA loads its picture name. The record added afterwards must store no
    // picture name, and deleting it must leave kA's file with its content unchanged.
    const std::string kNew = "6901234567908";
    struct Case {
        const char* way;
        bool reopened; // closed, then opened again with the code from the generator
    };
    static const std::array<Case, 2> cases{{
        /* 0*/ {"window kept open", false},
        /* 1*/ {"window closed and opened with a code", true},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].way);
        write_file(pictures() / (kA + ".png"), "picture of A");
        click_row(0);
        ASSERT_EQ(context_.state.g_picture_name, kA + ".png");
        if (cases[row].reopened) {
            QTest::mouseClick(c().close_button, Qt::LeftButton);
            // The deferred deletes must run before the window can be checked as gone and opened
            // again with the code.
            process_deferred_deletes();
            ASSERT_TRUE(window_.isNull());
            ASSERT_NE(open_window(), nullptr);
            window_->prefill_code(kNew, 0);
        } else {
            type_code(kNew);
        }
        QTest::mouseClick(c().add_button, Qt::LeftButton);
        EXPECT_EQ(stored_pictures(), (std::vector<std::string>{"", "", ""}));
        click_row(2);
        dialogs_->box_answers = {kOk};
        QTest::mouseClick(c().delete_button, Qt::LeftButton);
        EXPECT_EQ(stored_codes(), (std::vector{kA, kB}));
        EXPECT_EQ(read_file(pictures() / (kA + ".png")), "picture of A");
    }
}

// The picture chosen for the form goes with the record added, copied under its own code when
// the code was changed after choosing it; the copies are the owner's only, as the data folder.
TEST_F(RecordEditingTest, AddedRecordTakesThePictureChosenForItUnderItsOwnCode) {
    const auto owners_only = [](const fs::path& file) {
        // Exactly owner read and write among all the permission bits. The chosen file is made
        // readable by group and others, to show that the copies do not keep its bits.
        return (fs::status(file).permissions() & fs::perms::all) ==
               (fs::perms::owner_read | fs::perms::owner_write);
    };
    const fs::path chosen = scratch_ / "tmp" / "photo.jpg";
    write_file(chosen, "photo");
    fs::permissions(chosen, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    type_code("6901234567908");
    dialogs_->open_paths = {chosen.string()};
    QTest::mouseClick(c().set_picture_button, Qt::LeftButton);
    // Choosing a picture copies it at once as "<code>.jpg". Changing the code before the add makes
    // the add copy it again under the new code and name that copy in field 13.
    ASSERT_EQ(read_file(pictures() / "6901234567908.jpg"), "photo");
    EXPECT_TRUE(owners_only(pictures() / "6901234567908.jpg"));
    type_code("6901234567915");
    QTest::mouseClick(c().add_button, Qt::LeftButton);
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_EQ(stored_pictures(), (std::vector<std::string>{"", "", "6901234567915.jpg"}));
    EXPECT_EQ(read_file(pictures() / "6901234567915.jpg"), "photo");
    EXPECT_TRUE(owners_only(pictures() / "6901234567915.jpg"));

    // The next record added from the form has no picture.
    type_code("6901234567922");
    QTest::mouseClick(c().add_button, Qt::LeftButton);
    EXPECT_EQ(stored_pictures(), (std::vector<std::string>{"", "", "6901234567915.jpg", ""}));
}

TEST_F(RecordEditingTest, FailedWritesAreReportedAndChangeNeitherListNorForm) {
    constexpr const char* kFailed = "条码库文件写入失败，资料没有保存！|16";
    // Each refusal makes one kind of write fail. A failed add keeps the list and the typed code. A
    // failed modify leaves the origin cell empty. A failed delete, asked and confirmed, keeps the
    // row and the form showing kB.
    refuse("INSERT", "NEW.f2 = '042100005264'");
    c().type_combo->setCurrentIndex(2);
    c().code_edit->setText("042100005264");
    c().add_button->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{kFailed});
    EXPECT_EQ(listed_codes(), (std::vector{kA, kB}));
    EXPECT_EQ(c().code_edit->text(), "042100005264");

    refuse("UPDATE", "NEW.deleted = 0 AND NEW.f6 = 'refused'");
    select_row(0);
    c().origin_edit->setText("refused");
    c().modify_button->click();
    EXPECT_EQ(box_texts(), std::vector<std::string>{kFailed});
    EXPECT_EQ(cell(*window_, 0, 5), "");

    refuse("UPDATE", "NEW.deleted = 1");
    select_row(1);
    dialogs_->box_answers = {kOk};
    c().delete_button->click();
    EXPECT_EQ(box_texts(), (std::vector<std::string>{"您确认要删除该记录吗？！|33", kFailed}));
    EXPECT_EQ(listed_codes(), (std::vector{kA, kB}));
    EXPECT_EQ(c().code_edit->text().toStdString(), kB);
}

TEST_F(RecordEditingTest, SetPictureRefusesCodesThatLeaveThePictureFolder) {
    // Every code that is empty, blank, or that names a parent, the current folder or a path with
    // either slash is refused before the file dialog is asked. The picture folder stays empty.
    for (const char* code : {"", "  ", "../x", "a/b", "a\\b", "..", ".", " ... "}) {
        SCOPED_TRACE(code);
        c().code_edit->setMaxLength(20);
        c().code_edit->setText(code);
        dialogs_->open_paths = {(scratch_ / "tmp" / "any.jpg").string()};
        c().set_picture_button->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{"请先输入条码数字后再指定图片！|48"});
        EXPECT_TRUE(dialogs_->file_requests.empty());
    }
    EXPECT_TRUE(fs::is_empty(pictures()));
}

TEST_F(RecordEditingTest, SetPictureTakesTheExtensionFromTheFileNameOrItsContent) {
    const std::string jpeg =
        read_file(fs::path(TEST_SOURCE_DIR) / "database" / "fixtures" / "red_16x8.jpg");
    fs::create_directories(scratch_ / "tmp" / "dotted.folder");
    struct Case {
        const char* chosen;
        std::string content;
        const char* stored_as;
        bool shows_picture;
    };
    // A name's last extension is kept: "photo.jpeg" gives ".jpeg" and "archive.tar.gz" gives
    // ".gz". Without one, the content decides: JPEG gives "jpg", a BMP "BM" signature gives "bmp",
    // and anything else gives "690." with an empty extension. Only the decodable JPEG is drawn,
    // yet the no-picture label is hidden in every case.
    const std::array<Case, 5> cases{{
        /* 0*/ {"photo.jpeg", jpeg, "690.jpeg", true},
        /* 1*/ {"dotted.folder/photo", jpeg, "690.jpg", true},
        /* 2*/ {"dotted.folder/bitmap", "BM" + std::string(60, '\0'), "690.bmp", false},
        /* 3*/ {"dotted.folder/notes", "plain text", "690.", false},
        /* 4*/ {"archive.tar.gz", "x", "690.gz", false},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        const fs::path chosen = scratch_ / "tmp" / k.chosen;
        write_file(chosen, k.content);
        c().code_edit->setText("690");
        dialogs_->open_paths = {chosen.string()};
        c().set_picture_button->click();
        EXPECT_TRUE(dialogs_->boxes.empty());
        EXPECT_EQ(context_.state.g_picture_name, k.stored_as);
        EXPECT_TRUE(read_file(pictures() / k.stored_as) == k.content);
        EXPECT_TRUE(c().no_picture_label->isHidden());
        EXPECT_EQ(!c().picture_box->pixmap().isNull(), k.shows_picture);
    }
    // The chosen name is stored by the next add.
    c().set_picture_button->click(); // cancelled: nothing changes
    EXPECT_EQ(context_.state.g_picture_name, "690.gz");
}

// The status names the code as it was typed, markup and all.
TEST_F(RecordEditingTest, TheStatusShowsAModifiedCodeAsTyped) {
    // The status bar part shows the literal text: its size hint is at least as wide as the tags
    // drawn as characters would need.
    select_row(0);
    c().code_edit->selectAll();
    QTest::keyClicks(c().code_edit, "<b>X</b>");
    dialogs_->box_answers = {kOk};
    QTest::mouseClick(c().modify_button, Qt::LeftButton);
    const std::string expected = "★条码 <b>X</b> 对应的资料修改成功！！";
    ASSERT_EQ(status_of(*window_), expected);
    const QLabel* status = nullptr;
    for (const QLabel* part : c().status_bar->findChildren<QLabel*>())
        if (part->text().toStdString() == expected)
            status = part;
    ASSERT_NE(status, nullptr);
    EXPECT_GE(status->sizeHint().width(), status->fontMetrics().horizontalAdvance(status->text()));
}

} // namespace
} // namespace database::testing
