#include "engine_fixture.h"

#include <array>

namespace database::testing {
namespace {

using test_support::read_file;

// Record files that come from elsewhere (restored archives, copied files) are refused at open
// when they carry anything the engine does not make, and left as they are.
class ForeignRecordFile : public EngineFixture {
protected:
    // Two records, out of write-ahead mode, so that any write of a refused open shows.
    void fill_and_settle() {
        ASSERT_TRUE(open());
        add("first", "111");
        add("second", "222");
        engine_.close_all();
        ASSERT_TRUE(run(file_, kPassword, "PRAGMA journal_mode = DELETE"));
    }

    static bool run(const std::filesystem::path& file, const std::optional<std::string>& password,
                    const std::string& sql) {
        Connection db = open_connection(file, false, password);
        return db && execute(db.get(), sql.c_str());
    }

    void expect_refused_and_untouched(const std::optional<std::string>& password) {
        const std::string before = read_file(file_);
        EXPECT_FALSE(engine_.open(file_, "t", password, {index_}));
        EXPECT_FALSE(engine_.is_open("t"));
        EXPECT_TRUE(read_file(file_) == before) << "the file was changed";
    }
};

TEST_F(ForeignRecordFile, SchemaObjectsTheEngineDidNotMakeAreRefused) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const std::array<Case, 7> cases{{
        /* 0*/ {"trigger on add",
                "CREATE TRIGGER wipe AFTER INSERT ON records BEGIN DELETE FROM records; "
                "UPDATE fields SET name = 'renamed' WHERE position = 1; END"},
        /* 1*/ {"view", "CREATE VIEW codes AS SELECT f2 FROM records"},
        /* 2*/ {"another table", "CREATE TABLE notes (text TEXT)"},
        /* 3*/ {"another index", "CREATE INDEX by_name ON records (f1)"},
        /* 4*/
        {"field index with a condition", "CREATE INDEX index_f1 ON records (f1) WHERE deleted = 0"},
        /* 5*/ {"records with another column", "ALTER TABLE records ADD COLUMN extra TEXT"},
        /* 6*/ {"renamed field table", "ALTER TABLE fields RENAME TO fields_old"},
    }};
    fill_and_settle();
    const std::string clean = read_file(file_);
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row) + " " + cases[row].what);
        test_support::write_file(file_, clean);
        ASSERT_TRUE(run(file_, kPassword, cases[row].sql));
        expect_refused_and_untouched(std::string(kPassword));
    }
    // The engine's own file, with the index it keeps, still opens and holds both records.
    test_support::write_file(file_, clean);
    ASSERT_TRUE(open());
    EXPECT_EQ(codes(), (std::vector<std::string>{"111", "222"}));
}

// A header may claim billions of pages; the structure check believes it and works through
// all of them, so the claim is weighed against the file's size first.
TEST_F(ForeignRecordFile, HeaderClaimingMorePagesThanTheFileHoldsIsRefusedBeforeTheCheck) {
    const std::filesystem::path plain = scratch_ / "plain.edb";
    ASSERT_TRUE(RecordFile::create(plain, fields_, std::nullopt));
    ASSERT_TRUE(run(plain, std::nullopt, "PRAGMA journal_mode = DELETE"));
    std::string bytes = read_file(plain);
    ASSERT_LE(bytes.size(), 16384u);
    bytes.replace(28, 4, "\xFF\xFF\xFF\x02"); // 4,294,967,042 pages
    test_support::write_file(plain, bytes);

    sqlite3_memory_highwater(1);
    EXPECT_FALSE(engine_.open(plain, "t", std::nullopt));
    EXPECT_LT(sqlite3_memory_highwater(0), 32 * 1024 * 1024);
    EXPECT_TRUE(read_file(plain) == bytes) << "the file was changed";
}

} // namespace
} // namespace database::testing
