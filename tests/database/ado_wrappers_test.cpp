/*
 * Tests the connection and recordset wrappers in two ways. RecordedOpens installs a recording
 * provider through automation::ScopedProvider for the fixture's life. That provider captures the
 * exact connection strings the opens build and the statements the recordset calls send.
 * SqliteWrappers runs the same wrappers against a real SQLite file in a scratch folder, seeded
 * with four known rows, so reads, moves, finds, filters, bound writes, transactions and shared
 * connections can be checked against stored data. The last test compares build_select's output for
 * a table of queries.
 */
#include "database/ado_connection.h"
#include "database/ado_recordset.h"
#include "database/select_builder.h"
#include "platform/automation/automation.h"
#include "platform/automation/connection_string.h"
#include "platform/automation/error.h"
#include "platform/automation/provider.h"
#include "platform/workbook/workbook_file.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>

namespace database {
namespace {

// Takes every connection string and records it with every statement it is given.
struct Recording {
    // Filled by the provider factory and by RecordingProvider; tests clear one of them before each
    // case so only that case's text is compared.
    std::vector<std::string> strings;
    std::vector<std::string> statements;
};

// Answers every statement with an empty row set of one column F1 and zero affected rows, and lists
// one table t, so opens and recordset calls succeed with no database behind them.
class RecordingProvider : public automation::Provider {
public:
    explicit RecordingProvider(Recording& r) : r_(r) {}
    std::string name() const override { return "recording"; }
    std::string version() const override { return "1"; }
    // Records the statement as the wrapper sends it; the single column lets a recordset open on
    // the empty result.
    automation::RowSet run(const std::string& sql, std::int64_t& affected) override {
        r_.statements.push_back(sql);
        affected = 0;
        automation::RowSet set;
        set.columns = {{"F1"}};
        return set;
    }
    automation::RowSet tables() override { return automation::table_schema({{"t", "TABLE"}}); }
    // Every begin answers level 1, so nesting is not modelled here; SqliteWrappers checks nested
    // levels against SQLite.
    int begin_transaction() override { return 1; }
    void commit_transaction() override {}
    void rollback_transaction() override {}
    void close() override {}

private:
    // Refers to the fixture's Recording; recording_ is declared before provider_ and connection_,
    // so it is built first and destroyed last.
    Recording& r_;
};

class RecordedOpens : public ::testing::Test {
protected:
    // Opens made while provider_ lives reach this factory, which records the connection string and
    // hands back a new RecordingProvider sharing recording_.
    RecordedOpens()
        : provider_([this](const std::string& text) {
              recording_.strings.push_back(text);
              return std::make_unique<RecordingProvider>(recording_);
          }) {
        // connection_init comes before any open on each connection in these tests.
        connection_.connection_init();
    }
    Recording recording_;
    automation::ScopedProvider provider_;
    AdoConnection connection_;
};

TEST_F(RecordedOpens, EveryOpenOperationPassesItsConnectionString) {
    struct Case {
        const char* what;
        std::function<bool(AdoConnection&)> open;
        const char* expected; // null: no open call
        int mode;
    };
    // Access .mdb files take the ODBC driver string even in capitals, .accdb takes ACE. Excel .xls
    // takes Jet with HDR=Yes whatever the header flag, while the newer extensions take ACE with
    // HDR and IMEX=1. An unknown extension sends nothing and answers false. The mode reads 0 after
    // SQLite and SQL Server opens and 16 after the others, the refused .csv included.
    const std::array<Case, 12> cases{{
        /* 0*/ {"access odbc",
                [](AdoConnection& c) { return c.connection_open_access_odbc("d.mdb", "pw"); },
                "Driver={Microsoft Access Driver (*.mdb)};DBQ=d.mdb;Password=pw;", 16},
        /* 1*/
        {"access, mdb in capitals",
         [](AdoConnection& c) { return c.connection_open_access("D.MDB", "pw"); },
         "Driver={Microsoft Access Driver (*.mdb)};DBQ=D.MDB;Password=pw;", 16},
        /* 2*/
        {"access, accdb",
         [](AdoConnection& c) { return c.connection_open_access("d.accdb", "pw"); },
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=d.accdb;Jet OLEDB:Database Password=pw;",
         16},
        /* 3*/
        {"sqlite", [](AdoConnection& c) { return c.connection_open_sqlite("/d/b.db", ""); },
         "Provider=MSDASQL.1;Extended Properties=Driver={SQLite3 ODBC "
         "Driver};Database=/d/b.db;PWD='';",
         0},
        /* 4*/
        {"excel XLS", [](AdoConnection& c) { return c.connection_open_excel("R.XLS"); },
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=R.XLS;Extended Properties='Excel "
         "8.0;HDR=Yes';",
         16},
        /* 5*/
        {"excel xls, header off is ignored",
         [](AdoConnection& c) { return c.connection_open_excel("r.xls", false); },
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=r.xls;Extended Properties='Excel "
         "8.0;HDR=Yes';",
         16},
        /* 6*/
        {"excel xlsx without header",
         [](AdoConnection& c) { return c.connection_open_excel("r.xlsx", false); },
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=r.xlsx;Extended Properties=\"Excel 12.0 "
         "Xml;HDR=no;IMEX=1;\"",
         16},
        /* 7*/
        {"excel xlsb", [](AdoConnection& c) { return c.connection_open_excel("r.xlsb"); },
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=r.xlsb;Extended Properties=\"Excel "
         "12.0;HDR=yes;IMEX=1;\"",
         16},
        /* 8*/
        {"excel xlsm", [](AdoConnection& c) { return c.connection_open_excel("r.xlsm"); },
         "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=r.xlsm;Extended Properties=\"Excel 12.0 "
         "Macro;HDR=yes;IMEX=1;\"",
         16},
        /* 9*/
        {"excel, other extension",
         [](AdoConnection& c) { return c.connection_open_excel("r.csv"); }, nullptr, 16},
        /*10*/
        {"sql server odbc",
         [](AdoConnection& c) { return c.connection_open_sql_server_odbc("s", "d", "u", "p"); },
         "driver={sql server};server=s;database=d;uid=u;pwd=p", 0},
        /*11*/
        {"sql server",
         [](AdoConnection& c) { return c.connection_open_sql_server("s", "d", "u", "p"); },
         "Provider=sqloledb;Data Source=s;Initial Catalog=d;User Id=u;Password=p", 0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        // A new connection per case, so the mode one case leaves cannot be read by the next.
        AdoConnection c;
        c.connection_init();
        // Cleared after connection_init, so only the open under test is compared.
        recording_.strings.clear();
        // The result must match whether a string was expected: true with exactly one recorded
        // string, false with none.
        EXPECT_EQ(cases[row].open(c), cases[row].expected != nullptr);
        if (cases[row].expected != nullptr)
            EXPECT_EQ(recording_.strings, std::vector<std::string>{cases[row].expected});
        else
            EXPECT_TRUE(recording_.strings.empty());
        EXPECT_EQ(c.connection_get_mode(), cases[row].mode);
        c.connection_destroy();
    }
}

TEST_F(RecordedOpens, OpenWritesModeAndCursorLocationFirst) {
    // Given the string alone, open leaves mode 16 and cursor location 3; given 3 and 2 it leaves
    // exactly those.
    EXPECT_TRUE(connection_.connection_open("Provider=x;"));
    EXPECT_EQ(connection_.connection_get_mode(), 16);
    EXPECT_EQ(connection_.connection_get_cursor_location(), 3);
    EXPECT_TRUE(connection_.connection_close());
    EXPECT_TRUE(connection_.connection_open("Provider=x;", 3, 2));
    EXPECT_EQ(connection_.connection_get_mode(), 3);
    EXPECT_EQ(connection_.connection_get_cursor_location(), 2);
    // The flag picks one of two timeouts: setting the flagged one to 7 leaves the other at 15.
    EXPECT_TRUE(connection_.connection_set_timeout(7, true));
    EXPECT_EQ(connection_.connection_get_timeout(true), 7);
    EXPECT_EQ(connection_.connection_get_timeout(), 15);
}

TEST_F(RecordedOpens, ValuesWithSeparatorsOrQuotesAreQuotedAndReadBackWhole) {
    // The ';' and the 'Provider=' inside the name would read as further keys unless the value is
    // quoted, so the expected string wraps it in double quotes.
    const std::string file = "报表;Provider=x.xls";
    EXPECT_TRUE(connection_.connection_open_excel(file));
    ASSERT_EQ(recording_.strings.size(), 1u);
    EXPECT_EQ(recording_.strings[0],
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"报表;Provider=x.xls\";"
              "Extended Properties='Excel 8.0;HDR=Yes';");
    // Parsing the recorded string back gives the whole file name and the one real Provider, so the
    // text inside the name did not become a key.
    const automation::ConnectionString parsed(recording_.strings[0]);
    EXPECT_EQ(parsed.value("Data Source"), file);
    EXPECT_EQ(parsed.value("Provider"), "Microsoft.Jet.OLEDB.4.0");

    connection_.connection_close();
    // A double quote in the file name, and a quote and ';PWD=' in the password, must survive a
    // parse too; recording_.strings is not cleared after the Excel open, so this string is at
    // index 1.
    EXPECT_TRUE(connection_.connection_open_sqlite("a\"b.db", "it's;PWD=x"));
    const automation::ConnectionString sqlite(recording_.strings[1]);
    EXPECT_EQ(sqlite.value("Database"), "a\"b.db");
    EXPECT_EQ(sqlite.value("PWD"), "it's;PWD=x");
}

// Files whose names hold each character that a connection string gives a meaning to open
// through both providers, the workbook by the Jet string and the database by the ODBC one.
TEST(AdoConnection, FileNamesWithSpecialCharactersOpenThroughBothProviders) {
    test_support::ScratchFolder scratch;
    // Each name holds separators, quotes, braces, '=' or blanks; names 8 and 9 combine several of
    // them.
    const std::array<const char*, 10> names{{
        /* 0*/ "a;b",
        /* 1*/ "a'b",
        /* 2*/ "a\"b",
        /* 3*/ "a{b",
        /* 4*/ "a}b",
        /* 5*/ "{ab}",
        /* 6*/ "a=b",
        /* 7*/ "a b",
        /* 8*/ "报表;'\"{}= 1",
        /* 9*/ "} {=;",
    }};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The .xls suffix makes connection_open_excel choose the Jet string.
        const std::filesystem::path workbook = scratch / (std::string(name) + ".xls");
        std::string error;
        ASSERT_TRUE(workbook::save_workbook(workbook, workbook::empty_workbook(), error)) << error;
        AdoConnection excel;
        excel.connection_init();
        EXPECT_TRUE(excel.connection_open_excel(workbook.string()))
            << excel.connection_get_last_error();
        AdoRecordset sheet;
        sheet.recordset_init();
        sheet.recordset_set_connection(excel);
        // Opening Sheet1 through the connection checks that the provider reached the saved
        // workbook.
        EXPECT_TRUE(sheet.recordset_open("[Sheet1$]", 2));
        sheet.recordset_destroy();
        excel.connection_destroy();

        // With a blank at its end the database file's name is a value with an outer blank.
        const std::filesystem::path database = scratch / (std::string(name) + ".db ");
        AdoConnection sqlite;
        sqlite.connection_init();
        EXPECT_TRUE(sqlite.connection_open_sqlite(database.string(), ""))
            << sqlite.connection_get_last_error();
        int affected = 0;
        // A table is created so the file holds data; exists() must then find it under the exact
        // name, trailing blank included.
        EXPECT_TRUE(sqlite.connection_execute("create table t (c text)", affected));
        sqlite.connection_destroy();
        EXPECT_TRUE(std::filesystem::exists(database));
    }
    std::size_t files = 0;
    // Exactly two files per name are expected, so any file made under a changed name with one of
    // these extensions would raise the count.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        files += entry.path().extension() == ".xls" || entry.path().extension() == ".db ";
    EXPECT_EQ(files, 2 * names.size()) << "no file under another name";
}

TEST_F(RecordedOpens, RecordsetsOpenTheProgramsStatements) {
    // The recording provider answers every statement, so opening a.xls needs no real workbook.
    ASSERT_TRUE(connection_.connection_open_excel("a.xls"));
    AdoRecordset rs;
    rs.recordset_init();
    ASSERT_TRUE(rs.recordset_set_connection(connection_));
    struct Case {
        std::function<bool(AdoRecordset&)> open;
        const char* statement;
    };
    // A plain statement is sent as given, while option 2 with a table name becomes select * from
    // it. The ordered and where forms append their clause. A query for page 1 needs no subquery,
    // only TOP page_size ordered by ID.
    const std::array<Case, 5> cases{{
        /* 0*/ {[](AdoRecordset& r) { return r.recordset_open("select a from t"); },
                "select a from t"},
        /* 1*/
        {[](AdoRecordset& r) { return r.recordset_open("[Sheet1$]", 2); },
         "select * from [Sheet1$]"},
        /* 2*/
        {[](AdoRecordset& r) { return r.recordset_open_ordered("t", "f"); },
         "select * from t order by f"},
        /* 3*/
        {[](AdoRecordset& r) { return r.recordset_open_where("t", "f = 1"); },
         "select * from t where f = 1"},
        /* 4*/
        {[](AdoRecordset& r) {
             return r.recordset_open_query({.tables = "T", .page = 1, .page_size = 10});
         },
         "select TOP 10 * from T order by ID"},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(row);
        recording_.statements.clear();
        EXPECT_TRUE(cases[row].open(rs));
        // Exactly one statement per call, so no other query went to the provider alongside.
        EXPECT_EQ(recording_.statements, std::vector<std::string>{cases[row].statement});
        EXPECT_TRUE(rs.recordset_close());
    }
}

// Outside the RecordedOpens fixture the ACE and sqloledb opens fail, the error text names the
// cause, and the connection stays closed.
TEST(AdoConnection, UnavailableProvidersAnswerFalseAndSayWhy) {
    AdoConnection c;
    c.connection_init();
    EXPECT_FALSE(c.connection_open_access("d.accdb", "pw"));
    EXPECT_NE(c.connection_get_last_error().find("not available"), std::string::npos);
    EXPECT_FALSE(c.connection_open_sql_server("s", "d", "u", "p"));
    EXPECT_NE(c.connection_get_last_error().find("sqloledb"), std::string::npos);
    EXPECT_FALSE(c.connection_is_open());
}

TEST(AdoConnection, AClosedConnectionListsNoTables) {
    AdoConnection c;
    c.connection_init();
    // Pre-filled so the test shows list_tables empties the vector before answering 0.
    std::vector<std::string> names{"left over"};
    EXPECT_EQ(c.connection_list_tables(names, true), 0);
    EXPECT_TRUE(names.empty());
    // Even a connection never passed to connection_init answers 0 tables.
    AdoConnection never_created;
    EXPECT_EQ(never_created.connection_list_tables(names), 0);
}

class SqliteWrappers : public ::testing::Test {
protected:
    // Each test gets a new b.db with four rows. Row 2 has a NULL in s, row 3 has NULLs in n and v,
    // and name 'b' appears in rows 2 and 4, which the find tests rely on.
    void SetUp() override {
        connection_.connection_init();
        ASSERT_TRUE(connection_.connection_open_sqlite(file_.string(), ""))
            << connection_.connection_get_last_error();
        int affected = -1;
        ASSERT_TRUE(connection_.connection_execute(
            "CREATE TABLE t (name TEXT, n INTEGER, s SINGLE, r REAL, v VARCHAR(20));"
            "INSERT INTO t VALUES ('a', 1, 1.1, 3e10, 'x'), ('b', 2, NULL, -3e10, 'y'),"
            " ('c', NULL, 2.5, 0.5, NULL), ('b', 4, 0, 1, 'z');",
            affected));
        // One string holds the CREATE and the INSERT; affected counts the four inserted rows.
        EXPECT_EQ(affected, 4);
        recordset_.recordset_init();
        ASSERT_TRUE(recordset_.recordset_set_connection(connection_));
    }
    void TearDown() override {
        // The recordset is destroyed before the connection it was set on.
        recordset_.recordset_destroy();
        connection_.connection_destroy();
    }
    test_support::ScratchFolder scratch_;
    // Initialised after scratch_, which is declared first, so the folder exists when the path is
    // formed.
    std::filesystem::path file_ = scratch_ / "b.db";
    AdoConnection connection_;
    AdoRecordset recordset_;
};

TEST_F(SqliteWrappers, TypedReadsOfNullTextAndSingleFields) {
    // Option 2 opens the table by name; all four rows and five columns come back.
    ASSERT_TRUE(recordset_.recordset_open("t", 2));
    EXPECT_EQ(recordset_.recordset_get_record_count(), 4);
    EXPECT_EQ(recordset_.recordset_get_field_count(), 5);
    // The type codes the wrapper reports for the TEXT, INTEGER, SINGLE and REAL columns.
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "name"}), 202);
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "n"}), 3);
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "s"}), 4);
    EXPECT_EQ(recordset_.recordset_get_field_type({.name = "r"}), 5);
    EXPECT_EQ(recordset_.recordset_get_field_name(4), "v");
    EXPECT_EQ(recordset_.recordset_read_text({.name = "v"}), "x");
    EXPECT_EQ(recordset_.recordset_read_text({.name = "s"}), "1.1") << "the float's own text";
    // 3e10 lies above the int range, so read_long clamps it to INT_MAX; row 2's -3e10 clamps to
    // INT_MIN below.
    EXPECT_EQ(recordset_.recordset_read_long({.name = "r"}), INT_MAX) << "saturating";
    EXPECT_EQ(recordset_.recordset_read_text({.index = 1}), "1");
    // field_missing is true only for a name the recordset lacks; index 0 is present.
    EXPECT_TRUE(recordset_.recordset_field_missing({.name = "nothing"}));
    EXPECT_FALSE(recordset_.recordset_field_missing({.index = 0}));
    ASSERT_TRUE(recordset_.recordset_move_next());
    EXPECT_EQ(recordset_.recordset_read_text({.name = "s"}), "") << "NULL";
    EXPECT_EQ(recordset_.recordset_read_variant_text({.name = "s"}), "");
    EXPECT_EQ(recordset_.recordset_read_long({.name = "r"}), INT_MIN);
    // Positions count from 1: after one move_next the second row is at 2.
    EXPECT_EQ(recordset_.recordset_get_position(), 2);
    EXPECT_TRUE(recordset_.recordset_move(0, 2)); // the last row
    EXPECT_EQ(recordset_.recordset_read_text({.name = "v"}), "z");
    EXPECT_TRUE(recordset_.recordset_move_next());
    EXPECT_TRUE(recordset_.recordset_is_eof());
    // At EOF a further move_next fails, and reads then give empty text.
    EXPECT_FALSE(recordset_.recordset_move_next()) << "past the end";
    EXPECT_EQ(recordset_.recordset_read_text({.name = "v"}), "");
}

