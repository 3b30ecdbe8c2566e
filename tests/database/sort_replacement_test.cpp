#include "barcode_records.h"
#include "database/database_settings.h"
#include "database/sort_replacement.h"
#include "killed_child.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

namespace database::testing {
namespace {

namespace fs = std::filesystem;

class SortReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        // Names in GBK order 安 < 北 < 中 (in UTF-8 the other way round); dates as texts.
        make_barcode_folder(folder(), settings_.database_password,
                            {record("6900000000011", "中", "2014年10月5日", false),
                             record("6900000000028", "安", "2013年12月1日", true),
                             record("6900000000035", "北", "2014年2月1日", true)});
        ASSERT_TRUE(open_data());
    }

    static std::vector<FieldValue> record(const std::string& code, const std::string& name,
                                          const std::string& date, bool renminbi) {
        return barcode_record(
            {{kCode, code}, {kProductName, name}, {kEntryDate, date}, {kRenminbi, renminbi}});
    }

    const fs::path& folder() const { return scratch_.path(); }
    std::vector<fs::path> index_files() const { return {barcode_index_file(folder())}; }
    bool open_data() {
        return engine_.open(barcode_database_file(folder()), kBarcodeAlias,
                            settings_.database_password, index_files());
    }
    SortOutcome sort(const std::string& field, bool ascending) {
        return sort_barcode_database(
            engine_, folder(), {field, ascending, settings_.database_password, index_files()});
    }
    std::vector<std::string> codes() {
        engine_.close_all();
        return stored_column(folder(), settings_.database_password, kCode);
    }

    test_support::ScratchFolder scratch_;
    DatabaseSettings settings_;
    RecordFileEngine engine_;
};

