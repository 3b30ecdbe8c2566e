/*
 * Checks the connection and recordset wrappers against sqlite files written by the sqlcipher
 * command-line program, both keyed and unkeyed. Rows made by the program are read and extended
 * through the wrappers, and the program then reads the result back. Nested transactions, texts
 * with quotes and a wrong key are covered.
 */
#include "database/ado_connection.h"
#include "database/ado_recordset.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace database {
namespace {

// Runs statements through the sqlcipher command-line program; its output in list mode.
std::string sqlcipher(const std::filesystem::path& file, const std::string& key,
                      const std::string& sql, const std::filesystem::path& scratch) {
    const auto script = scratch / "script.sql";
    std::string text;
    if (!key.empty()) {
        std::string quoted;
        for (char c : key)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        text = "PRAGMA key = '" + quoted + "';\n";
    }
    test_support::write_file(script, text + sql + "\n");
    const std::string command =
        "sqlcipher -batch -list '" + file.string() + "' < '" + script.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    if (!key.empty() && output.rfind("ok\n", 0) == 0)
        output.erase(0, 3); // newer versions answer the key pragma
    return output;
}

class SqlcipherFiles : public ::testing::TestWithParam<const char*> {
protected:
    std::string key() const { return GetParam(); }
    test_support::ScratchFolder scratch_;
    std::filesystem::path file_ = scratch_ / "条码.db";
};

TEST_P(SqlcipherFiles, RowsTheCommandLineProgramMadeAndReadsBackAreTheWrappersToo) {
    // An empty answer means the program ran both statements without error.
    ASSERT_EQ(sqlcipher(file_, key(),
                        "CREATE TABLE t (name TEXT, n INTEGER, price REAL);"
                        "INSERT INTO t VALUES ('可乐', 1, 3.5), ('雪碧', NULL, NULL);",
                        scratch_.path()),
              "");
    AdoConnection connection;
    connection.connection_init();
    ASSERT_TRUE(connection.connection_open_sqlite(file_.string(), key()))
        << connection.connection_get_last_error();
    AdoRecordset rs;
    rs.recordset_init();
    rs.recordset_set_connection(connection);
    ASSERT_TRUE(rs.recordset_open("t", 2));
    ASSERT_EQ(rs.recordset_get_record_count(), 2);
    EXPECT_EQ(rs.recordset_read_text({.name = "name"}), "可乐");
    EXPECT_EQ(rs.recordset_read_real({.name = "price"}), 3.5);

    // Quotes, brackets and SQL fragments must come back unchanged, which shows they were written
    // as values and not as statement text.
    const std::array<std::string, 3> hostile{"it's", "'); drop table t; --",
                                             "\"quoted\" ; [x] 'y'"};
    for (const std::string& text : hostile) {
        ASSERT_TRUE(rs.recordset_add_new());
        ASSERT_TRUE(rs.recordset_write_text({.name = "name"}, text));
        ASSERT_TRUE(rs.recordset_write_int({.name = "n"}, 7));
    }
    // After the three new rows are saved, the move to the second row selects "雪碧". Its edits are
    // then kept through close, as the final read shows.
    ASSERT_TRUE(rs.recordset_update());
    rs.recordset_move_first();
    rs.recordset_move_next();
    ASSERT_TRUE(rs.recordset_write_text({.name = "name"}, "'改' \"名\""));
    ASSERT_TRUE(rs.recordset_write_real({.name = "price"}, 2.25));
    ASSERT_TRUE(rs.recordset_close());

    // The begin calls return 1 and then 2. The UPDATE affects the 2 original rows plus the 3 added
    // ones; the inner rollback undoes the DELETE, and the commit keeps the UPDATE.
    EXPECT_EQ(connection.connection_begin_transaction(), 1);
    int affected = 0;
    connection.connection_execute("UPDATE t SET n = 100", affected);
    EXPECT_EQ(affected, 5);
    EXPECT_EQ(connection.connection_begin_transaction(), 2);
    connection.connection_execute("DELETE FROM t", affected);
    EXPECT_TRUE(connection.connection_rollback_transaction());
    EXPECT_TRUE(connection.connection_commit_transaction());
    connection.connection_destroy();

    EXPECT_EQ(
        sqlcipher(file_, key(), "SELECT name, n, price FROM t ORDER BY rowid;", scratch_.path()),
        "可乐|100|3.5\n'改' \"名\"|100|2.25\nit's|100|\n'); drop table t; --|100|\n"
        "\"quoted\" ; [x] 'y'|100|\n");
}

TEST_P(SqlcipherFiles, AWrongPasswordOpensNothing) {
    sqlcipher(file_, key(), "CREATE TABLE t (a);", scratch_.path());
    AdoConnection connection;
    connection.connection_init();
    // Appending "x" to the right key gives a wrong one, and opening with it must fail with an
    // error text.
    EXPECT_FALSE(connection.connection_open_sqlite(file_.string(), key() + "x"));
    EXPECT_FALSE(connection.connection_get_last_error().empty());
    // With the right key the table is still readable and empty, so the failed open changed
    // nothing.
    EXPECT_EQ(sqlcipher(file_, key(), "SELECT count(*) FROM t;", scratch_.path()), "0\n");
}

// One run without a key and one with a key containing a quote and a semicolon. An empty parameter
// names the Unkeyed case.
INSTANTIATE_TEST_SUITE_P(KeyedAndUnkeyed, SqlcipherFiles, ::testing::Values("", "密码'; x"),
                         [](const auto& info) {
                             return std::string(*info.param ? "Keyed" : "Unkeyed");
                         });

} // namespace
} // namespace database