TEST_F(SqliteWrappers, FindSearchesForwardBackwardAndWithDirectionZero) {
    ASSERT_TRUE(recordset_.recordset_open("select * from t"));
    // Direction 1 searches forward from the current row. 'b' first matches row 2, find_next finds
    // row 4, and a third search runs past the end to EOF.
    EXPECT_TRUE(recordset_.recordset_find("name = 'b'", 1));
    EXPECT_EQ(recordset_.recordset_get_position(), 2);
    EXPECT_TRUE(recordset_.recordset_find_next());
    EXPECT_EQ(recordset_.recordset_get_position(), 4);
    EXPECT_FALSE(recordset_.recordset_find_next());
    EXPECT_TRUE(recordset_.recordset_is_eof());

    recordset_.recordset_move_last();
    // From the last row, direction -1 searches backward: 'c' matches at row 3, then 'a' with n = 1
    // at row 1, then the search reaches BOF.
    EXPECT_TRUE(recordset_.recordset_find("n < 2 OR name = 'c'", -1));
    EXPECT_EQ(recordset_.recordset_get_position(), 3);
    EXPECT_TRUE(recordset_.recordset_find_next());
    EXPECT_EQ(recordset_.recordset_get_position(), 1);
    EXPECT_FALSE(recordset_.recordset_find_next());
    EXPECT_TRUE(recordset_.recordset_is_bof());

    recordset_.recordset_move_first();
    EXPECT_FALSE(recordset_.recordset_find("v = 'y' AND n >= 2", 0)) << "searched, answered false";
    EXPECT_EQ(recordset_.recordset_get_position(), 2);
}

