/*
 * Drives log_in_and_open_database_window through a WindowFixture whose dialogs_ supplies password
 * entries and records prompt titles and message boxes. A MainWindowStandIn provides the main
 * window's code, type and batch rows. The tests check that the first login creates an owner-only
 * admin file of two Argon2id hashes and writes setup.ini in GBK. They also check that the hint
 * shows only while the file is new, how entries are trimmed and compared, that an unopenable admin
 * file is refused and left unchanged, and how modes using the main window's code stop.
 */
#include "common/open_windows.h"
#include "database/admin_database.h"
#include "database/login.h"
#include "database/password_hash.h"
#include "main_window_stand_in.h"
#include "window_fixture.h"

#include <array>
#include <cstdio>
#include <optional>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// The only box text expected when the admin file cannot be opened.
constexpr const char* kDamaged = "管理员密码库损坏，请与Tolvane科技联系！";

class LoginTest : public WindowFixture {
protected:
    fs::path admin_file() const { return admin_database_file(scratch_.path()); }

    // Logs in with the entry (cancels for nullopt) and keeps the window that opened.
    DatabaseWindow* log_in(std::optional<std::string> entry,
                           LoginMode mode = LoginMode::kOpenDatabaseWindow) {
        // Each login takes the next queued entry; nullopt makes the prompt cancel.
        dialogs_->passwords.push_back(std::move(entry));
        log_in_and_open_database_window(context_, stand_in_, mode);
        // The window is looked up among open windows by class name, so a failed login gives null
        // here.
        window_ = qobject_cast<DatabaseWindow*>(common::find_open_window("DatabaseWindow"));
        return window_.data();
    }

    void close_window() {
        delete window_.data();
        // The engine's files are closed too, so the next login opens them afresh.
        context_.engine.close_all();
    }

    std::vector<std::string> box_texts() {
        std::vector<std::string> texts;
        for (const auto& box : dialogs_->boxes)
            texts.push_back(box.text);
        // Cleared so each call returns only the boxes since the previous call.
        dialogs_->boxes.clear();
        return texts;
    }

    // Whether the stored field verifies the password; the file is opened for the question.
    bool verifies(AdminField field, const std::string& password) {
        RecordFileEngine engine;
        // A file that does not open with the settings' key counts as not verifying.
        if (!engine.open(admin_file(), kAdminAlias, context_.settings.admin_file_password))
            return false;
        return entered_password_matches(engine, field, password);
    }

    MainWindowStandIn stand_in_{&main_window_};
};

