#pragma once

#include "database/sqlite_handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace database::testing {

// Makes the record file refuse some writes: a stored trigger aborts every insert or update of
// the records table for which `condition` holds (NEW.f2 is the code, NEW.deleted the mark).
// File modes cannot do this while the tests run as root.
inline void refuse_writes(const std::filesystem::path& file, const std::string& password,
                          const char* event, const std::string& condition) {
    static int triggers = 0;
    Connection db = open_connection(file, false, password);
    ASSERT_TRUE(db);
    const std::string trigger = "CREATE TRIGGER refuse_" + std::to_string(++triggers) + " BEFORE " +
                                event + " ON records WHEN " + condition +
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_TRUE(execute(db.get(), trigger.c_str()));
}

} // namespace database::testing