TEST_F(SqliteWrappers, FilterWritesAndSavesWorkOnTheRowsInMemory) {
    ASSERT_TRUE(recordset_.recordset_open("t", 2));
    // '*' is the LIKE wildcard here; the two 'b' rows remain visible.
    EXPECT_TRUE(recordset_.recordset_set_filter("name LIKE 'b*'"));
    EXPECT_EQ(recordset_.recordset_get_record_count(), 2);
    // Only the filtered rows are saved, their columns named c0 to c4 by position. Row 2's NULL s
    // is left out, so its row has no c2 attribute.
    EXPECT_TRUE(recordset_.recordset_save_xml((scratch_ / "t.xml").string()));
    const std::string xml = test_support::read_file(scratch_ / "t.xml");
    EXPECT_NE(xml.find("xmlns:rs='urn:schemas-microsoft-com:rowset'"), std::string::npos);
    EXPECT_NE(xml.find("<z:row c0='b' c1='2' c3='-30000000000' c4='y'/>"), std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("c0='a'"), std::string::npos);
    EXPECT_FALSE(recordset_.recordset_save_xml((scratch_ / "t.xml").string())) << "exists";
    // ADTG saving is refused on this platform, with the reason in automation::last_error.
    EXPECT_FALSE(recordset_.recordset_save_adtg((scratch_ / "t.adtg").string()));
    EXPECT_NE(automation::last_error().find("not available"), std::string::npos);
    // An empty filter shows all four rows again; a malformed filter is refused.
    EXPECT_TRUE(recordset_.recordset_set_filter(""));
    EXPECT_EQ(recordset_.recordset_get_record_count(), 4);
    EXPECT_FALSE(recordset_.recordset_set_filter("name = "));
}

