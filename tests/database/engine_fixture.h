#pragma once

#include "database/index_file.h"
#include "database/record_file_engine.h"
#include "database/sqlite_handle.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace database::testing {

// A small record file: name, code (indexed), flag; password "secret".
inline constexpr const char* kPassword = "secret";

// Records the file holds marked deleted, read past the engine, which purges them on opening;
// -1 when the file does not open.
inline int marked_records(const std::filesystem::path& file, const std::string& password) {
    const Connection db = open_connection(file, false, password);
    Statement count(db.get(), "SELECT count(*) FROM records WHERE deleted = 1");
    return count.valid() && count.step() == SQLITE_ROW ? static_cast<int>(count.column_int(0)) : -1;
}

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RecordFile::create(file_, fields_, std::string(kPassword)));
        ASSERT_TRUE(write_index_file(index_, {"code", "code"}));
    }

    bool open(const std::string& alias = "t") {
        return engine_.open(file_, alias, std::string(kPassword), {index_});
    }

    void add(const std::string& name, const std::string& code, bool flag = false) {
        ASSERT_TRUE(engine_.add_record({name, code, flag}));
    }

    std::string text(int position) {
        const auto value = engine_.read_field(position);
        return value ? std::get<std::string>(*value) : "<none>";
    }

    // The codes of every record in file order.
    std::vector<std::string> codes() {
        std::vector<std::string> all;
        for (bool on = engine_.go_to_first();
             on && engine_.record_number() <= engine_.record_count(); on = engine_.skip())
            all.push_back(text(2));
        return all;
    }

    test_support::ScratchFolder scratch_;
    std::filesystem::path file_ = scratch_ / "test.edb";
    std::filesystem::path index_ = scratch_ / "code.enx";
    FieldList fields_{{"name", FieldType::kText, 20},
                      {"code", FieldType::kText, 13},
                      {"flag", FieldType::kLogic, 1}};
    RecordFileEngine engine_;
};

} // namespace database::testing
