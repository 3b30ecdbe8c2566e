#pragma once

#include "database/record_file.h"

#include <string>

// What the field searches of the database window look for. Searches are predicates in C++
// handed to the engine; no search text ever becomes part of a statement.

namespace database {

// True for a record whose named text field equals the search text as a whole. With
// `ignore_case` ("模糊查找") both are compared in Unicode upper case, so fullwidth, Greek and
// Cyrillic letters match across case as ASCII letters do. A field that is missing or not a
// text field is an internal consistency failure.
RecordPredicate field_equals_search_text(const std::string& field_name,
                                         const std::string& search_text, bool ignore_case);

// True for a record whose code (field 2) equals the text exactly.
RecordPredicate record_number_equals_box(const std::string& box_text);

} // namespace database