TEST_F(SqliteWrappers, WritesByIndexOrNameBecomeBoundStatements) {
    ASSERT_TRUE(recordset_.recordset_open("t", 2));
    // Quotes and a statement terminator would break a statement pasted together from text; through
    // bound parameters the value must come back unchanged.
    const std::string hostile = "it's \"quoted\"'); drop table t; --";
    ASSERT_TRUE(recordset_.recordset_add_new());
    EXPECT_TRUE(recordset_.recordset_write_text({.index = 0}, hostile));
    // Given both, the name n is used and not index 0, so the name column keeps the text written to
    // index 0.
    EXPECT_TRUE(recordset_.recordset_write_int({.name = "n", .index = 0}, 9)) << "the name wins";
    EXPECT_TRUE(recordset_.recordset_write_float({.name = "s"}, 0.25f));
    automation::Date date;
    ASSERT_TRUE(automation::parse_iso_date("2026-12-16 08:30:00", date));
    // A date written to the text column v reads back in the same text form it was parsed from, as
    // the check below expects.
    EXPECT_TRUE(recordset_.recordset_write_date({.name = "v"}, date));
    EXPECT_TRUE(recordset_.recordset_update());
    // After update the recordset stays on the new row.
    EXPECT_EQ(recordset_.recordset_read_text({.name = "name"}), hostile);
    recordset_.recordset_move_first();
    EXPECT_TRUE(recordset_.recordset_write_text({.name = "v"}, "changed"));
    EXPECT_TRUE(recordset_.recordset_update());
    EXPECT_TRUE(recordset_.recordset_move_next());
    // The delete removes the row the recordset stands on, the first 'b' row, which the check below
    // no longer lists.
    EXPECT_TRUE(recordset_.recordset_delete(1));
    EXPECT_TRUE(recordset_.recordset_close());

    // A new query after close reads what reached the file, in insert order by rowid.
    AdoRecordset check =
        connection_.connection_execute_query("select name, n, s, v from t order by rowid");
    ASSERT_TRUE(check.recordset_is_open());
    std::vector<std::string> rows;
    for (check.recordset_move_first(); !check.recordset_is_eof(); check.recordset_move_next())
        rows.push_back(check.recordset_read_text({.index = 0}) + "|" +
                       check.recordset_read_text({.index = 1}) + "|" +
                       check.recordset_read_text({.index = 2}) + "|" +
                       check.recordset_read_text({.index = 3}));
    // Row 1 has v changed and the first 'b' row is gone. NULLs read as empty text, and the new row
    // comes last with its written values.
    EXPECT_EQ(rows, (std::vector<std::string>{"a|1|1.1|changed", "c||2.5|", "b|4|0|z",
                                              hostile + "|9|0.25|2026-12-16 08:30:00"}));
    EXPECT_FALSE(check.recordset_add_new()) << "an executed statement is read-only";
    check.recordset_destroy();
}

