/*
 * Tests the database window's two password changes. SetUp gives each test a freshly created admin
 * file and an open window. Login password changes are driven through the old, new and repeat edits
 * and the change button. The tests check the box text with its style, which edits are emptied, and
 * which stored hash verifies afterwards, reopening the admin file for each check. The query
 * password must be stored trimmed and may be empty, and an admin file under another key makes both
 * buttons do nothing.
 */
#include "common/open_windows.h"
#include "database/admin_database.h"
#include "database/login.h"
#include "main_window_stand_in.h"
#include "window_fixture.h"

#include <array>
#include <cstring>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

class PasswordChangeTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Both steps assert, so a failure here stops the test before any click.
        ASSERT_TRUE(create_admin_database(context_.engine, scratch_.path(), context_.settings));
        ASSERT_NE(open_window(), nullptr);
    }

    fs::path admin_file() const { return admin_database_file(scratch_.path()); }

    bool verifies(AdminField field, const std::string& password) {
        RecordFileEngine engine;
        // Opening with the settings' key is part of the check: a file that does not open verifies
        // nothing.
        return engine.open(admin_file(), kAdminAlias, context_.settings.admin_file_password) &&
               entered_password_matches(engine, field, password);
    }

    DatabaseControls& c() { return window_->controls(); }

    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const auto& box : dialogs_->boxes)
            texts.push_back(box.text + "|" + std::to_string(box.style));
        dialogs_->boxes.clear();
        return texts;
    }
};

TEST_F(PasswordChangeTest, LoginPasswordChangesOnlyWithTheOldOneAndTwoEqualNewOnes) {
    struct Case {
        const char* old_entry;
        const char* new_entry;
        const char* repeated;
        const char* box;
        bool boxes_emptied;
        const char* verifies_after;
    };
    // The rows run in order on one file. Row 3 sets the new password, so row 4's old default fails
    // and row 5 needs the new one. Rows 1 and 2 require the two new entries to match exactly, case
    // included, after the trimming row 3 shows.
    const std::array<Case, 6> cases{{
        /* 0*/ {"530274x", "abc", "abc", "旧密码输入错误！|16", false, "530274"},
        /* 1*/ {"530274", "abc", "abd", "新管理员密码校验失败！|16", false, "530274"},
        /* 2*/ {"530274", "Abc", "abc", "新管理员密码校验失败！|16", false, "530274"},
        /* 3*/ {" 530274 ", " abc", "abc  ", "新管理员密码设置成功！请牢记！！|64", true, "abc"},
        /* 4*/ {"530274", "x", "x", "旧密码输入错误！|16", false, "abc"},
        /* 5*/ {"abc", "", "", "新管理员密码设置成功！请牢记！！|64", true, ""},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Case& k = cases[row];
        c().old_password_edit->setText(k.old_entry);
        c().new_password_edit->setText(k.new_entry);
        c().repeat_password_edit->setText(k.repeated);
        c().change_login_button->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{k.box});
        // Only a successful change empties the edits.
        EXPECT_EQ(c().old_password_edit->text().isEmpty(), k.boxes_emptied);
        // Compared without printing: test output shows no password.
        EXPECT_TRUE(c().new_password_edit->text() == (k.boxes_emptied ? "" : k.new_entry));
        EXPECT_TRUE(c().repeat_password_edit->text() == (k.boxes_emptied ? "" : k.repeated));
        EXPECT_TRUE(verifies(kLoginPassword, k.verifies_after));
        // After each click the admin file is closed again while the data database stays open.
        EXPECT_FALSE(context_.engine.is_open(kAdminAlias));
        EXPECT_TRUE(context_.engine.is_open("data"));
    }
    // Changing the login password leaves the query password at its default.
    EXPECT_TRUE(verifies(kQueryPassword, "192735"));

    // The next login accepts an empty entry.
    delete window_.data();
    context_.engine.close_all();
    MainWindowStandIn stand_in(&main_window_);
    // Row 5 set an empty login password, which this empty entry must match.
    dialogs_->passwords.push_back("");
    log_in_and_open_database_window(context_, stand_in, LoginMode::kOpenDatabaseWindow);
    EXPECT_TRUE(dialogs_->boxes.empty());
    window_ = qobject_cast<DatabaseWindow*>(common::find_open_window("DatabaseWindow"));
    EXPECT_NE(window_.data(), nullptr);
}

TEST_F(PasswordChangeTest, QueryPasswordIsStoredTrimmedAndMayBeEmpty) {
    for (const char* entry : {"  q1 ", ""}) {
        SCOPED_TRACE(std::string("entry of length ") + std::to_string(std::strlen(entry)));
        c().query_password_edit->setText(entry);
        c().change_query_button->click();
        EXPECT_EQ(box_texts(), std::vector<std::string>{"高级查询密码设定成功！|64"});
        EXPECT_TRUE(c().query_password_edit->text().isEmpty());
        // Qt's trimmed gives the expected stored value, so the entry with spaces verifies as q1.
        EXPECT_TRUE(verifies(kQueryPassword, QString(entry).trimmed().toStdString()));
        EXPECT_FALSE(verifies(kQueryPassword, "192735"));
        EXPECT_TRUE(verifies(kLoginPassword, "530274"));
    }
}

TEST_F(PasswordChangeTest, AnAdminFileThatCannotOpenMakesBothButtonsSilent) {
    // Changing the key after SetUp leaves the existing file unopenable to the buttons.
    context_.settings.admin_file_password = "another key";
    const std::string before = read_file(admin_file());
    c().old_password_edit->setText("530274");
    c().new_password_edit->setText("n");
    c().repeat_password_edit->setText("n");
    c().change_login_button->click();
    c().query_password_edit->setText("q");
    c().change_query_button->click();
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_TRUE(c().old_password_edit->text() == "530274");
    EXPECT_TRUE(c().query_password_edit->text() == "q");
    // Neither click changes the file.
    EXPECT_TRUE(read_file(admin_file()) == before);
}

} // namespace
} // namespace database::testing