std::string shell_output(const std::string& command) {
    std::string output;
    // The output stays empty when popen fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST_F(LoginTest, FirstLoginCreatesAHiddenKeyedFileOfArgon2idHashes) {
    ASSERT_NE(log_in("530274"), nullptr);
    ASSERT_TRUE(fs::exists(admin_file()));
    EXPECT_EQ(fs::status(admin_file()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Creation leaves no admin.new behind.
    EXPECT_FALSE(fs::exists(scratch_ / "data/admin.new"));

    RecordFileEngine engine;
    // The file opens neither without a key nor with a wrong one.
    EXPECT_FALSE(engine.open(admin_file(), "a"));
    EXPECT_FALSE(engine.open(admin_file(), "a", std::string("tsurbo")));
    ASSERT_TRUE(engine.open(admin_file(), "a", context_.settings.admin_file_password));
    ASSERT_EQ(engine.record_count(), 1);
    ASSERT_EQ(engine.field_count(), 2);
    EXPECT_EQ(engine.field_name(1), "登陆密码");
    EXPECT_EQ(engine.field_name(2), "查询密码");
    // fields() is indexed from 0 while field numbers start at 1, so this is the login field's
    // width.
    EXPECT_EQ(engine.fields()->at(0).size, password_hash_size());
    const struct {
        int field;
        const char* password;
    } defaults[] = {{1, "530274"}, {2, "192735"}};
    for (const auto& stored : defaults) {
        const std::string hash = std::get<std::string>(*engine.read_field(stored.field));
        // rfind at position 0 is a prefix test: each stored value starts with $argon2id$ and does
        // not hold the password in plain text.
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
        EXPECT_EQ(hash.find(stored.password), std::string::npos);
        EXPECT_TRUE(password_matches(hash, stored.password));
    }

    // setup.ini is GBK: decoded by iconv, key 16 comes before key 20.
    const std::string ini =
        shell_output("iconv -f GBK -t UTF-8 '" + (scratch_ / "setup.ini").string() + "'");
    // Lines end in CRLF; key 16 holds the admin file's path and key 20 the data folder.
    const std::string expected = "[uninstall]\r\n16=" + admin_file().string() +
                                 "\r\n20=" + (scratch_.path() / "data").string() + "\r\n";
    EXPECT_EQ(ini, expected);
}

TEST_F(LoginTest, HintShowsOnTheFirstLoginOnlyAndNeverHoldsThePassword) {
    const std::string hinted = std::string(kPasswordTitle) + kFirstLoginHint;
    ASSERT_NE(log_in("530274"), nullptr);
    close_window();
    ASSERT_NE(log_in("530274"), nullptr);
    close_window();
    // The hint is added to the title on the first of the two logins only.
    EXPECT_EQ(dialogs_->password_titles, (std::vector<std::string>{hinted, kPasswordTitle}));
    for (const std::string& title : dialogs_->password_titles) {
        EXPECT_EQ(title.find("530274"), std::string::npos);
        EXPECT_EQ(title.find("192735"), std::string::npos);
    }

    // Without the file the defaults and the hint come back.
    fs::remove(admin_file());
    dialogs_->password_titles.clear();
    ASSERT_NE(log_in("530274"), nullptr);
    EXPECT_EQ(dialogs_->password_titles, std::vector<std::string>{hinted});
}

TEST_F(LoginTest, EntriesAreTrimmedExactAndCaseSensitive) {
    struct Case {
        std::optional<std::string> entry;
        bool opens;
        std::vector<std::string> boxes;
    };
    // Row 1 shows that surrounding spaces are trimmed, while row 4's inner space is kept and
    // fails. Row 5 cancels and shows no box.
    const std::array<Case, 6> cases{{
        /* 0*/ {"530274", true, {}},
        /* 1*/ {"  530274 ", true, {}},
        /* 2*/ {"5302740", false, {"密码错误！"}},
        /* 3*/ {"", false, {"密码错误！"}},
        /* 4*/ {"53 0274", false, {"密码错误！"}},
        /* 5*/ {std::nullopt, false, {}},
    }};
    // The file exists before row 0, so every row is checked against the stored default hashes.
    ASSERT_TRUE(create_admin_database(context_.engine, scratch_.path(), context_.settings));
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(log_in(cases[row].entry) != nullptr, cases[row].opens);
        EXPECT_EQ(box_texts(), cases[row].boxes);
        // The admin file is closed again after each attempt, whether it succeeded or not.
        EXPECT_FALSE(context_.engine.is_open(kAdminAlias));
        close_window();
    }
    EXPECT_EQ(dialogs_->boxes.size(), 0u);
}

TEST_F(LoginTest, WrongPasswordBoxIsAnError) {
    ASSERT_TRUE(create_admin_database(context_.engine, scratch_.path(), context_.settings));
    EXPECT_EQ(log_in("wrong"), nullptr);
    ASSERT_EQ(dialogs_->boxes.size(), 1u);
    EXPECT_EQ(dialogs_->boxes[0].caption, "Zorvik:");
    EXPECT_EQ(dialogs_->boxes[0].style, 16);
}

TEST_F(LoginTest, UnopenableAdminFileIsRefusedAndLeftByteIdentical) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const std::array<Case, 3> cases{{
        /* 0*/ {"damaged", [](const fs::path& file) { write_file(file, "not a record file"); }},
        /* 1*/
        {"keyed otherwise",
         [](const fs::path& file) {
             // A valid record file under another key, so it cannot open with the settings' key.
             RecordFile::create(file, admin_fields(), std::string("another key"));
         }},
        /* 2*/
        {"empty", [](const fs::path& file) { write_file(file, ""); }},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(admin_file());
        c.make(admin_file());
        const std::string before = read_file(admin_file());
        EXPECT_EQ(log_in("530274"), nullptr);
        EXPECT_EQ(box_texts(), std::vector<std::string>{kDamaged});
        EXPECT_TRUE(dialogs_->password_titles.empty());
        // Compared with == so a failure does not print the file's bytes.
        EXPECT_TRUE(read_file(admin_file()) == before);
        // No prompt was shown, so the unused entry is dropped before the next case.
        dialogs_->passwords.clear();
    }
}

TEST_F(LoginTest, ModeOneWithoutDigitsAsksNothing) {
    // A code of spaces only has no digits, so mode one stops before any prompt or file creation.
    stand_in_.code = "  ";
    EXPECT_EQ(log_in("530274", LoginMode::kOpenWithMainWindowCode), nullptr);
    EXPECT_TRUE(dialogs_->password_titles.empty());
    EXPECT_TRUE(dialogs_->boxes.empty());
    EXPECT_FALSE(fs::exists(admin_file()));
}

TEST_F(LoginTest, ModeOnePrefillsCodeAndTypeWithoutTheTypeHandler) {
    stand_in_.code = "12345670";
    stand_in_.type = 1;
    DatabaseWindow* window = log_in("530274", LoginMode::kOpenWithMainWindowCode);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->controls().code_edit->text(), "12345670");
    EXPECT_EQ(window->controls().type_combo->currentIndex(), 1);
    EXPECT_TRUE(main_window_.isMinimized());
}

TEST_F(LoginTest, ModesOneAndTwoStopWhenTheDatabaseWindowCannotOpen) {
    ASSERT_TRUE(create_admin_database(context_.engine, scratch_.path(), context_.settings));
    // Without the barcode file, the database window cannot open in either mode.
    fs::remove(barcode_database_file(scratch_.path()));
    stand_in_.code = "6901234567892";
    stand_in_.rows = {{"6901234567892", "EAN-13", true}};
    for (const LoginMode mode : {LoginMode::kOpenWithMainWindowCode, LoginMode::kAddBatchCodes}) {
        EXPECT_EQ(log_in("530274", mode), nullptr);
        // Windows awaiting deferred deletion are removed before the lookups, so they no longer
        // count as open.
        process_deferred_deletes();
        EXPECT_EQ(common::find_open_window("DatabaseWindow"), nullptr);
        EXPECT_EQ(common::find_open_window("ProgressWindow"), nullptr);
        EXPECT_EQ(box_texts(),
                  std::vector<std::string>{"条码库文件打开失败或丢失，请检查或重新安装本软件！"});
        // The failed open must not create the barcode file.
        EXPECT_FALSE(fs::exists(barcode_database_file(scratch_.path())));
    }
}

} // namespace
} // namespace database::testing
