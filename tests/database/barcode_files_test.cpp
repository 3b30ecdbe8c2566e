/*
 * Tests that setting up the delivered files creates an empty barcode database with its data and
 * picture folders, fourteen fields and a code index, and that a second run keeps existing records.
 * They also check that files copied from the built program folder open with the default password
 * and index. Other tests check that the settings file overrides only the keys it names and keeps
 * the page cache size within bounds. Each test works in its own scratch folder.
 */
#include "database/barcode_database.h"
#include "database/database_settings.h"
#include "database/record_file_engine.h"
#include "platform/program_folder.h"
#include "support/program_copy.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>

namespace database {
namespace {

TEST(DeliveredFiles, EmptyBarcodeDatabaseWithItsFieldsAndIndex) {
    test_support::ScratchFolder scratch;
    const DatabaseSettings settings;
    // The password comes from default-constructed settings, and the engine below must be opened
    // with the same one.
    ASSERT_TRUE(make_delivered_files(scratch.path(), settings.database_password));
    EXPECT_TRUE(std::filesystem::exists(scratch / "data" / "data.edt"));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "data" / "pic"));

    // Expected fields by position, 1 to 14: all are text except the last, which is a logic field.
    static const std::array<std::pair<const char*, FieldType>, 14> expected{{
        /* 1*/ {"产品编号", FieldType::kText},
        /* 2*/ {"条码号码", FieldType::kText},
        /* 3*/ {"条码类型", FieldType::kText},
        /* 4*/ {"厂商识别代码", FieldType::kText},
        /* 5*/ {"产品名称", FieldType::kText},
        /* 6*/ {"产品产地", FieldType::kText},
        /* 7*/ {"等级", FieldType::kText},
        /* 8*/ {"数量", FieldType::kText},
        /* 9*/ {"进库日期", FieldType::kText},
        /*10*/ {"零售价格", FieldType::kText},
        /*11*/ {"批发价格", FieldType::kText},
        /*12*/ {"备注", FieldType::kText},
        /*13*/ {"产品图片", FieldType::kText},
        /*14*/ {"币种", FieldType::kLogic},
    }};
    RecordFileEngine engine;
    ASSERT_TRUE(engine.open(barcode_database_file(scratch.path()), kBarcodeAlias,
                            settings.database_password, {barcode_index_file(scratch.path())}));
    EXPECT_EQ(engine.record_count(), 0);
    ASSERT_EQ(engine.field_count(), 14);
    // Field positions are 1-based, so p - 1 indexes both the expected array and the engine's field
    // list.
    for (int p = 1; p <= 14; ++p) {
        SCOPED_TRACE("field " + std::to_string(p));
        EXPECT_EQ(engine.field_name(p), expected[p - 1].first);
        EXPECT_EQ((*engine.fields())[p - 1].type, expected[p - 1].second);
    }
    // The index is the current one and keys on the code.
    ASSERT_TRUE(engine.add_record({std::string(), std::string("6901234567892")}));
    ASSERT_TRUE(engine.go_to_first());
    // The lookup works right after opening, without choosing an index, so the index passed to open
    // is already current.
    EXPECT_TRUE(engine.find_by_index("6901234567892"));
    EXPECT_TRUE(engine.set_current_index(kCodeIndexName));
    engine.close_all();

    // A second run leaves the existing database and its record alone.
    ASSERT_TRUE(make_delivered_files(scratch.path(), settings.database_password));
    // Reopening without the index list is enough here, because only the record count is checked.
    ASSERT_TRUE(engine.open(barcode_database_file(scratch.path()), kBarcodeAlias,
                            settings.database_password));
    EXPECT_EQ(engine.record_count(), 1);
}

// The program folder may hold a shop's records by now: its files are only read, through a copy.
TEST(DeliveredFiles, TheBuildPutsThemInTheProgramFolder) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path built = test_support::built_program_folder() / "data";
    // Only the three named entries are copied; the recursive option makes a directory such as enx
    // come across whole.
    std::filesystem::create_directory(scratch / "data");
    for (const char* name : {"data.edb", "data.edt", "enx"})
        std::filesystem::copy(built / name, scratch / "data" / name,
                              std::filesystem::copy_options::recursive);
    RecordFileEngine engine;
    EXPECT_TRUE(engine.open(barcode_database_file(scratch.path()), kBarcodeAlias,
                            DatabaseSettings{}.database_password,
                            {barcode_index_file(scratch.path())}));
}

TEST(DatabaseSettingsFile, OverridesOnlyTheNamedSettings) {
    test_support::ScratchFolder scratch;
    // With no settings file in the scratch folder, every checked value is its default.
    const DatabaseSettings defaults = load_database_settings(scratch.path());
    EXPECT_EQ(defaults.database_password, "tsurbo");
    EXPECT_EQ(defaults.admin_file_password, "qk847wmtp");
    EXPECT_EQ(defaults.default_login_password, "530274");
    EXPECT_EQ(defaults.default_query_password, "192735");
    EXPECT_EQ(defaults.report_page_header, "Tolvane科技有限公司");
    EXPECT_EQ(defaults.page_cache_mib, kDefaultPageCacheMib);

    // The text mixes CRLF and LF line ends, a comment line, an unknown key and a value that holds
    // '='. The expected "a=b" shows that the key ends at the first '=' and the rest of the line is
    // kept.
    test_support::write_file(settings_file(scratch.path()),
                             "# site settings\r\ndatabase_password=a=b\r\nunknown=1\r\n"
                             "report_page_header=某某公司\n");
    const DatabaseSettings read = load_database_settings(scratch.path());
    EXPECT_EQ(read.database_password, "a=b");
    EXPECT_EQ(read.report_page_header, "某某公司");
    // A key the file does not name keeps its default.
    EXPECT_EQ(read.admin_file_password, "qk847wmtp");
}

TEST(DatabaseSettingsFile, PageCacheIsAWholeNumberWithinItsBounds) {
    struct Case {
        const char* line;
        int expected;
    };
    // The accepted range is 1 to 16384 inclusive. Zero, 16385, trailing text or an empty value
    // each fall back to the default.
    static const std::array<Case, 7> cases{{
        /* 0*/ {"page_cache_mib=64", 64},
        /* 1*/ {"page_cache_mib=1", 1},
        /* 2*/ {"page_cache_mib=16384", 16384},
        /* 3*/ {"page_cache_mib=0", kDefaultPageCacheMib},
        /* 4*/ {"page_cache_mib=16385", kDefaultPageCacheMib},
        /* 5*/ {"page_cache_mib=64MB", kDefaultPageCacheMib},
        /* 6*/ {"page_cache_mib=", kDefaultPageCacheMib},
    }};
    test_support::ScratchFolder scratch;
    for (std::size_t row = 0; row < cases.size(); ++row) {
        // Each row overwrites the file, so only that one line is read.
        test_support::write_file(settings_file(scratch.path()), cases[row].line);
        EXPECT_EQ(load_database_settings(scratch.path()).page_cache_mib, cases[row].expected)
            << "row " << row;
    }
}

} // namespace
} // namespace database