TEST_F(SqliteWrappers, NestedTransactionsRollBackTheirOwnLevel) {
    int affected = 0;
    // Begin answers the new nesting depth.
    EXPECT_EQ(connection_.connection_begin_transaction(), 1);
    connection_.connection_execute("INSERT INTO t (name) VALUES ('outer')", affected);
    EXPECT_EQ(connection_.connection_begin_transaction(), 2);
    connection_.connection_execute("INSERT INTO t (name) VALUES ('inner')", affected);
    // The rollback undoes only the inner insert, the commit then keeps the outer one, and a second
    // commit fails with no level open.
    EXPECT_TRUE(connection_.connection_rollback_transaction());
    EXPECT_TRUE(connection_.connection_commit_transaction());
    EXPECT_FALSE(connection_.connection_commit_transaction()) << "none left";
    AdoRecordset rs =
        connection_.connection_execute_query("select name from t where name in ('outer', 'inner')");
    EXPECT_EQ(rs.recordset_get_record_count(), 1);
    EXPECT_EQ(rs.recordset_read_text({.index = 0}), "outer");
}

TEST_F(SqliteWrappers, TablesAndCopiesShareOneConnection) {
    int affected = 0;
    // AUTOINCREMENT makes SQLite add its sqlite_sequence table, and the view adds a non-table
    // object.
    connection_.connection_execute("CREATE VIEW w AS SELECT name FROM t; CREATE TABLE u (id "
                                   "INTEGER PRIMARY KEY AUTOINCREMENT)",
                                   affected);
    std::vector<std::string> names;
    // Without the flag only the user tables t and u are listed; with it sqlite_sequence joins
    // them, in name order, and the view is left out both times.
    EXPECT_EQ(connection_.connection_list_tables(names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"t", "u"}));
    EXPECT_EQ(connection_.connection_list_tables(names, true), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"sqlite_sequence", "t", "u"}));
    std::vector<std::string> from_recordset{"kept"};
    EXPECT_EQ(recordset_.recordset_list_tables(from_recordset), 5) << "views and system tables too";

    // The copy and the recordset's connection share one underlying connection: destroying the copy
    // closes it for the original and for the recordset's connection too.
    AdoConnection copy = connection_.connection_copy();
    EXPECT_TRUE(copy.connection_is_open());
    AdoConnection through_recordset = recordset_.recordset_get_connection();
    EXPECT_TRUE(through_recordset.connection_is_open());
    copy.connection_destroy();
    EXPECT_FALSE(connection_.connection_is_open());
    EXPECT_FALSE(through_recordset.connection_is_open());
}

