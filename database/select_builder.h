#pragma once

#include <optional>
#include <string>

namespace database {

// The parts of a SELECT statement that AdoRecordset::recordset_open_query builds. Tables are
// "t1|t2|..." for joins, with the join conditions "c1|c2|..." (one fewer). Join types 0 to 3
// are inner, left, right and full joins, 4 a comma join. A page of 1 or more reads that page
// of `page_size` rows in ID order. The optional parts have initialisers, so that a designated
// initialiser may leave them out without a missing-initialiser warning.
struct SelectQuery {
    std::string tables;
    std::optional<std::string> fields{};
    std::optional<std::string> where{};
    std::optional<std::string> order{};
    std::optional<std::string> group{};
    std::optional<std::string> join_conditions{};
    std::optional<int> join_type{};
    std::optional<int> page{};
    std::optional<int> page_size{};
};

// The statement, written for the Jet SQL dialect; empty when the parts give none (a page or
// page size below 1 with paging asked for, mismatched join conditions, unknown join types).
std::string build_select(const SelectQuery& query);

} // namespace database
