#pragma once

#include "database/record_file_engine.h"
#include "database/sqlite_handle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace database::testing {

// Makes the current database refuse some writes: a temporary trigger on the engine's own
// connection aborts every insert or update of the records table for which `condition` holds
// (NEW.f2 is the code, NEW.deleted the mark). It never reaches the file, which the engine would
// refuse, and file modes cannot do this while the tests run as root.
inline void refuse_writes(RecordFileEngine& engine, const char* event,
                          const std::string& condition) {
    static int triggers = 0;
    ASSERT_NE(engine.current_connection(), nullptr);
    const std::string trigger = "CREATE TEMP TRIGGER refuse_" + std::to_string(++triggers) +
                                " BEFORE " + event + " ON main.records WHEN " + condition +
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_TRUE(execute(engine.current_connection(), trigger.c_str()));
}

} // namespace database::testing
