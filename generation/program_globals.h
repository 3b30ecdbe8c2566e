#pragma once

#include "database/database_context.h"
#include "platform/named_mutex.h"

#include <memory>
#include <string>
#include <vector>

// The program-wide records and lists, created before the main window loads and released once
// when the program ends. The print records belong to printing/.

namespace generation {

struct ProgramGlobals {
    std::vector<std::string> g_generated_codes; // a batch run between generation and listing
    std::unique_ptr<platform::NamedMutex> g_instance_mutex;
    std::string g_message_title;          // set by the splash window
    database::DatabaseContext g_database; // the record-file engine and the database settings
};

void init_globals();
void release_globals();
// The records created by init_globals; using them before is an internal consistency failure.
ProgramGlobals& globals();

} // namespace generation
