/*
 * Tests the record file engine through EngineFixture: each test opens the fixture's file, adds
 * records of three fields (name, code, flag), then moves between and changes records and checks
 * positions, counts and codes() against fixed tables. The cases cover delete marks and purge,
 * exact index lookups, predicate scans from the current record, copying and sorting into new
 * files, clearing, typed field reads, refused opens that must leave the file's bytes unchanged,
 * encryption at rest, and aliases that choose which open database later calls act on.
 */
#include "engine_fixture.h"

#include "platform/gbk.h"

#include <array>
#include <fstream>

namespace database::testing {
namespace {

using test_support::read_file;

// Adds nothing to EngineFixture; the tests use its engine_, file_, fields_, index_ and scratch_
// members and its open, add, text and codes helpers.
class RecordFileEngineTest : public EngineFixture {};

TEST_F(RecordFileEngineTest, PositionsFollowAddDeleteAndPurge) {
    // Each case lists the 1-based positions to mark as deleted and the codes expected to remain,
    // in file order, after the purge.
    struct Case {
        std::vector<int> deleted;
        std::vector<std::string> after_purge;
    };
    static const std::array<Case, 4> cases{{
        /* 0*/ {{}, {"A", "B", "C", "D", "E"}},
        /* 1*/ {{2}, {"A", "C", "D", "E"}},
        /* 2*/ {{1, 5}, {"B", "C", "D"}},
        /* 3*/ {{1, 2, 3, 4, 5}, {}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Every row starts from a newly created empty file, so no row sees records left by an
        // earlier one; the engine is closed first so the file can be removed.
        engine_.close_all();
        std::filesystem::remove(file_);
        ASSERT_TRUE(RecordFile::create(file_, fields_, std::string(kPassword)));
        ASSERT_TRUE(open());
        for (const char* code : {"A", "B", "C", "D", "E"}) {
            add("n", code);
            // Each add leaves the new record current at the end, so its number equals the count;
            // the third add gives 3 and 3.
            EXPECT_EQ(engine_.record_number(), engine_.record_count());
            EXPECT_EQ(text(2), code);
        }
        // Marking does not renumber, so later positions in a row still name the original records;
        // row 2 marks 1 and 5 and leaves B, C, D.
        for (int position : cases[row].deleted) {
            ASSERT_TRUE(engine_.go_to_record(position));
            ASSERT_TRUE(engine_.delete_record());
            // A marked record keeps its place until the purge.
            EXPECT_EQ(engine_.record_number(), position);
            EXPECT_EQ(engine_.record_count(), 5);
        }
        ASSERT_TRUE(engine_.purge());
        EXPECT_EQ(engine_.record_count(), static_cast<int>(cases[row].after_purge.size()));
        EXPECT_EQ(codes(), cases[row].after_purge);
        // Purged records stay gone after reopening.
        engine_.close_all();
        ASSERT_TRUE(open());
        EXPECT_EQ(codes(), cases[row].after_purge);
    }
}

TEST_F(RecordFileEngineTest, FindByIndexIsExactAndCaseSensitive) {
    ASSERT_TRUE(open());
    add("first", "abc");
    add("second", "ABC");
    // The trailing space makes a distinct key, so keys are compared without trimming.
    add("third", "abc ");
    add("fourth", "abc");
    struct Case {
        const char* key;
        bool found;
        int record;
    };
    // Row 0 expects record 1 although record 4 holds the same key.
    static const std::array<Case, 6> cases{{
        /* 0*/ {"abc", true, 1}, // the first of equal keys in file order
        /* 1*/ {"ABC", true, 2},
        /* 2*/ {"abc ", true, 3},
        /* 3*/ {" abc", false, 0},
        /* 4*/ {"ab", false, 0},
        /* 5*/ {"", false, 0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Each row starts from the first record, so its result does not depend on where the
        // previous row left the position.
        ASSERT_TRUE(engine_.go_to_first());
        EXPECT_EQ(engine_.find_by_index(cases[row].key), cases[row].found);
        if (cases[row].found) {
            EXPECT_EQ(engine_.record_number(), cases[row].record);
        }
    }
    // The index follows modify and delete without a rebuild.
    ASSERT_TRUE(engine_.go_to_record(2));
    // modify takes pairs of 1-based field position and value; here record 2's code changes from
    // "ABC" to "XYZ".
    ASSERT_TRUE(engine_.modify({{2, std::string("XYZ")}}));
    EXPECT_FALSE(engine_.find_by_index("ABC"));
    ASSERT_TRUE(engine_.find_by_index("XYZ"));
    EXPECT_EQ(text(1), "second");
    // The find above left record 2 current, so this deletes it; after the purge "abc " moves from
    // record 3 to record 2.
    ASSERT_TRUE(engine_.delete_record());
    ASSERT_TRUE(engine_.purge());
    EXPECT_FALSE(engine_.find_by_index("XYZ"));
    ASSERT_TRUE(engine_.find_by_index("abc "));
    EXPECT_EQ(engine_.record_number(), 2);
    EXPECT_TRUE(engine_.update_indexes());
}

TEST_F(RecordFileEngineTest, FindByPredicateScansFromTheCurrentRecord) {
    ASSERT_TRUE(open());
    add("a", "1", false);
    add("b", "2", true);
    add("c", "3", false);
    add("d", "4", true);
    // Reads the field by name; std::get throws if the value is not a bool.
    const RecordPredicate flagged = [](const Record& r) {
        return std::get<bool>(*r.field("flag"));
    };
    struct Case {
        int start;
        bool found;
        int record;
    };
    // Records 2 and 4 are flagged, so a scan starting at 3 skips to 4.
    static const std::array<Case, 4> cases{{
        /* 0*/ {1, true, 2},
        /* 1*/ {2, true, 2}, // the current record itself is tested
        /* 2*/ {3, true, 4},
        /* 3*/ {5, false, 0}, // past the end
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // Position 5 is past the four records; the result is not checked, and row 3 expects the
        // scan to find nothing.
        engine_.go_to_record(cases[row].start);
        EXPECT_EQ(engine_.find(flagged), cases[row].found);
        if (cases[row].found) {
            EXPECT_EQ(engine_.record_number(), cases[row].record);
            // Each code is its record number as text, so this confirms which record is current.
            EXPECT_EQ(text(2), std::to_string(cases[row].record));
        }
    }
    engine_.go_to_first();
    EXPECT_FALSE(
        engine_.find([](const Record& r) { return std::get<std::string>(*r.field(1)) == "z"; }));
}

TEST_F(RecordFileEngineTest, CopyRecordsKeepsFieldsPasswordAndFileOrder) {
    ASSERT_TRUE(open("source"));
    for (int i = 1; i <= 6; ++i)
        add("n" + std::to_string(i), std::to_string(i), i % 2 == 0);
    const auto target = scratch_ / "copy.edb";
    // The copy starts from the current record, so flagged record 2 is left out and only "4" and
    // "6" are copied.
    ASSERT_TRUE(engine_.go_to_record(3));
    ASSERT_TRUE(engine_.copy_records(
        target, [](const Record& r) { return std::get<bool>(*r.field("flag")); }));
    EXPECT_TRUE(std::filesystem::exists(companion_file(target)));

    // The copy carries the source's password, so a different password and no password are both
    // refused.
    EXPECT_FALSE(engine_.open(target, "copy", std::string("other")));
    EXPECT_FALSE(engine_.open(target, "copy"));
    ASSERT_TRUE(engine_.open(target, "copy", std::string(kPassword)));
    ASSERT_EQ(engine_.field_count(), 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(engine_.field_name(p), fields_[p - 1].name);
    EXPECT_EQ(codes(), (std::vector<std::string>{"4", "6"}));
    engine_.go_to_first();
    EXPECT_EQ(text(1), "n4");
    // The source is still there and current again after selecting it.
    ASSERT_TRUE(engine_.set_current_database("source"));
    EXPECT_EQ(engine_.record_count(), 6);

    // A log left beside the target by an earlier crash is not replayed into the new copy.
    engine_.close("copy");
    auto stale_log = target;
    stale_log += "-wal";
    // Five thousand 'w' bytes under the name the target's log would have; the next copy must
    // remove it rather than replay it into the new file.
    test_support::write_file(stale_log, std::string(5000, 'w'));
    ASSERT_TRUE(engine_.set_current_database("source"));
    ASSERT_TRUE(engine_.go_to_first());
    ASSERT_TRUE(engine_.copy_records(target, [](const Record&) { return true; }));
    EXPECT_FALSE(std::filesystem::exists(stale_log));
    ASSERT_TRUE(engine_.open(target, "copy", std::string(kPassword)));
    EXPECT_EQ(engine_.record_count(), 6);
    ASSERT_TRUE(engine_.set_current_database("source"));

    // A target that cannot be written.
    EXPECT_FALSE(engine_.copy_records(scratch_ / "missing" / "copy.edb",
                                      [](const Record&) { return true; }));
}

TEST_F(RecordFileEngineTest, SortOrdersByTheTextsGbkBytes) {
    ASSERT_TRUE(open());
    add("张三", "1");
    add("2014年2月1日", "2");
    add("阿", "3");
    add("2014年10月5日", "4");
    add("李四", "5");
    add("张三", "6");
    add("王五", "7");
    struct Case {
        bool ascending;
        std::vector<std::string> codes;
    };
    // Digits before the hanzi; "10" before "2" as text; 阿 < 李 < 王 < 张 in GBK; equal
    // names keep their file order in both directions.
    static const std::array<Case, 2> cases{{
        /* 0*/ {true, {"4", "2", "3", "5", "7", "1", "6"}},
        /* 1*/ {false, {"1", "6", "7", "5", "3", "2", "4"}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto target = scratch_ / ("sorted" + std::to_string(row) + ".edb");
        // Opening each sorted result made it current, so the source is selected again before every
        // sort.
        ASSERT_TRUE(engine_.set_current_database("t"));
        ASSERT_TRUE(engine_.sort(target, "name", cases[row].ascending));
        ASSERT_TRUE(engine_.open(target, "sorted", std::string(kPassword)));
        EXPECT_EQ(codes(), cases[row].codes);
        engine_.close("sorted");
    }
    ASSERT_TRUE(engine_.set_current_database("t"));
    // An unknown field name fails before any target file is created.
    EXPECT_FALSE(engine_.sort(scratch_ / "none.edb", "no such field", true));
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "none.edb"));
}

TEST_F(RecordFileEngineTest, ClearRemovesEveryRecordAndKeepsTheFields) {
    ASSERT_TRUE(open());
    add("a", "1");
    add("b", "2");
    ASSERT_TRUE(engine_.clear());
    EXPECT_EQ(engine_.record_count(), 0);
    // Clearing also empties the keys used for index lookups.
    EXPECT_FALSE(engine_.find_by_index("1"));
    add("c", "3");
    engine_.close_all();
    ASSERT_TRUE(open());
    EXPECT_EQ(codes(), std::vector<std::string>{"3"});
    // The three field definitions survive clearing and reopening.
    EXPECT_EQ(engine_.field_count(), 3);
}

TEST_F(RecordFileEngineTest, ReadsFieldsWithTheirTypesAndModifyKeepsTheOthers) {
    ASSERT_TRUE(open());
    // Values are given only for the leading fields; the read-backs show a text field left out
    // reads as empty text and a logic field as false.
    ASSERT_TRUE(engine_.add_record({std::string("only a name")}));
    EXPECT_EQ(engine_.read_field(1), FieldValue(std::string("only a name")));
    EXPECT_EQ(engine_.read_field("code"), FieldValue(std::string()));
    EXPECT_EQ(engine_.read_field(3), FieldValue(false));
    // Position 4 is past the three fields, so the read yields nothing.
    EXPECT_FALSE(engine_.read_field(4));
    EXPECT_FALSE(engine_.read_field("nothing"));
    ASSERT_TRUE(engine_.modify({{3, true}}));
    // A text value for the logic field is refused.
    EXPECT_FALSE(engine_.modify({{3, std::string("not logic")}}));
    EXPECT_FALSE(engine_.add_record({std::string("a"), true})); // a logic value in a text field
    // Four values for three fields are refused, and the count below shows that neither refused add
    // wrote anything.
    EXPECT_FALSE(engine_.add_record({std::string("a"), std::string("b"), true, true}));
    EXPECT_EQ(engine_.record_count(), 1);
    engine_.close_all();
    ASSERT_TRUE(open());
    engine_.go_to_first();
    EXPECT_EQ(engine_.read_field(1), FieldValue(std::string("only a name")));
    EXPECT_EQ(engine_.read_field(3), FieldValue(true));
}

TEST_F(RecordFileEngineTest, ReadsInFileOrderStayRightAcrossChangesAndJumps) {
    ASSERT_TRUE(open());
    for (int i = 1; i <= 5; ++i)
        add("n" + std::to_string(i), std::to_string(i));
    ASSERT_TRUE(engine_.go_to_first());
    EXPECT_EQ(text(2), "1");
    ASSERT_TRUE(engine_.skip());
    // Changing record 2 leaves it current, so the next skip reaches record 3.
    ASSERT_TRUE(engine_.modify({{1, std::string("changed")}}));
    ASSERT_TRUE(engine_.skip());
    EXPECT_EQ(text(2), "3");
    ASSERT_TRUE(engine_.go_to_record(2));
    EXPECT_EQ(text(1), "changed");
    ASSERT_TRUE(engine_.go_to_record(4));
    EXPECT_EQ(text(2), "4");
    ASSERT_TRUE(engine_.go_to_record(1));
    // After the purge the former record 2 becomes record 1 and is current, and skipping reaches
    // the former record 3.
    ASSERT_TRUE(engine_.delete_record());
    ASSERT_TRUE(engine_.purge());
    EXPECT_EQ(text(2), "2");
    ASSERT_TRUE(engine_.skip());
    EXPECT_EQ(text(2), "3");
    // An add after a purge appends at the end of the shortened file.
    add("n6", "6");
    EXPECT_EQ(codes(), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
}

TEST_F(RecordFileEngineTest, RefusesWrongPasswordsAndDamagedFilesWithoutTouchingThem) {
    ASSERT_TRUE(open());
    // Two hundred records make the file larger than 8192 bytes, so the 100 bytes flipped from
    // offset 5000 lie inside it.
    for (int i = 0; i < 200; ++i)
        add("name" + std::to_string(i), std::to_string(1000000 + i));
    engine_.close_all();
    {
        // Out of write-ahead mode, the file shows any write of a refused open.
        Connection db = open_connection(file_, false, std::string(kPassword));
        ASSERT_TRUE(db && execute(db.get(), "PRAGMA journal_mode = DELETE"));
    }
    const std::string intact = read_file(file_);
    ASSERT_GT(intact.size(), 8192u);

    struct Case {
        const char* what;
        std::string bytes; // written over the file; empty keeps it
        const char* password;
        bool index;
    };
    // Every byte in the range is XORed with 0x5A, damaging the file's content without changing its
    // length.
    std::string flipped = intact;
    for (std::size_t i = 5000; i < 5100; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    const std::array<Case, 7> cases{{
        /* 0*/ {"wrong password", "", "Secret", true},
        /* 1*/ {"no password", "", nullptr, true},
        /* 2*/ {"truncated", intact.substr(0, intact.size() / 2), kPassword, true},
        /* 3*/ {"damaged page", flipped, kPassword, true},
        /* 4*/ {"empty file", std::string(), kPassword, true},
        /* 5*/ {"not a database", std::string(9000, 'x'), kPassword, true},
        /* 6*/ {"missing index file", "", kPassword, false},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row) + " " + cases[row].what);
        // Rows 2 to 5 write their bytes over the file and the others restore the intact file; the
        // row range decides, so row 4 really writes an empty file.
        const bool rewrite = row >= 2 && row <= 5;
        const std::string before = rewrite ? cases[row].bytes : intact;
        test_support::write_file(file_, before);
        const auto password =
            cases[row].password ? std::optional<std::string>(cases[row].password) : std::nullopt;
        // Row 6 names an index file that does not exist; the database file itself is intact and
        // the password right.
        const auto index = cases[row].index ? index_ : scratch_ / "absent.enx";
        EXPECT_FALSE(engine_.open(file_, "t", password, {index}));
        EXPECT_FALSE(engine_.is_open("t"));
        // A byte-for-byte comparison shows the refused open left the file unchanged.
        EXPECT_TRUE(read_file(file_) == before) << "the file was changed";
    }
    EXPECT_FALSE(engine_.open(scratch_ / "missing.edb", "t", std::string(kPassword)));
    // A failed open of a missing file does not create it.
    EXPECT_FALSE(std::filesystem::exists(scratch_ / "missing.edb"));
    test_support::write_file(file_, intact);
    EXPECT_TRUE(open());
}

TEST_F(RecordFileEngineTest, DatabaseFileHoldsNoReadableCodeOrName) {
    ASSERT_TRUE(open());
    const std::string code = "6901234567892";
    const std::string name = "可口可乐饮料";
    add(name, code);
    // Joins the main file and its write-ahead log, since written data may sit in either.
    auto bytes = [&] {
        std::string all;
        for (const char* suffix : {"", "-wal"}) {
            auto path = file_;
            path += suffix;
            all += read_file(path);
        }
        return all;
    };
    // Elements of a braced list are evaluated left to right, so the first snapshot is taken while
    // the file is open and the second after every database is closed.
    for (const std::string& stored : {bytes(), (engine_.close_all(), bytes())}) {
        EXPECT_EQ(stored.find(code), std::string::npos);
        EXPECT_EQ(stored.find(name), std::string::npos);
        // The name is also searched for in its GBK encoding, not just in UTF-8.
        EXPECT_EQ(stored.find(platform::utf8_to_gbk(name)), std::string::npos);
    }
}

TEST_F(RecordFileEngineTest, SetPasswordProtectsThePlainFileFromThenOn) {
    const auto plain = scratch_ / "plain.edb";
    ASSERT_TRUE(engine_.create(plain, fields_));
    EXPECT_FALSE(engine_.create(plain, fields_)); // never over an existing file
    ASSERT_TRUE(engine_.open(plain, "s"));
    ASSERT_TRUE(engine_.add_record({std::string("kept"), std::string("1"), true}));
    // Setting a password on an unencrypted file keeps the file open and the current record in
    // place.
    ASSERT_TRUE(engine_.set_password("first"));
    EXPECT_EQ(text(1), "kept"); // still positioned on its record
    ASSERT_TRUE(engine_.add_record({std::string("second"), std::string("2"), false}));
    engine_.close_all();
    EXPECT_FALSE(engine_.open(plain, "s"));
    ASSERT_TRUE(engine_.open(plain, "s", std::string("first")));
    ASSERT_TRUE(engine_.set_password("next"));
    engine_.close_all();
    EXPECT_FALSE(engine_.open(plain, "s", std::string("first")));
    ASSERT_TRUE(engine_.open(plain, "s", std::string("next")));
    EXPECT_EQ(engine_.record_count(), 2);
    // After setting the password, the file's bytes no longer hold the stored name as plain text.
    EXPECT_FALSE(read_file(plain).find("kept") != std::string::npos);
}

TEST_F(RecordFileEngineTest, AliasesSelectAndCloseTheirOwnDatabase) {
    ASSERT_TRUE(open("one"));
    add("a", "1");
    const auto other = scratch_ / "other.edb";
    ASSERT_TRUE(RecordFile::create(other, fields_, std::string(kPassword)));
    ASSERT_TRUE(engine_.open(other, "two", std::string(kPassword)));
    EXPECT_EQ(engine_.record_count(), 0);            // the newly opened one is current
    EXPECT_FALSE(engine_.set_current_index("code")); // opened without index files
    ASSERT_TRUE(engine_.set_current_database("one"));
    EXPECT_EQ(engine_.record_count(), 1);
    EXPECT_TRUE(engine_.set_current_index("code"));
    // Without an alias, close acts on the current database, here "one".
    EXPECT_TRUE(engine_.close());
    EXPECT_FALSE(engine_.is_open("one"));
    EXPECT_FALSE(engine_.add_record({})); // nothing is current
    // A closed alias can no longer be selected, while the other database stays open.
    EXPECT_FALSE(engine_.set_current_database("one"));
    EXPECT_TRUE(engine_.is_open("two"));
    engine_.close_all();
    EXPECT_FALSE(engine_.is_open("two"));
}

} // namespace
} // namespace database::testing