TEST_F(SortReplacement, RewritesTheDatabaseInTheFieldsOrder) {
    struct Case {
        const char* field;
        bool ascending;
        std::vector<std::string> codes; // last two digits
    };
    const std::vector<Case> cases{
        /* 0 GBK order */ {"产品名称", true, {"28", "35", "11"}},
        /* 1 */ {"产品名称", false, {"11", "35", "28"}},
        /* 2 date text: "2014年10月" before "2014年2月" */ {"进库日期", true, {"28", "11", "35"}},
        /* 3 */ {"进库日期", false, {"35", "11", "28"}},
        /* 4 false before true, ties in file order */ {"币种", true, {"11", "28", "35"}},
        /* 5 */ {"币种", false, {"28", "35", "11"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Every case starts from the file order 11, 28, 35.
        ASSERT_EQ(sort("条码号码", true), SortOutcome::kSorted);
        ASSERT_EQ(sort(cases[i].field, cases[i].ascending), SortOutcome::kSorted);
        EXPECT_TRUE(engine_.find_by_index("6900000000035")) << "open with its index again";
        std::vector<std::string> tails;
        for (const std::string& code : codes())
            tails.push_back(code.substr(11));
        EXPECT_EQ(tails, cases[i].codes);
        EXPECT_FALSE(fs::exists(sort_temp_file(folder())));
        ASSERT_TRUE(open_data());
    }
}

TEST_F(SortReplacement, NeverPutsAStaleSortFileOverTheDatabase) {
    // A sort file left by an earlier crash holds other records.
    const fs::path stale = sort_temp_file(folder());
    ASSERT_TRUE(RecordFile::create(stale, barcode_fields(), settings_.database_password));
    const std::vector<std::string> before = {"6900000000011", "6900000000028", "6900000000035"};

    EXPECT_EQ(sort("", true), SortOutcome::kNoField);
    EXPECT_TRUE(engine_.is_open(kBarcodeAlias));
    EXPECT_EQ(codes(), before);
    EXPECT_FALSE(fs::exists(stale));

    ASSERT_TRUE(RecordFile::create(stale, barcode_fields(), settings_.database_password));
    ASSERT_TRUE(open_data());
    EXPECT_EQ(sort("no such field", true), SortOutcome::kFailed);
    EXPECT_TRUE(engine_.is_open(kBarcodeAlias));
    EXPECT_EQ(codes(), before);
    EXPECT_FALSE(fs::exists(stale));
}

// A child sorts 20,000 records and is killed; the database must then hold every record
// whole, in the old or in the new order.
class KilledSort : public ::testing::Test {
protected:
    static constexpr int kRecords = 20000;

    static std::string code_of(int i) { return std::to_string(6900000000000LL + i); }
    static std::string name_of(int i) {
        return "产品" + std::to_string(kRecords - i) + std::string(30, 'x');
    }

    void SetUp() override {
        ASSERT_TRUE(make_delivered_files(original_, settings_.database_password));
        RecordFileEngine engine;
        ASSERT_TRUE(engine.open(barcode_database_file(original_), kBarcodeAlias,
                                settings_.database_password));
        // One source of rows through copy: far faster than adding 20,000 records one by one.
        std::vector<std::vector<FieldValue>> rows;
        for (int i = 1; i <= kRecords; ++i)
            rows.push_back(barcode_record({{kCode, code_of(i)}, {kProductName, name_of(i)}}));
        for (const auto& row : rows)
            ASSERT_TRUE(engine.add_record(row));
    }

    // Runs the sort in a child on a fresh copy: the child opens the database in its first
    // step and sorts in its second. It is killed in step `step`, `pause` after the step
    // began; a step beyond the second lets it end.
    KilledChild run_child(const fs::path& folder, int step, std::chrono::microseconds pause = {}) {
        fs::remove_all(folder);
        fs::copy(original_, folder, fs::copy_options::recursive);
        return kill_child_in_step(
            [&](StepReports& steps) {
                steps.begin_step();
                RecordFileEngine engine;
                const std::vector<fs::path> index{barcode_index_file(folder)};
                if (!engine.open(barcode_database_file(folder), kBarcodeAlias,
                                 settings_.database_password, index))
                    _exit(3);
                steps.begin_step();
                const auto outcome = sort_barcode_database(
                    engine, folder, {"产品名称", true, settings_.database_password, index});
                _exit(outcome == SortOutcome::kSorted ? 0 : 5);
            },
            step, pause);
    }

    // "old", "new" or what is wrong.
    std::string order_of(const fs::path& folder) {
        const auto codes = stored_column(folder, settings_.database_password, kCode);
        const auto names = stored_column(folder, settings_.database_password, kProductName);
        if (codes.size() != static_cast<std::size_t>(kRecords) || names.size() != codes.size())
            return "records: " + std::to_string(codes.size());
        bool old_order = true, new_order = true;
        for (int i = 0; i < kRecords; ++i) {
            const int n = std::stoi(codes[i].substr(7));
            if (names[i] != name_of(n))
                return "record " + std::to_string(i + 1) + " is not whole";
            old_order = old_order && n == i + 1;
            new_order = new_order && (i == 0 || names[i - 1] <= names[i]);
        }
        return old_order ? "old" : new_order ? "new" : "mixed";
    }

    test_support::ScratchFolder scratch_;
    DatabaseSettings settings_;
    fs::path original_ = scratch_ / "original";
};

TEST_F(KilledSort, LeavesTheOldOrTheNewDatabaseWhole) {
    constexpr int kOpening = 1, kSorting = 2, kToTheEnd = 3;
    const fs::path folder = scratch_ / "run";
    const KilledChild whole_run = run_child(folder, kToTheEnd);
    ASSERT_EQ(whole_run.exit_code, 0);
    ASSERT_EQ(order_of(folder), "new");
    // Killed before it sorts, then at a spread of moments while it sorts.
    ASSERT_TRUE(run_child(folder, kOpening).killed);
    EXPECT_EQ(order_of(folder), "old");
    for (int tenth = 0; tenth <= 11; ++tenth) {
        const auto pause = whole_run.ran * tenth / 10;
        run_child(folder, kSorting, pause);
        const std::string order = order_of(folder);
        EXPECT_TRUE(order == "old" || order == "new")
            << "killed after " << pause.count() << " us: " << order;
    }
}

} // namespace
} // namespace database::testing