TEST(SelectBuilder, StatementsOfTheBuildersExamples) {
    struct Case {
        SelectQuery query;
        const char* statement;
    };
    // Blank fields mean *, and clauses come out as where, group by, order by. Page 1 is TOP
    // page_size ordered by ID, with any order field after ID. Later pages skip (page - 1) *
    // page_size IDs through a max(ID) subquery, for example 20 for page 3 of 10, and repeat the
    // where after it. Page size 0 gives an empty statement.
    const std::array<Case, 10> cases{{
        /* 0*/ {{.tables = "T"}, "select * from T"},
        /* 1*/
        {{.tables = "T", .fields = "  ", .where = "a=1", .order = "b", .group = "c"},
         "select * from T where a=1 group by c order by b"},
        /* 2*/ {{.tables = "T", .page = 1, .page_size = 10}, "select TOP 10 * from T order by ID"},
        /* 3*/
        {{.tables = "T", .page = 3, .page_size = 10},
         "select TOP 10 * from T Where ID >(select max(ID) from (select top 20 ID from T order by "
         "ID ) as temp)  order by ID"},
        /* 4*/
        {{.tables = "T", .where = "a=1", .order = "b", .page = 2, .page_size = 5},
         "select TOP 5 * from T Where ID >(select max(ID) from (select top 5 ID from T where a=1 "
         "order by ID,b ) as temp)  and a=1 order by ID,b"},
        /* 5*/
        {{.tables = "t1|t2|t3", .join_conditions = "c1|c2", .join_type = 1},
         "select * from ((t1 LEFT JOIN t2 ON c1) LEFT JOIN t3 ON c2)"},
        /* 6*/
        {{.tables = "a x|b",
          .fields = "x.n",
          .join_conditions = "x.id=b.id",
          .join_type = 0,
          .page = 1,
          .page_size = 3},
         "select TOP 3 x.n from (a x INNER JOIN b ON x.id=b.id) order by x.ID"},
        /* 7*/
        {{.tables = "a|b", .where = "k>0", .join_conditions = "a.id=b.id", .join_type = 4},
         "select * from a,b where (a.id=b.id) and k>0"},
        /* 8*/ {{.tables = "T", .page = 1, .page_size = 0}, ""},
        /* 9*/ {{.tables = "a|b", .join_conditions = "c1|c2", .join_type = 1}, ""},
    }};
    // Joins need one condition fewer than tables and nest left to right, ordering by the first
    // table's alias; a mismatch, as in row 9, gives an empty statement.
    for (std::size_t row = 0; row < cases.size(); ++row)
        EXPECT_EQ(build_select(cases[row].query), cases[row].statement) << "row " << row;
}

} // namespace
} // namespace database
